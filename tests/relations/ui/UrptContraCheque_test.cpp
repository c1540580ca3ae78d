// The pay-slip window under offscreen against the private server: its twelve reference months,
// one employee's slip and every employee's slips in one preview read back from the PDF (the
// month's last day in, the next month's first day and a remainder instalment out), and the
// warning when there is no employee.
#include "BancoHorasTeste.h"
#include "ModuloTelaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/ui/UrptContraCheque.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTemporaryDir>

namespace Teste_UrptContraCheque {

namespace {

class ContraChequeTelaTest : public ModuloTelaTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_contracheque_tela"); }
    void prepare() override { BancoHorasTeste::CriarModeloFuncionarios(Schema()); }
    void SetUp() override
    {
        ModuloTelaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        const QDate hoje = QDate::currentDate();
        const QString ultimo = QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(Qt::ISODate);
        const QString primeiro = QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate);
        const QString seguinte = QDate(hoje.year(), hoje.month(), 1).addMonths(1).toString(Qt::ISODate);
        const QStringList sqls = {
            QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("SET @exec_trigger = 1"),
            QStringLiteral("DELETE FROM contas"), QStringLiteral("DELETE FROM pessoas"),
            QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, tpFuncionario, profissao, dtAdmissao) VALUES "
                           "(30, 'ANA PEREIRA', 'F', 'S', 'TOSADORA', '2020-03-01'), "
                           "(31, 'BRUNO COSTA', 'F', 'S', 'VETERINARIO', '2021-07-15'), (32, 'CLIENTE', 'F', 'N', NULL, NULL)"),
            QStringLiteral("INSERT INTO contas (codTipoPg, codContasCaixa, idCaixa, tipo, status, idPessoa, dtLancamento, "
                           "dtVencimento, historico, valor) VALUES "
                           "('BO', '2.01', 1, 'D', 'A', 30, '%1', '%2', 'SALARIO DO MES', 1800), "
                           "('BO', '2.01', 1, 'D', 'P', 30, '%1', '%1', 'VALE TRANSPORTE', 120.5), "
                           "('BO', '2.01', 1, 'D', 'A', 30, '%1', '%2', 'RST: RESTANTE DO VALE', 60), "
                           "('BO', '2.01', 1, 'D', 'A', 30, '%1', '%3', 'SALARIO SEGUINTE', 1900), "
                           "('BO', '2.01', 1, 'C', 'A', 30, '%1', '%2', 'RECEBER DA ANA', 50)")
                .arg(primeiro, ultimo, seguinte),
            QStringLiteral("SET @exec_trigger = NULL"), QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")};
        AbrirModulo(Schema(), sqls);
        Empresa.RazaoSocial = QStringLiteral("PET SHOP TESTE LTDA");
        Empresa.CNPJ = QStringLiteral("11222333000181");
        Empresa.Logradouro = QStringLiteral("RUA DAS FLORES");
        Empresa.Numero = QStringLiteral("12");
        Empresa.Bairro = QStringLiteral("CENTRO");
        Empresa.CEP = QStringLiteral("01001000");
        TrptContraCheque::ExecutarBusca = [this](TlstAuxiliar &d) {
            d.edtConsulta->setText(busca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        SetReportPreviewHook([this](TReport &r, QWidget *, bool modal) {
            EXPECT_TRUE(modal);
            pdfs << pasta.filePath(QStringLiteral("slip%1.pdf").arg(pdfs.size()));
            r.ExportPDF(pdfs.last());
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TrptContraCheque::ExecutarBusca = nullptr;
        Empresa = TEmpresa();
        ModuloTelaTeste::TearDown();
    }
    static QString TextoPdf(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString busca;
    QTemporaryDir pasta;
    QStringList pdfs;
};

TEST_F(ContraChequeTelaTest, OneEmployeesSlipAndEverySlipInOnePreview)
{
    auto *t = Abrir<TrptContraCheque>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Contra Cheque"));
    ASSERT_EQ(t->cbMesRef->count(), 12);
    const QDate mes(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    EXPECT_EQ(t->cbMesRef->itemText(0), mes.addMonths(-6).toString(QStringLiteral("MM/yyyy")));
    EXPECT_EQ(t->cbMesRef->itemText(11), mes.addMonths(5).toString(QStringLiteral("MM/yyyy")));
    EXPECT_EQ(t->cbMesRef->currentIndex(), 2);
    t->cbMesRef->setCurrentIndex(6);
    ASSERT_EQ(t->Mes(), mes);

    busca = QStringLiteral("ANA");
    Clica(t, "btnFuncionario");
    EXPECT_EQ(Texto(t, "edtFuncionario"), QStringLiteral("ANA PEREIRA"));
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 1) << Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(t->ContraCheques().size(), 1);
    EXPECT_EQ(t->ContraCheques()[0].Linhas.size(), 10);
    QString texto = TextoPdf(pdfs[0]);
    for (const char *s : {"Recibo de Pagamento de Salário", "Empresa: PET SHOP TESTE LTDA",
                          "Endereço: RUA DAS FLORES, 12, CENTRO, 01001000", "0000000030", "ANA PEREIRA", "TOSADORA",
                          "01/03/2020", "SALARIO DO MES", "1.800,00", "VALE TRANSPORTE", "120,50", "Vencimentos",
                          "Total Vencimentos:", "1.920,50", "Total Descontos:", "Valor Líquido",
                          "ASSINATURA DO FUNCIONÁRIO", "DATA RECEBIMENTO"}) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("Mês Referência: ") + mes.toString(QStringLiteral("MM/yyyy"))));
    for (const char *s : {"RST:", "SALARIO SEGUINTE", "RECEBER DA ANA", "BRUNO COSTA"}) {
        EXPECT_FALSE(texto.contains(QString::fromUtf8(s))) << s;
    }

    // Every employee: both slips in the one preview, the customer in none.
    Clica(t, "BtnCancel");
    EXPECT_FALSE(Aberto<TrptContraCheque>());
    t = Abrir<TrptContraCheque>();
    ASSERT_NE(nullptr, t);
    t->cbMesRef->setCurrentIndex(6);
    EXPECT_EQ(Texto(t, "edtFuncionario"), QStringLiteral("Todos"));
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 2);
    ASSERT_EQ(t->ContraCheques().size(), 2);
    texto = TextoPdf(pdfs[1]);
    EXPECT_TRUE(texto.contains(QStringLiteral("ANA PEREIRA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("BRUNO COSTA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("0000000031")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE")));
    EXPECT_EQ(texto.count(QStringLiteral("Recibo de Pagamento de Salário")), 2);
}

TEST_F(ContraChequeTelaTest, NoEmployeeIsAWarning)
{
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE pessoas SET tpFuncionario = 'N'")));
    dm->ZConnection->Commit();
    auto *t = Abrir<TrptContraCheque>();
    ASSERT_NE(nullptr, t);
    Clica(t, "BtnPrint");
    EXPECT_TRUE(pdfs.isEmpty());
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().text, QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);
}

} // namespace

} // namespace Teste_UrptContraCheque
