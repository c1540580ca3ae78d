// The boletos of a competence month under offscreen against the private server: the twelve
// months of the year, the open accounts of the chosen month (paid and cancelled ones left out,
// an open payable and a history with the marker further inside taken) issued through the first
// bank account with their itemised lines and marked, and a payer with an invalid CPF/CNPJ
// named in the message with nothing marked or printed.
#include "BoletoTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "finance/ui/UfrmBoletoCompetencia.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace Teste_UfrmBoletoCompetencia {

using namespace BoletoTeste;

namespace {

class CompetenciaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        const QString ano = QString::number(QDate::currentDate().year());
        struct C
        {
            int id;
            const char *tipo;
            const char *status;
            int pessoa;
            const char *historico; // %1: the year
        };
        const C contas[] = {
            {201, "C", "A", 1, "COMPETENCIA: 03/%1"},
            {202, "C", "P", 1, "COMPETENCIA: 03/%1"},
            {203, "C", "C", 2, "COMPETENCIA: 03/%1"},
            {204, "D", "A", 2, "COMPETENCIA: 03/%1"},
            {205, "C", "A", 1, "Mensalidade COMPETENCIA: 03/%1 banho"},
            {206, "C", "A", 1, "COMPETENCIA: 04/%1"},
            {207, "C", "A", 1, "COMPETENCIA: 05/%1"},
            {208, "C", "A", 3, "COMPETENCIA: 05/%1"},
        };
        for (const C &c : contas) {
            Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                                "historico, codContasCaixa, idCaixa, dtLancamento, dtVencimento, valor, codTipoPg, "
                                "dtUltimaAlteracao) VALUES (%1, '-', '%2', '%3', %4, 1, 1, '%5', '1.01', 7, "
                                "'2026-03-01 10:00:00', '2026-04-16', 99.90, 'BO', NOW())")
                     .arg(c.id)
                     .arg(QLatin1String(c.tipo), QLatin1String(c.status))
                     .arg(c.pessoa)
                     .arg(QString::fromUtf8(c.historico).arg(ano)));
        }
        Exec(QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                            "(201, 1, 'Mensalidade plano banho', 1, 99.90, 99.90)"));
        conexao->Commit();
        TrptBoleto::ImprimirBoletos = [this](const TEmissaoBoleto &e) {
            impressos = e.Titulos.size();
            titulos = e.Titulos;
            layout = e.Layout;
        };
        dlg = std::make_unique<TfrmBoletoCompetencia>(*conexao);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dlg.reset();
        TrptBoleto::ImprimirBoletos = nullptr;
        Fixture::TearDown();
    }
    void Imprimir(const QString &mes)
    {
        dlg->cbCompetencia->setCurrentIndex(dlg->cbCompetencia->findText(mes));
        QTest::mouseClick(dlg->BtnPrint, Qt::LeftButton);
    }
    static QString Mes(int m)
    {
        return QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(QDate::currentDate().year());
    }

    std::unique_ptr<TfrmBoletoCompetencia> dlg;
    QList<TTituloBoleto> titulos;
    TLayoutBoleto layout = lPadraoEntrega;
};

TEST_F(CompetenciaTest, MesesDoAnoCorrente)
{
    struct Caso
    {
        QDate hoje;
        const char *primeiro;
        const char *ultimo;
    };
    const Caso casos[] = {{QDate(2025, 7, 15), "01/2025", "12/2025"}, {QDate(2026, 12, 31), "01/2026", "12/2026"}};
    for (const Caso &c : casos) {
        const QStringList m = TfrmBoletoCompetencia::Meses(c.hoje);
        ASSERT_EQ(12, m.size());
        EXPECT_EQ(QLatin1String(c.primeiro), m.first());
        EXPECT_EQ(QLatin1String(c.ultimo), m.last());
        EXPECT_EQ(QStringLiteral("06/") + QString::number(c.hoje.year()), m.at(5));
    }
    ASSERT_EQ(12, dlg->cbCompetencia->count());
    EXPECT_EQ(Mes(1), dlg->cbCompetencia->currentText());
    EXPECT_EQ(Mes(12), dlg->cbCompetencia->itemText(11));
    // The first bank account is chosen on showing.
    EXPECT_TRUE(dlg->cbBanco->currentText().startsWith(QStringLiteral("[1]"))) << dlg->cbBanco->currentText().toStdString();
    EXPECT_EQ(QStringLiteral("Imprimir Boletos  Competência"), dlg->windowTitle());
}

TEST_F(CompetenciaTest, ContasAbertasDoMes)
{
    Imprimir(Mes(3));
    ASSERT_EQ(3, impressos) << presenter->lastText().toStdString();
    EXPECT_EQ(lFaturaDetal, layout);
    QStringList nomes;
    for (const TTituloBoleto &t : titulos) {
        nomes << t.NossoNumero + QLatin1Char('|') + t.Sacado.NomeSacado;
    }
    // By the payer's name: the open payable and the history with the marker inside come too.
    EXPECT_EQ(QStringList({"204|2-Empresa Nova Ltda", "201|1-Maria da Silva", "205|1-Maria da Silva"}), nomes);
    EXPECT_TRUE(titulos.at(0).Sacado.Juridica);
    EXPECT_EQ(3, titulos.at(1).Detalhamento.size());
    EXPECT_TRUE(titulos.at(1).Detalhamento.at(2).startsWith(QStringLiteral("0001   Mensalidade plano banho")));
    EXPECT_EQ(QStringLiteral("201,204,205"),
              QStringList({Valor(QStringLiteral("SELECT GROUP_CONCAT(idConta ORDER BY idConta) FROM contas WHERE "
                                                "idBancoBoleto = 1"))
                               .toString()})
                  .join(QString()));
}

TEST_F(CompetenciaTest, PagadorComDocumentoInvalido)
{
    Imprimir(Mes(5));
    EXPECT_EQ(QStringLiteral("O boleto não pode ser gerado, o CPF/CNPJ do cliente 3-Cliente Errado é inválido."),
              presenter->lastText());
    EXPECT_EQ(-1, impressos);
    EXPECT_EQ(0, Marcadas(1));
}

} // namespace

} // namespace Teste_UfrmBoletoCompetencia
