// The commission balance under offscreen, opened from its menu item: a seller with a manager
// counted in both blocks (his own commission in his, the manager's percentage of the net value
// in the manager's, with the manager's own sales at his own commission), the cash and term
// plans, purchases on credit and open advances subtracted, a person with nothing but a salary,
// an inactive seller left out; and a manager whose team's ids pass 1.024 characters, every
// seller of it counted. Figures computed here from the rows written.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptComissaoSaldoVendedor.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptComissaoSaldoVendedor {

class RptComissaoSaldoVendedorTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, entradaMin, codTipoPgEnt, codTipoPgPar) "
                               "VALUES (1, 'A VISTA', 100, '01', '01'), (2, '30 DIAS', 0, '01', '01')"));
        Segunda(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, razaoSocial, status, tpVendedor, tpGerente, idGerente, comissaoGerente, "
            "salarioFixo) VALUES "
            "(60, 'GERENTE G', 'A', 'S', 'S', NULL, 10, 1000), (61, 'VENDEDOR V', 'A', 'S', 'N', 60, 0, 500), "
            "(62, 'SO SALARIO', 'A', 'S', 'N', NULL, 0, 300), (63, 'INATIVO I', 'I', 'S', 'N', 60, 0, 900)"));
        Segunda(QStringLiteral(
            "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, idVendedor, idPlanoVenda, subtotal, vDesconto, "
            "vAcrescimo, comissao, vTotal) VALUES "
            "(950, 'F', CURDATE(), '10:00:00', 61, 1, 100, 10, 0, 5, 90), "
            "(951, 'F', CURDATE(), '10:00:00', 61, 2, 200, 0, 20, 8, 220), "
            "(952, 'F', CURDATE(), '10:00:00', 60, 1, 50, 0, 0, 2.5, 50), "
            "(953, 'A', CURDATE(), '10:00:00', 61, 2, 999, 0, 0, 99, 999), "
            "(954, 'F', '2001-01-10', '10:00:00', 61, 2, 999, 0, 0, 99, 999)"));
        Segunda(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, "
            "dtLancamento, dtVencimento, valor, dtBaixa, historico, codTipoPg, idCaixa, codContasCaixa) VALUES "
            "(600, 'MOV', 'C', 'A', 20, 61, 1, 2, CURDATE(), CURDATE(), 30, NULL, 'COMPRA LOJA', '01', 0, NULL), "
            "(601, '-', 'D', 'A', NULL, 61, 1, 1, CURDATE(), CURDATE(), 40, NULL, 'VALE', '01', 0, NULL), "
            "(602, '-', 'D', 'P', NULL, 61, 1, 1, CURDATE(), CURDATE(), 70, CURDATE(), 'VALE PAGO', '01', 0, NULL), "
            "(603, 'MOV', 'C', 'C', 20, 61, 1, 1, CURDATE(), CURDATE(), 80, NULL, 'CANCELADA', '01', 0, NULL)"));
    }

    // The text of one person's block: from its label to the next label.
    static QString Bloco(const QString &texto, const QString &rotulo)
    {
        const qsizetype i = texto.indexOf(rotulo);
        if (i < 0) {
            return QString();
        }
        qsizetype fim = texto.size();
        for (const QString &outro : {QStringLiteral("GERENTE: "), QStringLiteral("VENDEDOR: ")}) {
            const qsizetype j = texto.indexOf(outro, i + rotulo.size());
            if (j >= 0 && j < fim) {
                fim = j;
            }
        }
        return texto.mid(i, fim - i);
    }
    static QString Valor(const Currency &c) { return c.toBrazilian(2, true); }
};

TEST_F(RptComissaoSaldoVendedorTest, TheSellerAndHisManagerEachWithTheirOwnCommission)
{
    auto *rpt = Abrir<TrptComissaoSaldoVendedor>("ComissaoSaldoVendedor1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Comissão Saldo por Vendedor"));
    EXPECT_EQ(rpt->edtVendedor->text(), QStringLiteral("- Todos"));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("INATIVO I")));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de ")).contains(QStringLiteral(" 00:00:00 a ")));

    // The seller: his own commission on each sale, net values 100 - 10 and 200 + 20.
    const QString v = Bloco(texto, QStringLiteral("VENDEDOR: 000061 - VENDEDOR V"));
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(Linha(v, QStringLiteral("[1] A VISTA")), QStringLiteral("[1] A VISTA 1 90,00 5,00"));
    EXPECT_EQ(Linha(v, QStringLiteral("[2] 30 DIAS")), QStringLiteral("[2] 30 DIAS 1 220,00 8,00"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linha(v, QStringLiteral("00000600")), QStringLiteral("00000600 ") + hoje + QLatin1Char(' ') + hoje +
                                                        QStringLiteral(" COMPRA LOJA 01/02 30,00"));
    EXPECT_EQ(Linha(v, QStringLiteral("00000601")),
              QStringLiteral("00000601 ") + hoje + QLatin1Char(' ') + hoje + QStringLiteral(" VALE 40,00"));
    EXPECT_FALSE(v.contains(QStringLiteral("00000602")));
    EXPECT_FALSE(v.contains(QStringLiteral("00000603")));
    const Currency vista(5), prazo(8), salario(500), compras(30), vales(40);
    EXPECT_EQ(Linha(v, QStringLiteral("Valor Vendido:")), QStringLiteral("Valor Vendido: ") + Valor(Currency(310)));
    EXPECT_EQ(Linha(v, QStringLiteral("+ Comissão Venda a Vista")),
              QStringLiteral("+ Comissão Venda a Vista ") + Valor(vista));
    EXPECT_EQ(Linha(v, QStringLiteral("+ Comissao Venda a Prazo")),
              QStringLiteral("+ Comissao Venda a Prazo ") + Valor(prazo));
    EXPECT_EQ(Linha(v, QStringLiteral("= TOTAL")),
              QStringLiteral("= TOTAL ") + Valor(vista + prazo + salario - compras - vales));

    // The manager: 10 % of the seller's net values, his own sale at his own commission.
    const QString g = Bloco(texto, QStringLiteral("GERENTE: 000060 - GERENTE G"));
    ASSERT_FALSE(g.isEmpty());
    const Currency gVista = Currency(9) + Currency::fromRaw(25000);
    const Currency gPrazo(22);
    EXPECT_EQ(Linha(g, QStringLiteral("[1] A VISTA")), QStringLiteral("[1] A VISTA 2 140,00 ") + Valor(gVista));
    EXPECT_EQ(Linha(g, QStringLiteral("[2] 30 DIAS")), QStringLiteral("[2] 30 DIAS 1 220,00 ") + Valor(gPrazo));
    EXPECT_EQ(Linha(g, QStringLiteral("= TOTAL")),
              QStringLiteral("= TOTAL ") + Valor(gVista + gPrazo + Currency(1000)));

    // Nothing but a salary.
    const QString s = Bloco(texto, QStringLiteral("VENDEDOR: 000062 - SO SALARIO"));
    EXPECT_EQ(Linha(s, QStringLiteral("Valor Vendido:")), QStringLiteral("Valor Vendido: 0,00"));
    EXPECT_EQ(Linha(s, QStringLiteral("= TOTAL")), QStringLiteral("= TOTAL 300,00"));
}

TEST_F(RptComissaoSaldoVendedorTest, AManagerWhoseTeamPassesAThousandCharactersKeepsEverySeller)
{
    const int n = 250;
    QStringList pessoas;
    QStringList vendas;
    for (int i = 0; i < n; ++i) {
        pessoas << QStringLiteral("(%1, 'EQUIPE %1', 'A', 'S', 'N', 5000, 0, 0)").arg(10000 + i);
        vendas
            << QStringLiteral("(%1, 'F', CURDATE(), '09:00:00', %2, 2, 10, 0, 0, 1, 10)").arg(20000 + i).arg(10000 + i);
    }
    // Their ids with commas alone run to n x 6 characters.
    ASSERT_GT(n * 6, 1024);
    Segunda(
        QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, status, tpVendedor, tpGerente, idGerente, "
                       "comissaoGerente, salarioFixo) VALUES (5000, 'GERENTE GRANDE', 'A', 'S', 'S', NULL, 10, 0), ") +
        pessoas.join(QStringLiteral(", ")));
    Segunda(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, idVendedor, idPlanoVenda, subtotal, "
                           "vDesconto, vAcrescimo, comissao, vTotal) VALUES ") +
            vendas.join(QStringLiteral(", ")));

    auto *rpt = Abrir<TrptComissaoSaldoVendedor>("ComissaoSaldoVendedor1");
    ASSERT_NE(rpt, nullptr);
    escolha = QStringLiteral("5000");
    rpt->btnCidade->click();
    EXPECT_EQ(rpt->edtVendedor->text(), QStringLiteral("[5000] GERENTE GRANDE"));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("VENDEDOR: ")));
    EXPECT_EQ(Linha(texto, QStringLiteral("[2] 30 DIAS")), QStringLiteral("[2] 30 DIAS %1 ").arg(n) +
                                                               Valor(Currency(10 * n)) + QLatin1Char(' ') +
                                                               Valor(Currency(n)));
    EXPECT_EQ(Linha(texto, QStringLiteral("= TOTAL")), QStringLiteral("= TOTAL ") + Valor(Currency(n)));
}

TEST_F(RptComissaoSaldoVendedorTest, ABlockLongerThanAPageRunsOnOverTheNextPagesWhole)
{
    const int n = 200;
    QStringList contas;
    for (int i = 0; i < n; ++i) {
        contas << QStringLiteral("(%1, 'MOV', 'C', 'A', 20, 64, 1, 1, CURDATE(), CURDATE(), 1, NULL, 'COMPRA %2', "
                                 "'01', 0, NULL)")
                      .arg(1000 + i)
                      .arg(i);
    }
    Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, status, tpVendedor, tpGerente, idGerente, "
                           "comissaoGerente, salarioFixo) VALUES (64, 'MUITAS COMPRAS', 'A', 'S', 'N', NULL, 0, 500)"));
    Segunda(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, "
                           "qtdeParcelas, dtLancamento, dtVencimento, valor, dtBaixa, historico, codTipoPg, idCaixa, "
                           "codContasCaixa) VALUES ") +
            contas.join(QStringLiteral(", ")));
    auto *rpt = Abrir<TrptComissaoSaldoVendedor>("ComissaoSaldoVendedor1");
    ASSERT_NE(rpt, nullptr);
    escolha = QStringLiteral("64");
    rpt->btnCidade->click();
    const QString texto = Imprimir(*rpt);
    Segunda(QStringLiteral("DELETE FROM contas WHERE idPessoa = 64"));
    Segunda(QStringLiteral("DELETE FROM pessoas WHERE idPessoa = 64"));
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // Every purchase, once, and the summary after them.
    for (int i = 0; i < n; ++i) {
        const QString numero = QStringLiteral("%1").arg(1000 + i, 8, 10, QLatin1Char('0'));
        EXPECT_EQ(1, texto.count(numero)) << numero.toStdString();
    }
    EXPECT_EQ(Linha(texto, QStringLiteral("= TOTAL")), QStringLiteral("= TOTAL ") + Valor(Currency(500 - n)));
    // 200 lines of 3,8 mm run over several A4 pages, numbered 1 to the last of the same count.
    const qsizetype paginas = texto.count(QStringLiteral("Página "));
    ASSERT_GE(paginas, 3);
    for (int p = 1; p <= paginas; ++p) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %2").arg(p).arg(paginas))) << p;
    }
    EXPECT_LT(texto.indexOf(QStringLiteral("%1").arg(1000 + n - 1, 8, 10, QLatin1Char('0'))),
              texto.indexOf(QStringLiteral("= TOTAL")));
}

} // namespace Teste_UrptComissaoSaldoVendedor
