// The CF-e coupons of a seeded month: the coupon with its items, CFOP groups and payments, the
// cancelled and voided ones, and every error line the generator writes.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/uRegCPE.h"
#include "core/Currency.h"
#include "core/UConfiguracoes.h"
#include "fiscal/URegimeICMS.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uRegCPE {

namespace {

using FortesTeste::DoTipo;
using FortesTeste::Registro;

class uRegCPE : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ExecTodos({
            "SET FOREIGN_KEY_CHECKS = 0",
            "DELETE FROM tipo_pg",
            "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1), ('03', 'CREDITO', 3), "
            "('04', 'DEBITO', 4)",
            "INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'RACOES', '00')",
            "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, origem, cstICMS, cstPIS, cstCOFINS, "
            "idNatReceitaPIS, idNatReceitaCOFINS) VALUES "
            "(201, 7, 'Racao', 'UN', '0', '000', '01', '01', NULL, NULL),"
            "(202, 7, 'Areia', 'KG', '0', '000', '01', '01', NULL, NULL),"
            "(203, 7, 'Coleira', 'UN', '0', '060', '04', '04', 403, 404)",
            // 30: 42.00 with 8.00 of change; 31 cancelled and 32 voided; 33 without device serial, with
            // an item whose product is gone and one without its ICMS code; 34 two items of CST 06 without
            // rate; 35 in April.
            "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, numNF, dtEmissao, dtMovimentacao, "
            "chaveNFe, "
            "numFabricacao, idPessoa, troco, infCpl, infAdFisco) VALUES "
            "(30, 'CFE', 'E', 'S', 1001, '2025-03-10', '2025-03-10', 'CFe30', '900001', 2, 8, 'Obs\\r\\nfim', NULL),"
            "(31, 'CFE', 'C', 'S', 1002, '2025-03-11', '2025-03-11', 'CFe31', '900001', 2, 5, NULL, NULL),"
            "(32, 'CFE', 'R', 'S', 1003, '2025-03-12', '2025-03-12', 'CFe32', '900001', 2, 0, NULL, NULL),"
            "(33, 'CFE', 'E', 'S', 1004, '2025-03-13', '2025-03-13', 'CFe33', '', NULL, 0, NULL, NULL),"
            "(34, 'CFE', 'E', 'S', 1005, '2025-03-14', '2025-03-14', 'CFe34', '900001', NULL, 0, NULL, NULL),"
            "(35, 'CFE', 'E', 'S', 1006, '2025-04-01', '2025-04-01', 'CFe35', '900001', NULL, 0, NULL, NULL),"
            "(36, 'CFE', 'M', 'S', 1007, '2025-03-15', '2025-03-15', 'CFe36', '900001', NULL, 0, NULL, NULL)",
            "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, valDesconto, "
            "valOutrasDespesas, valAcrecimo, bcICMS, pICMS, orig, cstICMS, cstPIS, cstCOFINS, bcPIS, bcCOFINS, "
            "pPIS, pCOFINS) VALUES "
            "(30, 1, 201, '5102', 1, 30, 0, 0, 0, 30, 18, '0', '000', '01', '01', 30, 30, 0.65, 3),"
            "(30, 2, 202, '5102', 1, 12, 0, 0, 0, 12, 12, '0', '000', '01', '01', 12, 12, 0.65, 3),"
            "(31, 1, 201, '5102', 1, 10, 0, 0, 0, 10, 18, '0', '000', '01', '01', 10, 10, 0, 0),"
            "(33, 1, 203, '5405', 1, 10, 0, 0, 0, 0, 0, '0', '060', '04', '04', 0, 0, 0, 0),"
            "(33, 2, 999, '5102', 1, 5, 0, 0, 0, 5, 18, '0', '000', '01', '01', 5, 5, 0, 0),"
            "(33, 3, 201, '5102', 1, 7, 0, 0, 0, 7, 18, '0', '', '01', '01', 7, 7, 0, 0),"
            "(34, 1, 201, '5102', 1, 10, 0, 0, 0, 0, 0, '0', '040', '06', '06', 10, 10, 0, 0),"
            "(34, 2, 202, '5102', 1, 10, 0, 0, 0, 0, 0, '0', '040', '06', '06', 10, 10, 0, 0)",
            "INSERT INTO contas (idConta, tipo, tpOrigem, idOrigem, idCaixa, codTipoPg, valor, CodigoBandeira) "
            "VALUES (1, 'C', 'MOV', 30, 1, '03', 30, 2), (2, 'C', 'MOV', 30, 1, '01', 12, NULL), "
            "(3, 'C', 'MOV', 31, 1, '01', 10, NULL), (4, 'D', 'MOV', 34, 1, '01', 5, NULL)",
            "SET FOREIGN_KEY_CHECKS = 1",
        });
        SetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"), QStringLiteral("1"), false, *conexao);
    }
    // A run as the export driver sets it for the company's CRT.
    QStringList Gerar(int crt)
    {
        cpe = std::make_unique<TCPE>(*conexao);
        cpe->EhSimples = crt != 3;
        cpe->CstComOrigem = RegimeICMS::UsaCST(crt);
        cpe->UFEmpresa = QStringLiteral("SP");
        cpe->DtInicio = QDate(2025, 3, 1);
        cpe->DtFim = QDate(2025, 3, 31);
        cpe->Estabelecimento = QStringLiteral("0001");
        cpe->Gerar();
        return QStringList(*cpe);
    }
    // The lines of one coupon: its CPE line (found by its key) and those up to the next coupon.
    static QStringList DoCupom(const QStringList &linhas, const char *chave)
    {
        QStringList r;
        for (const QString &l : linhas) {
            if (l.startsWith(QLatin1String("CPE|"))) {
                if (!r.isEmpty()) {
                    break;
                }
                if (l.section(QLatin1Char('|'), 3, 3) != QLatin1String(chave)) {
                    continue;
                }
            }
            if (!r.isEmpty() || l.startsWith(QLatin1String("CPE|"))) {
                r << l;
            }
        }
        return r;
    }
    std::unique_ptr<TCPE> cpe;
};

TEST_F(uRegCPE, CuponsDoPeriodoNoRegimeNormal)
{
    const QStringList linhas = Gerar(3);
    EXPECT_EQ(*cpe->GetStrErros(),
              (QStringList{
                  QStringLiteral("CPE 33 Número de série do MFe em branco"),
                  QStringLiteral("PCE CF-e 1004(ID 33) item 2 sem o cadastro do produto 999, fora dos totais do cupom"),
                  QStringLiteral("PCE: Informe o CST ICMS do CF-e 1004(ID 33) item 3"),
              }));
    EXPECT_EQ(DoCupom(linhas, "CFe30"),
              (QStringList{
                  Registro("CPE", 25,
                           {{1, "0001"},  {2, "20250310"}, {3, "CFe30"}, {4, "900001"}, {5, "1001"},   {6, "0"},
                            {7, "2"},     {8, "42.00"},    {9, "0.00"},  {10, "0.00"},  {11, "6.84"},  {12, "0.00"},
                            {13, "8.00"}, {14, "0.00"},    {15, "0.00"}, {16, "0.00"},  {17, "0.00"},  {18, "0.00"},
                            {19, "0.00"}, {20, "0.00"},    {21, "0.00"}, {22, "N"},     {23, "Obsfim"}}),
                  Registro("PCE", 29,
                           {{1, "201"},
                            {2, "1.00"},
                            {3, "UN"},
                            {4, "5102"},
                            {5, "30.00"},
                            {6, "0.00"},
                            {7, "0.00"},
                            {8, "0.00"},
                            {11, "0"},
                            {12, "00"},
                            {13, "30.00"},
                            {14, "18.00"},
                            {15, "01"},
                            {16, "30.00"},
                            {17, "1"},
                            {22, "01"},
                            {23, "30.00"},
                            {24, "1"}}),
                  Registro("PCE", 29,
                           {{1, "202"},
                            {2, "1.00"},
                            {3, "KG"},
                            {4, "5102"},
                            {5, "12.00"},
                            {6, "0.00"},
                            {7, "0.00"},
                            {8, "0.00"},
                            {11, "0"},
                            {12, "00"},
                            {13, "12.00"},
                            {14, "12.00"},
                            {15, "01"},
                            {16, "12.00"},
                            {17, "1"},
                            {22, "01"},
                            {23, "12.00"},
                            {24, "1"}}),
                  // One group per CFOP in the normal regime, with the first item's rate.
                  QStringLiteral("CFI|42.00|SP|5102|42.00|18.00|6.84|0.00|0.00|N|N|N|0|0||||"),
                  // The change joins the card payment, the first one larger than it.
                  QStringLiteral("FPC|03|38.00|02"),
                  QStringLiteral("FPC|01|12.00|"),
              }));
    // Cancelled and voided coupons: state 2, no customer or total, no other line.
    for (const char *chave : {"CFe31", "CFe32"}) {
        SCOPED_TRACE(chave);
        const QStringList cupom = DoCupom(linhas, chave);
        ASSERT_EQ(cupom.size(), 1);
        EXPECT_EQ(cupom.first().section(QLatin1Char('|'), 6, 13), QStringLiteral("2|||0.00|0.00|0.00|0.00|0.00"));
    }
    // The coupon with errors is still written, with the items before the failing one; the item
    // whose product is gone is in no line or total.
    EXPECT_EQ(
        DoCupom(linhas, "CFe33"),
        (QStringList{
            Registro("CPE", 25, {{1, "0001"},  {2, "20250313"}, {3, "CFe33"}, {5, "1004"},  {6, "0"},     {7, "0"},
                                 {8, "10.00"}, {9, "0.00"},     {10, "0.00"}, {11, "0.00"}, {12, "0.00"}, {13, "0.00"},
                                 {14, "0.00"}, {15, "0.00"},    {16, "0.00"}, {17, "0.00"}, {18, "0.00"}, {19, "0.00"},
                                 {20, "0.00"}, {21, "0.00"},    {22, "N"}}),
            Registro("PCE", 29,
                     {{1, "203"},
                      {2, "1.00"},
                      {3, "UN"},
                      {4, "5405"},
                      {5, "10.00"},
                      {6, "0.00"},
                      {7, "0.00"},
                      {8, "0.00"},
                      {11, "0"},
                      {12, "60"},
                      {15, "04"},
                      {16, "10.00"},
                      {17, "1"},
                      {21, "404"},
                      {22, "04"},
                      {23, "10.00"},
                      {24, "1"},
                      {28, "403"}}),
            QStringLiteral("CFI|10.00|SP|5405||||0.00|10.00|N|N|N|0|60||||"),
            QStringLiteral("FPC|01|10.00|"),
        }));
    // Only the month's coupons of states E, C and R, by date.
    EXPECT_EQ(DoTipo(linhas, "CPE").size(), 5);
    EXPECT_EQ(DoTipo(DoCupom(linhas, "CFe34"), "CFI"),
              QStringList{QStringLiteral("CFI|20.00|SP|5102||||0.00|20.00|N|N|N|0|40||||")});

    // Per coupon, the items' gross values add up to plain SQL over the items with a product, and
    // the payments to the net total plus the change written.
    QSqlQuery q(conexao->Db());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    for (const char *chave : {"CFe30", "CFe33", "CFe34"}) {
        SCOPED_TRACE(chave);
        const QStringList cupom = DoCupom(linhas, chave);
        Currency bruto, pago;
        for (const QString &l : cupom) {
            if (l.startsWith(QLatin1String("PCE|"))) {
                bruto += Currency::fromSql(l.section(QLatin1Char('|'), 5, 5));
            } else if (l.startsWith(QLatin1String("FPC|"))) {
                pago += Currency::fromSql(l.section(QLatin1Char('|'), 2, 2));
            }
        }
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(i.subTotal), SUM(i.subTotal - i.valDesconto + i.valAcrecimo + "
                                          "i.valOutrasDespesas) FROM itens i JOIN produtos p USING (idProduto) "
                                          "JOIN movimentacao m USING (idMovimentacao) WHERE m.chaveNFe = '") +
                           QLatin1String(chave) + QStringLiteral("' AND i.cstICMS <> ''")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(bruto, Currency::fromSql(q.value(0).toString()));
        EXPECT_EQ(pago, Currency::fromSql(q.value(1).toString()) +
                            Currency::fromSql(cupom.first().section(QLatin1Char('|'), 13, 13)));
    }
}

// The Simples Nacional (CRT 1, and CRT 2 over its sub-limit, for the federal taxes) groups by CFOP,
// PIS and COFINS substitution and rate, with its own fields 9 to 11, 16 and 17. The ICMS code goes
// where its form belongs: CRT 2 stores origin and CST (CFI 12 and 13, PCE 11 and 12), CRT 1 the
// CSOSN (CFI 14 and 15, PCE 9 and 10).
TEST_F(uRegCPE, GruposNoSimples)
{
    struct Caso
    {
        int crt;
        const char *icms30; // CFI 12 to 15 of the 5102 groups of 30
        const char *icms34;
        const char *icms33;
        QString pce30;
    };
    const Caso casos[] = {
        {1, "||0|0", "||0|40", "||0|60",
         Registro("PCE", 29,
                  {{1, "201"},
                   {2, "1.00"},
                   {3, "UN"},
                   {4, "5102"},
                   {5, "30.00"},
                   {6, "0.00"},
                   {7, "0.00"},
                   {8, "0.00"},
                   {9, "0"},
                   {10, "0"},
                   {13, "30.00"},
                   {14, "18.00"}})},
        {2, "0|0||", "0|40||", "0|60||",
         Registro("PCE", 29,
                  {{1, "201"},
                   {2, "1.00"},
                   {3, "UN"},
                   {4, "5102"},
                   {5, "30.00"},
                   {6, "0.00"},
                   {7, "0.00"},
                   {8, "0.00"},
                   {11, "0"},
                   {12, "00"},
                   {13, "30.00"},
                   {14, "18.00"}})},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        const QStringList linhas = Gerar(c.crt);
        const QString i30 = QLatin1String(c.icms30);
        const QString i34 = QLatin1String(c.icms34);
        // By CFOP and rate: the two items of 5102 at 18 and 12 are two groups.
        EXPECT_EQ(
            DoTipo(DoCupom(linhas, "CFe30"), "CFI"),
            (QStringList{
                QStringLiteral("CFI|30.00|SP|5102|30.00|18.00|5.40|0.00|0.00|N|N|N|") + i30 + QStringLiteral("|N|N"),
                QStringLiteral("CFI|12.00|SP|5102|12.00|12.00|1.44|0.00|0.00|N|N|N|") + i30 + QStringLiteral("|N|N")}));
        // PIS and COFINS CST 6 never find the group they opened.
        EXPECT_EQ(
            DoTipo(DoCupom(linhas, "CFe34"), "CFI"),
            (QStringList{QStringLiteral("CFI|10.00|SP|5102||||0.00|10.00|N|N|N|") + i34 + QStringLiteral("|N|N"),
                         QStringLiteral("CFI|10.00|SP|5102||||0.00|10.00|N|N|N|") + i34 + QStringLiteral("|N|N")}));
        // 5405 sets the ICMS substitution flag; CST 04 the single-phase ones.
        EXPECT_EQ(DoTipo(DoCupom(linhas, "CFe33"), "CFI"),
                  QStringList{QStringLiteral("CFI|10.00|SP|5405||||0.00|10.00|S|S|S|") + QLatin1String(c.icms33) +
                              QStringLiteral("|S|S")});
        EXPECT_EQ(DoTipo(DoCupom(linhas, "CFe30"), "PCE").first(), c.pce30);
    }
}

TEST_F(uRegCPE, Pagamentos)
{
    struct Conta
    {
        const char *tipoPg;
        const char *valor;
        const char *bandeira;
    };
    struct Caso
    {
        const char *nome;
        const char *troco;
        QList<Conta> contas;
        QStringList fpc;
        const char *trocoEscrito;
    };
    const Caso casos[] = {
        {"um recebimento em dinheiro com troco", "8", {{"01", "42", "NULL"}}, {"FPC|01|50.00|"}, "8.00"},
        {"cartao e dinheiro",
         "8",
         {{"03", "30", "2"}, {"01", "12", "NULL"}},
         {"FPC|03|38.00|02", "FPC|01|12.00|"},
         "8.00"},
        {"troco que nenhum pagamento absorve", "8", {{"01", "5", "NULL"}}, {"FPC|01|42.00|"}, "0.00"},
        {"sem recebimentos", "8", {}, {"FPC|01|42.00|"}, "0.00"},
        {"recebimentos alem do total",
         "0",
         {{"01", "30", "NULL"}, {"01", "30", "NULL"}, {"01", "30", "NULL"}},
         {"FPC|01|30.00|", "FPC|01|12.00|"},
         "0.00"},
        {"bandeira 6", "0", {{"03", "42", "6"}}, {"FPC|03|42.00|99"}, "0.00"},
        {"bandeira vazia", "0", {{"04", "42", "NULL"}}, {"FPC|04|42.00|00"}, "0.00"},
        // The change is stored with three decimals: the written payments still add up to the
        // written net total plus the written change.
        {"troco com tres casas",
         "8.005",
         {{"03", "30", "2"}, {"01", "12", "NULL"}},
         {"FPC|03|38.01|02", "FPC|01|12.00|"},
         "8.01"},
        {"tipo de pagamento inexistente", "0", {{"77", "42", "NULL"}}, {"FPC|00|42.00|"}, "0.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM contas WHERE idOrigem = 30"));
        Exec(QStringLiteral("UPDATE movimentacao SET troco = ") + QLatin1String(c.troco) +
             QStringLiteral(" WHERE idMovimentacao = 30"));
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        int id = 10;
        for (const Conta &k : c.contas) {
            Exec(QStringLiteral("INSERT INTO contas (idConta, tipo, tpOrigem, idOrigem, idCaixa, codTipoPg, valor, "
                                "CodigoBandeira) VALUES (%1, 'C', 'MOV', 30, 1, '%2', %3, %4)")
                     .arg(id++)
                     .arg(QLatin1String(k.tipoPg), QLatin1String(k.valor), QLatin1String(k.bandeira)));
        }
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        const QStringList cupom = DoCupom(Gerar(3), "CFe30");
        EXPECT_EQ(DoTipo(cupom, "FPC"), c.fpc);
        EXPECT_EQ(cupom.first().section(QLatin1Char('|'), 13, 13), QLatin1String(c.trocoEscrito));
        EXPECT_FALSE(cpe->GetStrErros()->join(QLatin1Char('\n')).contains(QLatin1String("FPC")));
    }
}

TEST_F(uRegCPE, CSTsDoProdutoComOrigemZero)
{
    SetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"), QStringLiteral("0"), false, *conexao);
    const QStringList linhas = Gerar(3);
    // The product's codes as they are now: 203 is 060 with PIS and COFINS 04 on every coupon.
    const QStringList itens = DoTipo(DoCupom(linhas, "CFe33"), "PCE");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens.at(1).section(QLatin1Char('|'), 12, 15), QStringLiteral("00|7.00|18.00|01"));
    EXPECT_EQ(cpe->GetStrErros()->size(), 2);
}

TEST_F(uRegCPE, CodigoEmBrancoInterrompeOsItensDoCupom)
{
    const std::pair<const char *, const char *> casos[] = {
        {"cstICMS", "PCE: Informe o CST ICMS do CF-e 1001(ID 30) item 1"},
        {"cstPIS", "PCE: Informe o CST PIS do CF-e 1001(ID 30) item 1"},
        {"cstCOFINS", "PCE: Informe o CST COFINS do CF-e 1001(ID 30) item 1"},
    };
    for (const auto &[coluna, linha] : casos) {
        SCOPED_TRACE(coluna);
        Exec(QStringLiteral(
            "UPDATE itens SET cstICMS = '000', cstPIS = '01', cstCOFINS = '01' WHERE idMovimentacao = 30"));
        Exec(QStringLiteral("UPDATE itens SET %1 = '' WHERE idMovimentacao = 30 AND idItem = 1")
                 .arg(QLatin1String(coluna)));
        const QStringList cupom = DoCupom(Gerar(3), "CFe30");
        EXPECT_TRUE(cpe->GetStrErros()->contains(QString::fromUtf8(linha)));
        // No item comes before the first one, so the coupon has no items; its groups and payments
        // are still built: the card takes the change and is balanced down to nothing plus the change.
        EXPECT_EQ(DoTipo(cupom, "PCE"), QStringList());
        EXPECT_EQ(DoTipo(cupom, "FPC"), QStringList{QStringLiteral("FPC|03|8.00|02")});
    }
}

TEST_F(uRegCPE, SegundaExecucaoNaoRepeteCupons)
{
    cpe = std::make_unique<TCPE>(*conexao);
    cpe->UFEmpresa = QStringLiteral("SP");
    cpe->DtInicio = QDate(2025, 3, 1);
    cpe->DtFim = QDate(2025, 3, 31);
    cpe->Gerar();
    const QStringList primeira(*cpe);
    const qsizetype erros = cpe->GetStrErros()->size();
    cpe->Gerar();
    // The lines are rebuilt from this run's coupons alone; the error lines of both runs are kept.
    EXPECT_EQ(QStringList(*cpe), primeira);
    EXPECT_EQ(cpe->Cupons().Count(), 5);
    EXPECT_EQ(cpe->GetStrErros()->size(), 2 * erros);
}

} // namespace

} // namespace Teste_uRegCPE
