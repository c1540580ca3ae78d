// The commission closing window under offscreen: the seller's list and totals, the closing that
// commits the payable and marks the commissions, the seller without a balance, an earlier closing
// chosen again, and the printout read back from its PDF with pdftotext.
#include "JobsTelaTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UfrmGerarComissao.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateEdit>
#include <QLabel>
#include <QColor>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>

namespace Teste_UfrmGerarComissao {

using namespace JobsTeste;

namespace {

constexpr int Vendedor = 401;

class UfrmGerarComissaoTest : public TelaFixture
{
protected:
    void SetUp() override
    {
        TelaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Pessoa(Vendedor, "A", "0", QString(), 0);
        Pessoa(402, "A", "0", QString(), 0);
        SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoComissao, 0);
        Empresa = TEmpresa();
        Empresa.RazaoSocial = QStringLiteral("Pet Feliz Ltda");
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TfrmGerarComissao::ExecutarBusca = nullptr;
        TelaFixture::TearDown();
    }
    void Comissao(int vendedor, const QString &tipo, const QString &valor, const QString &historico)
    {
        Exec(QStringLiteral("INSERT INTO comissoes (idVendedor, idConta, dtBase, tipo, status, vValor, historico) "
                            "VALUES (%1, NULL, '2025-02-10', '%2', 'A', %3, '%4')")
                 .arg(vendedor)
                 .arg(tipo, valor, historico));
    }
    TfrmGerarComissao *Aberta(int vendedor)
    {
        dm->ZConnection->Commit();
        auto *f = Abrir<TfrmGerarComissao>();
        if (!f) {
            return nullptr;
        }
        f->dtpFim->setDate(QDate(2025, 2, 28));
        EXPECT_TRUE(Escolher(f->cbVendedor, QString::number(vendedor)));
        return f;
    }
    static QString TextoPdf(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(UfrmGerarComissaoTest, FechamentoComPagavelEComissoesGeradas)
{
    Comissao(Vendedor, "C", "40", "Venda 1");
    Comissao(Vendedor, "C", "20", "Venda 2");
    Comissao(Vendedor, "D", "10", "Devolucao 1");
    Comissao(402, "C", "99", "Outro");
    TfrmGerarComissao *f = Aberta(Vendedor);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, f->Comissoes()->RecordCount());
    EXPECT_EQ(QStringLiteral("60,00"), f->lCredito->text());
    EXPECT_EQ(QStringLiteral("10,00"), f->lDebito->text());
    EXPECT_EQ(QStringLiteral("50,00"), f->lSaldo->text());
    EXPECT_EQ(QStringLiteral("50,00"), f->lTotal->text());

    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um caixa."), presenter->lastText());
    f->cbCaixa->setCurrentIndex(0);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um plano de contas do caixa."), presenter->lastText());
    ASSERT_TRUE(Escolher(f->cbContasCaixa, QStringLiteral("2.01")));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione uma forma de pagamento."), presenter->lastText());
    ASSERT_TRUE(Escolher(f->cbTipoPG, QStringLiteral("DI")));
    f->dtpVencimento->setDate(QDate(2025, 3, 10));
    presenter->shown.clear();
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Deseja lançar a comissão no contas a pagar?"}, Mensagens());
    EXPECT_EQ(QStringLiteral("D|A|401|50.00|2025-03-10|Pagamento de comissão."),
              GravadoLinhas(QStringLiteral("SELECT tipo, status, idPessoa, valor, dtVencimento, historico FROM contas"))
                  .join(QString()));
    EXPECT_EQ((QStringList{"G|2025-02-28|3"}),
              GravadoLinhas(QStringLiteral("SELECT status, dtFechamento, COUNT(*) FROM comissoes WHERE idVendedor = "
                                           "401 GROUP BY status, dtFechamento")));
    EXPECT_EQ(QStringLiteral("10/03/2025"),
              Gravado(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'VENDAS' AND "
                                     "chave = 'DATAVENCIMENTOCOMISSAO'"))
                  .toString()
                  .left(10));
    // Read again: nothing open, the closing under "Último Gerado".
    EXPECT_EQ(QStringLiteral("0,00"), f->lSaldo->text());
    EXPECT_EQ(QStringLiteral("50,00"), f->lGerado->text());
    EXPECT_EQ(3, f->Comissoes()->RecordCount());
}

TEST_F(UfrmGerarComissaoTest, VendedorSemSaldo)
{
    Comissao(Vendedor, "D", "10", "Devolucao 1");
    TfrmGerarComissao *f = Aberta(Vendedor);
    ASSERT_NE(nullptr, f);
    f->cbCaixa->setCurrentIndex(0);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("O Vendedor não tem saldo, portanto a comissão não pode ser gerada!"),
              presenter->lastText());
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
}

TEST_F(UfrmGerarComissaoTest, FechamentoAnteriorEImpressao)
{
    Comissao(Vendedor, "C", "40", "Venda 1");
    Comissao(Vendedor, "D", "10", "Devolucao 1");
    Exec(QStringLiteral("INSERT INTO comissoes (idVendedor, dtBase, dtFechamento, tipo, status, vValor, historico) "
                        "VALUES (402, '2025-01-05', '2025-01-31', 'C', 'G', 5, 'antiga')"));
    TfrmGerarComissao *f = Aberta(Vendedor);
    ASSERT_NE(nullptr, f);
    QStringList fechamentos;
    TfrmGerarComissao::ExecutarBusca = [&](TlstAuxiliar &d) {
        d.Pesquisar(false);
        for (d.zrqAuxiliar->First(); !d.zrqAuxiliar->Eof(); d.zrqAuxiliar->Next()) {
            fechamentos << d.zrqAuxiliar->FieldByName(QStringLiteral("Fechamento"))->AsString();
        }
        d.zrqAuxiliar->First();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(f->btnFechamentos, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Fechamento Dia: 31/01/2025"}, fechamentos);
    EXPECT_EQ(QDate(2025, 1, 31), f->dtpFim->date());
    EXPECT_EQ(0, f->Comissoes()->RecordCount());
    f->dtpFim->setDate(QDate(2025, 2, 28));

    const QString pdf = home->filePath(QStringLiteral("comissao.pdf"));
    bool zebrado = false;
    QColor cor;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool) {
        zebrado = r.Zebrado;
        cor = r.CorZebrado;
        r.ExportPDF(pdf);
    });
    QTest::mouseClick(Botao(f, "BtnPrint"), Qt::LeftButton);
    const QString texto = TextoPdf(pdf);
    for (const char *esperado :
         {"Comissão no período", "Data de Fechamento: 28/02/2025, Vendedor: [401]", "Comissão", "Dt. Venci.", "Venda",
          "Valor $", "Histórico", "Venda 1", "40,00", "-10,00", "Devolucao 1"}) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    }
    // The summary copies the window's totals, each label with its value.
    for (const char *resumo : {"Aberto\\s+40,00", "Crédito\\s+40,00", "Débito\\s+10,00", "Gerado\\s+0,00",
                               "TOTAL\\s+30,00"}) {
        EXPECT_TRUE(texto.contains(QRegularExpression(QString::fromUtf8(resumo)))) << resumo << "\n"
                                                                                  << texto.toStdString();
    }
    EXPECT_TRUE(zebrado);
    EXPECT_EQ(QColor(238, 238, 238), cor);
    // The plain mode has no account columns.
    EXPECT_FALSE(texto.contains(QStringLiteral("Parcelas")));
}

} // namespace

} // namespace Teste_UfrmGerarComissao
