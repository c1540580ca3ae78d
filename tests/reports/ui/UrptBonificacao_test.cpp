// The bonus report under offscreen: the finished sales of the period by beneficiary with the
// summary block, whose statement also counts the sales the detail rows leave out (no seller
// person, no sales plan), read back from the PDF; one beneficiary chosen in the search dialog;
// the shading carried on between prints; and the empty period's warning.
#include "../RelatoriosTelaTeste.h"
#include "reports/URelatoriosVendas.h"
#include "reports/ui/UrptBonificacao.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptBonificacao {

class RptBonificacaoTest : public RelatoriosTeste::Tela
{
protected:
    static void SetUpTestSuite()
    {
        Tela::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor, tpBeneficiario) VALUES "
                               "(50, 'VENDEDOR UM', 'S', 'N'), (60, 'BENEF A', 'N', 'S'), (61, 'BENEF B', 'N', 'S')"));
        Segunda(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')"));
        Segunda(QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, codTipoPgEnt, codTipoPgPar) VALUES "
                               "(1, 'A VISTA', '01', '01')"));
        Segunda(QStringLiteral(
            "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor, idPlanoVenda, idPessoaRT, "
            "nomeRT, vRT, razaoSocial) VALUES "
            "(800, 'F', CURDATE(), '10:00:00', 100, 50, 1, 60, 'BENEF A', 5, 'CLIENTE X'), "
            "(801, 'F', CURDATE(), '11:00:00', 50, NULL, 1, 60, 'BENEF A', 2.5, 'CLIENTE Y'), "
            "(802, 'F', CURDATE(), '12:00:00', 40, 50, NULL, 61, 'BENEF B', 4, 'CLIENTE Z'), "
            "(803, 'A', CURDATE(), '12:00:00', 70, 50, 1, 60, 'BENEF A', 9, 'CLIENTE W'), "
            "(804, 'F', CURDATE(), '13:00:00', 30, 50, 1, 0, '', 0, 'SEM BENEFICIARIO')"));
    }
};

TEST_F(RptBonificacaoTest, TheSalesByBeneficiaryAndTheSummaryCountingWhatTheRowsLeaveOut)
{
    TrptBonificacao rpt;
    rpt.show();
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // (the title's font joins "fi" into one glyph)
    EXPECT_TRUE(texto.contains(QStringLiteral("Relatório de Boni")));
    EXPECT_EQ(Linha(texto, QStringLiteral("800 ")),
              QStringLiteral("800 VENDEDOR UM 100,00 A VISTA FINALIZADO CLIENTE X 5,00$ ") +
                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE Y")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE Z")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE W")));
    EXPECT_FALSE(texto.contains(QStringLiteral("SEM BENEFICIARIO")));
    EXPECT_EQ(Linha(texto, QStringLiteral("BENEFICIARIO")), QStringLiteral("BENEFICIARIO VENDAS COMISSAO"));
    EXPECT_EQ(Linha(texto, QStringLiteral("00060-")), QStringLiteral("00060-BENEF A 150,00 7,50$"));
    EXPECT_EQ(Linha(texto, QStringLiteral("00061-")), QStringLiteral("00061-BENEF B 40,00 4,00$"));
    EXPECT_EQ(Linha(texto, QStringLiteral("190,00")), QStringLiteral("190,00 11,50"));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de:")).startsWith(QStringLiteral("Periodo de: ")));
    // One row printed: the next print starts on the other shade.
    EXPECT_TRUE(rpt.gZebrado);

    escolha = QStringLiteral("61");
    rpt.btnBeneficiario->click();
    EXPECT_EQ(rpt.edtBeneficiario->text(), QStringLiteral("BENEF B"));
    // B's only sale has no plan: no detail row, nothing to show.
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST(RelatoriosVendas, TheSummaryLinesArePaddedAndNothingIsCut)
{
    const QStringList l =
        LinhasResumoBonificacao({{7, QStringLiteral("NOME"), Currency(12), Currency::fromRaw(12345)},
                                 {123456, QString(50, QLatin1Char('X')), Currency(123456), Currency(1)}});
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[1], QString(81, QLatin1Char('=')));
    EXPECT_EQ(l[2], QStringLiteral("00007-NOME") + QString(41, QLatin1Char(' ')) + QStringLiteral("     12,00") +
                        QStringLiteral("     ") + QStringLiteral("          1,23$"));
    EXPECT_EQ(l[3], QStringLiteral("123456-") + QString(50, QLatin1Char('X')) + QStringLiteral("  123456,00") +
                        QStringLiteral("     ") + QStringLiteral("          1,00$"));
    EXPECT_EQ(l[5], QString(53, QLatin1Char(' ')) + QStringLiteral("123468,00") + QString(12, QLatin1Char(' ')) +
                        QStringLiteral("    2,23"));
}

TEST_F(RptBonificacaoTest, ASummaryOfThreeHundredBeneficiariesRunsOnOverTheNextPagesWhole)
{
    const int n = 300;
    QStringList pessoas;
    QStringList vendas;
    for (int i = 0; i < n; ++i) {
        pessoas << QStringLiteral("(%1, 'BENEF N%2', 'N', 'S')").arg(2000 + i).arg(i);
        vendas << QStringLiteral("(%1, 'F', CURDATE(), '10:00:00', 10, 50, 1, %2, 'BENEF N%3', 1, 'CLIENTE N')")
                      .arg(5000 + i)
                      .arg(2000 + i)
                      .arg(i);
    }
    Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor, tpBeneficiario) VALUES ") +
            pessoas.join(QStringLiteral(", ")));
    Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, idVendedor, idPlanoVenda, "
                           "idPessoaRT, nomeRT, vRT, razaoSocial) VALUES ") +
            vendas.join(QStringLiteral(", ")));
    TrptBonificacao rpt;
    rpt.show();
    const QString texto = Imprimir(rpt);
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idVenda >= 5000"));
    Segunda(QStringLiteral("DELETE FROM pessoas WHERE idPessoa >= 2000"));
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // Every beneficiary's summary line, once, and the grand total after them.
    for (int i = 0; i < n; ++i) {
        const QString linha = QStringLiteral("%1-BENEF N%2 ").arg(2000 + i, 5, 10, QLatin1Char('0')).arg(i);
        EXPECT_EQ(Linha(texto, linha), linha + QStringLiteral("10,00 1,00$")) << i;
    }
    EXPECT_EQ(Linha(texto, QStringLiteral("3190,00")), QStringLiteral("3190,00 311,50"));
    const qsizetype paginas = texto.count(QStringLiteral("Página "));
    ASSERT_GE(paginas, 3);
    for (int p = 1; p <= paginas; ++p) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %2").arg(p).arg(paginas))) << p;
    }
}

} // namespace Teste_UrptBonificacao
