// The points report under offscreen against the whole schema: a customer's credit, debit and
// balance and the net points of each launch date with its expiry date, read back from the PDF
// with pdftotext (points of unfinished sales, of cancelled movements and before the window left
// out); without a customer the base's empty-result warning.
#include "../../stock/MovimentoTeste.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "sales/ui/uRptPontuacaoCliente.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace Teste_uRptPontuacaoCliente {

namespace {

class RptPontuacaoTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, tpCliente, status) VALUES "
                               "(710, 'JOAO PEREIRA', 'F', 'S', 'A'), (711, 'OUTRO CLIENTE', 'F', 'S', 'A')"));
        Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda) VALUES (910, 'F', CURDATE()), "
                               "(911, 'A', CURDATE())"));
        Segunda(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                               "dtEmissao) VALUES (920, 'M', 'S', 'NFe', CURDATE(), CURDATE()), "
                               "(921, 'C', 'S', 'NFe', CURDATE(), CURDATE())"));
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            Segunda(QStringLiteral("DELETE FROM pontuacao_fidelidade WHERE idCliente IN (710, 711)"));
        }
        MovimentoTeste::Fixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdf = home->filePath(QStringLiteral("pontuacao.pdf"));
            r.ExportPDF(pdf);
        });
        ExecutarBuscaPontos = [this](TlstAuxiliar &busca) {
            // Searched for by its key, as the operator types it.
            busca.edtConsulta->setText(QString::number(escolha));
            busca.Pesquisar(false);
            TDataSet &q = *busca.zrqAuxiliar;
            for (q.First(); !q.Eof(); q.Next()) {
                if (q.FieldByName(QStringLiteral("ID"))->AsInt64() == escolha) {
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        ExecutarBuscaPontos = nullptr;
        MovimentoTeste::Fixture::TearDown();
    }

    // A launch relative to today (months back, days back).
    static void Ponto(qint32 cliente, int mesesAtras, int diasAtras, int tipo, int pontos, const char *venda,
                      const char *mov)
    {
        Segunda(QStringLiteral("INSERT INTO pontuacao_fidelidade (idPontuacao, idCliente, dtLancamento, tipo, pontos, "
                               "idVenda, idMovimentacao) VALUES (getId('pontuacao_fidelidade'), %1, "
                               "CURDATE() - INTERVAL %2 MONTH - INTERVAL %3 DAY, %4, %5, %6, %7)")
                    .arg(cliente)
                    .arg(mesesAtras)
                    .arg(diasAtras)
                    .arg(tipo)
                    .arg(pontos)
                    .arg(QLatin1String(venda), QLatin1String(mov)));
    }
    static QString Dia(int mesesAtras, int diasAtras, int validade)
    {
        return QDate::currentDate().addDays(-diasAtras).addMonths(-mesesAtras).addMonths(validade).toString(
            QStringLiteral("dd/MM/yyyy"));
    }
    static QString Texto(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The words of the line holding `inicio`, spaces collapsed.
    static QString Linha(const QString &texto, const QString &contem)
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.contains(contem)) {
                return l.simplified();
            }
        }
        return QString();
    }

    qint64 escolha = 0;
    QString pdf;
};

} // namespace

TEST_F(RptPontuacaoTest, PrintsTheBalanceAndTheNetPointsOfEachLaunchDateWithItsExpiry)
{
    Segunda(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES "
                           "('CARTAOFIDELIDADE', 'VALIDADEPONTOS', '6')"));
    Ponto(710, 2, 0, 1, 1500, "910", "NULL");  // a finished sale
    Ponto(710, 2, 0, 2, 300, "NULL", "920");   // the same day: net 1.200
    Ponto(710, 0, 3, 2, 250, "NULL", "920");   // a debit of a live movement
    Ponto(710, 1, 0, 1, 90, "911", "NULL");    // an open sale: not counted
    Ponto(710, 1, 0, 2, 40, "NULL", "921");    // a cancelled movement: not counted
    Ponto(710, 8, 0, 1, 5000, "910", "NULL");  // before the window
    Ponto(711, 1, 0, 1, 777, "910", "NULL");   // another customer

    TrptPontuacaoClientes rpt;
    rpt.show();
    escolha = 710;
    rpt.btnCliente->click();
    EXPECT_EQ(rpt.edtCliente->text(), QStringLiteral("[710] JOAO PEREIRA"));
    rpt.findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    const QString texto = Texto(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Pontuação por Cliente")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Débito")), QStringLiteral("Cliente Crédito Débito Saldo"));
    EXPECT_EQ(Linha(texto, QStringLiteral("JOAO PEREIRA")), QStringLiteral("[710] JOAO PEREIRA 1.500 550 950"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Expira em")), QStringLiteral("Expira em"));
    EXPECT_EQ(Linha(texto, Dia(2, 0, 6)), QStringLiteral("1.200 ") + Dia(2, 0, 6));
    EXPECT_EQ(Linha(texto, Dia(0, 3, 6)), QStringLiteral("-250 ") + Dia(0, 3, 6));
    EXPECT_FALSE(texto.contains(QStringLiteral("5.000")));
    EXPECT_FALSE(texto.contains(QStringLiteral("777")));
    EXPECT_FALSE(texto.contains(QStringLiteral("90 ")));
    // Ascending launch dates.
    EXPECT_LT(texto.indexOf(Dia(2, 0, 6)), texto.indexOf(Dia(0, 3, 6)));
    Segunda(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'CARTAOFIDELIDADE'"));
}

TEST_F(RptPontuacaoTest, WithoutACustomerThereIsNothingToShow)
{
    TrptPontuacaoClientes rpt;
    rpt.show();
    rpt.findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
    EXPECT_TRUE(pdf.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_uRptPontuacaoCliente
