// The analytic movement report under offscreen against the March 2025 fixture, read back from
// the PDF: the listed movements and the ENTRADA/SAÍDA rows, the instant of a movement without
// times, the items of one product with the totals of its live items only, the payments of a
// payment type, the per-product summary block, and the empty result's warning.
#include "../ExportacaoTeste.h"
#include "../RelatoriosFiscaisTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UlstAuxiliar.h"
#include "reports/UMovimentacaoAnalitico.h"
#include "reports/ui/UrptMovimentacaoAnalitico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptMovimentacaoAnalitico {

namespace {

Currency C(const char *v)
{
    return Currency::fromSql(QString::fromLatin1(v));
}

QString Linha6(const char *rotulo, const TTotaisMovimento &t)
{
    return QString::fromUtf8(rotulo) + QLatin1Char(' ') +
           QStringList{t.TotalBruto.toBrazilian(2), t.BcIcms.toBrazilian(2),   t.ValIcms.toBrazilian(2),
                       t.OutrDesp.toBrazilian(2),   t.Desconto.toBrazilian(2), t.ValorTotal.toBrazilian(2)}
               .join(QLatin1Char(' '));
}

TTotaisMovimento Soma(const TTotaisMovimento &a, const TTotaisMovimento &b)
{
    return {a.TotalBruto + b.TotalBruto, a.BcIcms + b.BcIcms,     a.ValIcms + b.ValIcms,
            a.OutrDesp + b.OutrDesp,     a.Desconto + b.Desconto, a.ValorTotal + b.ValorTotal};
}

// The movements' own totals as the fixture wrote them.
const TTotaisMovimento Nota1001{C("120"), C("118"), C("21.24"), C("0"), C("0"), C("125")};
const TTotaisMovimento Nota2001{C("94"), C("82"), C("14.76"), C("0"), C("0"), C("96")};
const TTotaisMovimento Nota2002{C("40"), C("40"), C("7.2"), C("1.5"), C("0"), C("41.5")};

} // namespace

class RptMovimentacaoAnaliticoTest : public RelatoriosTeste::Fiscal
{
protected:
    void Marco(TrptMovimentacaoAnalitico &rpt)
    {
        rpt.show();
        rpt.dpInicio->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        rpt.dpFim->setDateTime(QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
    }
};

TEST_F(RptMovimentacaoAnaliticoTest, TheEmittedNotesOfThePeriodWithTheTotalsOfEntriesAndExits)
{
    TrptMovimentacaoAnalitico rpt;
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(rpt.dpInicio->dateTime(), QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
    EXPECT_EQ(rpt.dpFim->dateTime(),
              QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59)));
    EXPECT_FALSE(rpt.edtProdutos->isEnabled());
    EXPECT_FALSE(rpt.cbTipoPg->isEnabled());
    EXPECT_TRUE(rpt.cbEspecie->Items().contains(QStringLiteral("[NFCe]")));
    Marco(rpt);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Movimentação do Estoque")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Notas Fiscais de Entrada/Saída")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Período de:")),
              QStringLiteral("Período de: 01/03/2025 a 31/03/2025 23:59:59 Operação: Todos Espécie: Nat. Op.:"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("1001 FORNECEDOR ALFA")),
              QStringLiteral("1001 FORNECEDOR ALFA 05/03/2025 NFe E 120,00 118,00 21,24 0,00 0,00 125,00"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2001 CLIENTE GAMA")),
              QStringLiteral("2001 CLIENTE GAMA 10/03/2025 NFe S 94,00 82,00 14,76 0,00 0,00 96,00"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2002 31/03/2025")),
              QStringLiteral("2002 31/03/2025 NFCe S 40,00 40,00 7,20 1,50 0,00 41,50"));
    // April's exit, the movement being built and the adjustment are not listed.
    for (const char *fora : {"2003", "2004", "AJU"}) {
        EXPECT_FALSE(texto.contains(QString::fromLatin1(fora))) << fora;
    }
    // Entries first.
    EXPECT_LT(texto.indexOf(QStringLiteral("1001")), texto.indexOf(QStringLiteral("2001")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("ENTRADA")), Linha6("ENTRADA", Nota1001));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("SAÍDA")), Linha6("SAÍDA", Soma(Nota2001, Nota2002)));
    EXPECT_EQ(rpt.Totais.Saida.ValorTotal, C("137.5"));
    EXPECT_EQ(Linhas(texto, QStringLiteral("Destinatário/Emitente")), 1);
}

// "Valor Total" is the document's total: note 2001 saved with "Somar ICMS ST ao Total" on "NÃO"
// keeps 3,00 of ST and 0,50 of FCP-ST out of its stored 96,00, but its NF-e says 99,50, and so do
// its line and the SAÍDA row.
TEST_F(RptMovimentacaoAnaliticoTest, ANoteWithItsStOutOfTheStoredTotalShowsTheNFeTotal)
{
    Segunda(QStringLiteral("UPDATE movimentacao SET somaICMSST = 'N', valICMSST = 3, valFCPST = 0.5 "
                           "WHERE idMovimentacao = 102"));
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    const QString texto = Imprimir(rpt);
    Segunda(QStringLiteral("UPDATE movimentacao SET somaICMSST = 'S', valICMSST = 0, valFCPST = 0 "
                           "WHERE idMovimentacao = 102"));
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2001 CLIENTE GAMA")),
              QStringLiteral("2001 CLIENTE GAMA 10/03/2025 NFe S 94,00 82,00 14,76 0,00 0,00 99,50"));
    EXPECT_EQ(rpt.Totais.Saida.ValorTotal, C("141"));
}

TEST_F(RptMovimentacaoAnaliticoTest, AMovementWithoutTimesCountsAtMidnightOfItsDay)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    struct Case
    {
        QDateTime inicio, fim;
        bool nota2001, nota2002;
    };
    const Case casos[] = {
        {QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)), true, true},
        {QDateTime(QDate(2025, 3, 10), QTime(0, 0, 1)), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)), false, true},
        {QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 31), QTime(23, 29, 59)), true, false},
    };
    for (const Case &c : casos) {
        rpt.dpInicio->setDateTime(c.inicio);
        rpt.dpFim->setDateTime(c.fim);
        rpt.cbOperacao->setCurrentIndex(2);
        const QString texto = Imprimir(rpt);
        ASSERT_FALSE(texto.isEmpty());
        EXPECT_TRUE(texto.contains(QStringLiteral("Notas Fiscais de Saída")));
        EXPECT_EQ(texto.contains(QStringLiteral("2001")), c.nota2001) << c.inicio.toString().toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("2002")), c.nota2002) << c.fim.toString().toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("1001")));
    }
}

TEST_F(RptMovimentacaoAnaliticoTest, OneProductsItemsGiveTheTotalsFromItsLiveItemsOnly)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    rpt.cbDetalhamento->click();
    EXPECT_TRUE(rpt.btnProdutos->isEnabled());
    EXPECT_EQ(rpt.edtProdutos->text(), QStringLiteral("[0] Todos"));
    escolha = QStringLiteral("402");
    rpt.btnProdutos->click();
    EXPECT_EQ(rpt.edtProdutos->text(), QStringLiteral("[402] COLEIRA K"));
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // The movement lines keep their own totals; the last day's coupon has no item of it.
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2001 CLIENTE GAMA")),
              QStringLiteral("2001 CLIENTE GAMA 10/03/2025 NFe S 94,00 82,00 14,76 0,00 0,00 96,00"));
    EXPECT_FALSE(texto.contains(QStringLiteral("2002")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2 402 COLEIRA K")),
              QStringLiteral("2 402 COLEIRA K UN 4,000 5,000 20,000"));
    // The cancelled line is listed (struck out), the live one after it.
    EXPECT_EQ(LinhaS(texto, QStringLiteral("3 402 COLEIRA K")),
              QStringLiteral("3 402 COLEIRA K UN 2,000 12,000 24,000"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("4 402 COLEIRA K")),
              QStringLiteral("4 402 COLEIRA K UN 1,000 12,000 12,000"));
    EXPECT_FALSE(texto.contains(QStringLiteral("RACAO K")));
    const TTotaisMovimento entrada{C("4") * C("5"), C("20"), C("3.6"), C("0"), C("0"), C("4") * C("5")};
    const TTotaisMovimento saida{C("1") * C("12"), C("12"), C("2.16"), C("0"), C("0"), C("1") * C("12")};
    EXPECT_EQ(LinhaS(texto, QStringLiteral("ENTRADA")), Linha6("ENTRADA", entrada));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("SAÍDA")), Linha6("SAÍDA", saida));
    // The heads stand above every movement when a detail is on.
    EXPECT_EQ(Linhas(texto, QStringLiteral("Destinatário/Emitente")), 2);

    // All products: every item listed, the totals from the movement lines.
    rpt.cbDetalhamento->click();
    rpt.cbDetalhamento->click();
    EXPECT_EQ(rpt.edtProdutos->text(), QStringLiteral("[0] Todos"));
    const QString todos = Imprimir(rpt);
    EXPECT_EQ(LinhaS(todos, QStringLiteral("3 402 COLEIRA K")),
              QStringLiteral("3 402 COLEIRA K UN 2,000 12,000 24,000"));
    EXPECT_EQ(LinhaS(todos, QStringLiteral("1 401 RACAO K")), QStringLiteral("1 401 RACAO K KG 10,000 10,000 100,000"));
    EXPECT_EQ(LinhaS(todos, QStringLiteral("SAÍDA")), Linha6("SAÍDA", Soma(Nota2001, Nota2002)));
}

// Saved as CSV and as XLSX, the analytic report keeps every movement with its items under it.
TEST_F(RptMovimentacaoAnaliticoTest, TheItemsUnderEachMovementGoIntoTheCsvAndXlsxFiles)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    rpt.cbDetalhamento->click();
    ExportacaoTeste::Exportar exportar(home->path());
    rpt.BtnPrint->click();
    ASSERT_EQ(exportar.previas, 1) << presenter->lastText().toStdString();
    const QString nota = QStringLiteral("2001 CLIENTE GAMA 10/03/2025 NFe S 94,00 82,00 14,76 0,00 0,00 96,00");
    for (const auto &[forma, linhas] : {std::pair{"CSV", ExportacaoTeste::LerCsv(exportar.csv)},
                                        std::pair{"XLSX", ExportacaoTeste::LerXlsx(exportar.xlsx)}}) {
        SCOPED_TRACE(forma);
        const int movimento = ExportacaoTeste::Indice(linhas, nota);
        ASSERT_GE(movimento, 0);
        EXPECT_GT(ExportacaoTeste::Indice(linhas, QStringLiteral("3 402 COLEIRA K UN 2,000 12,000 24,000")), movimento);
        EXPECT_GT(ExportacaoTeste::Indice(linhas, QStringLiteral("4 402 COLEIRA K UN 1,000 12,000 12,000")), movimento);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, QStringLiteral("1 401 RACAO K KG 10,000 10,000 100,000")), 1);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, Linha6("SAÍDA", Soma(Nota2001, Nota2002))), 1);
    }
}

// The person and product searches look in every column they show: each case a text that only
// one column of the row holds.
TEST_F(RptMovimentacaoAnaliticoTest, TheSearchDialogsLookInEveryColumnTheyShow)
{
    Segunda(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, tpFornecedor, tipo, codPais, "
                           "codCidade, cpfCnpj, rgIe, bairro, logradouro, numero, complemento, cep, tel, email) "
                           "VALUES (891, 'QQQ ZZZ', 'S', 'N', 'J', '7777', '8888881', '', '', '', '', '', '', '', '', "
                           "'')"));
    Segunda(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo, tpFracionado, "
                           "tpRestaurante) VALUES (89, 'QQQ', 'V', '00', 'N', 'N')"));
    Segunda(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, tpManufatura, codBarras, "
                           "referencia, cstICMS, valVenda, valAquisicao, pICMS, custo) VALUES "
                           "(892, 89, 'ZZZ QQQ', 'XQZ', 'A', 'T', '', '', '090', 7.654, 5.432, 13.57, 9.876)"));
    Segunda(QStringLiteral("INSERT INTO produtos_estoque (idProduto, estoque) VALUES (892, 3.21) "
                           "ON DUPLICATE KEY UPDATE estoque = 3.21"));
    Segunda(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    QString texto;
    QList<qint64> achados;
    ExecutarBuscaRelatorio = [&](TlstAuxiliar &busca) {
        busca.edtConsulta->setText(texto);
        busca.Pesquisar(false);
        achados.clear();
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            achados << q.Fields(0)->AsInt64();
        }
        return int(QDialog::Rejected);
    };
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    rpt.cbDetalhamento->click();
    struct Caso
    {
        QPushButton *botao;
        const char *texto;
        qint64 id;
    };
    const Caso casos[] = {
        {rpt.btnDestinatario, "J", 891},     {rpt.btnDestinatario, "7777", 891},   // Tipo, Cod. País
        {rpt.btnDestinatario, "8888881", 891},                                    // Cod. Cidade
        {rpt.btnDestinatario, "QQQ ZZZ", 891},                                    // Razão Social
        {rpt.btnProdutos, "V", 892},        {rpt.btnProdutos, "XQZ", 892},         // tipo, Unid.
        {rpt.btnProdutos, "7.654", 892},    {rpt.btnProdutos, "3.21", 892},        // Val. Venda, Estoque
        {rpt.btnProdutos, "090", 892},      {rpt.btnProdutos, "5.432", 892},       // cstICMS, vAquisicao
        {rpt.btnProdutos, "13.57", 892},    {rpt.btnProdutos, "9.876", 892},       // pICMS, Custo
        {rpt.btnProdutos, "ZZZ QQQ", 892},                                         // Nome
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        texto = QLatin1String(c.texto);
        c.botao->click();
        EXPECT_TRUE(achados.contains(c.id)) << achados.size();
    }
    ExecutarBuscaRelatorio = nullptr;
    Segunda(QStringLiteral("DELETE FROM produtos_estoque WHERE idProduto = 892"));
    Segunda(QStringLiteral("DELETE FROM produtos WHERE idProduto = 892"));
    Segunda(QStringLiteral("DELETE FROM grupo_produtos WHERE idgrupoProduto = 89"));
    Segunda(QStringLiteral("DELETE FROM pessoas WHERE idPessoa = 891"));
}

TEST_F(RptMovimentacaoAnaliticoTest, APaymentTypeListsTheMovementsWithItAndAllTheirAccounts)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    rpt.cbFormaPgto->click();
    EXPECT_TRUE(rpt.cbTipoPg->isEnabled());
    rpt.cbTipoPg->SetIndexByCode(QStringLiteral("K2"), 0);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("1001")));
    EXPECT_TRUE(texto.contains(QStringLiteral("2001")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("000701")), QStringLiteral("000701 01/02 10/04/2025 48,00 0,00 DINHEIRO K"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("000702")),
              QStringLiteral("000702 02/02 10/05/2025 48,00 10/03/2025 48,00 CARTAO K"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("SAÍDA")), Linha6("SAÍDA", Nota2001));
}

TEST_F(RptMovimentacaoAnaliticoTest, TheSummaryCountsEveryItemPerProductInColumns)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    rpt.cbResumo->setChecked(true);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("Resumo")));
    // Exits of 401: 3 + 1 + 2; of 402 the cancelled 2 with the live 1.
    EXPECT_EQ(LinhaS(texto, QStringLiteral("401-RACAO K")), QStringLiteral("401-RACAO K 10,000 6,000 4,000"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("402-COLEIRA K")), QStringLiteral("402-COLEIRA K 4,000 3,000 1,000"));

    const QString cab = CabecalhoResumoMovimentacao();
    EXPECT_EQ(cab.size(), 100);
    EXPECT_EQ(cab.indexOf(QStringLiteral("ENTRADA")) + 7, 68);
    EXPECT_EQ(cab.indexOf(QStringLiteral("SAIDA")) + 5, 84);
    const QString l = LinhaResumoMovimentacao(401, QStringLiteral("RACAO K"), C("1234.5"), C("6"), C("1228.5"));
    EXPECT_EQ(l.size(), 100);
    EXPECT_EQ(l.mid(52, 16), QStringLiteral("       1.234,500"));
    EXPECT_EQ(l.right(16), QStringLiteral("       1.228,500"));
}

TEST_F(RptMovimentacaoAnaliticoTest, APersonWithoutMovementsOfTheChoiceGivesTheWarning)
{
    TrptMovimentacaoAnalitico rpt;
    Marco(rpt);
    escolha = QStringLiteral("503");
    rpt.btnDestinatario->click();
    EXPECT_EQ(rpt.edtPessoa->text(), QStringLiteral("[503] CLIENTE GAMA"));
    rpt.cbOperacao->setCurrentIndex(1);
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
    rpt.cbOperacao->setCurrentIndex(0);
    const QString texto = Imprimir(rpt);
    EXPECT_TRUE(texto.contains(QStringLiteral("2001")));
    EXPECT_FALSE(texto.contains(QStringLiteral("1001")));
}

} // namespace Teste_UrptMovimentacaoAnalitico
