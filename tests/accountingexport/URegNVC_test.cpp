// The consumer-invoice records against a seeded month: NFVC and NFC-e in force and cancelled, a
// document whose first item is worth nothing, a series with a space, the regimes (CRT 1, 2 and 3)
// and both sources of the CSTs.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/URegNVC.h"
#include "core/Currency.h"
#include "core/UConfiguracoes.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_URegNVC {

namespace {

using FortesTeste::DoTipo;
using FortesTeste::Registro;

const char *const URegNVC_Chave21 = "35250311222333000181650010000006001123456789";
const char *const URegNVC_Chave22 = "35250311222333000181650010000006011123456785";

class URegNVC : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.CRT = 3;
        Empresa.UF = QStringLiteral("SP");
        ExecTodos({
            "SET FOREIGN_KEY_CHECKS = 0",
            "INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (3, 'NF', '1', 'AIDF-0001')",
            "INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'RACOES', '00')",
            "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, origem, cstICMS, cstPIS, cstCOFINS, "
            "idNatReceitaPIS, idNatReceitaCOFINS) VALUES "
            "(201, 7, 'Racao', 'UN', '0', '000', '01', '01', NULL, NULL),"
            "(202, 7, 'Areia', 'kg', '0', '060', '04', '04', 403, 404),"
            "(203, 7, 'Coleira', 'UN', '0', '000', '06', '06', 405, 406)",
            // Exits: an NFVC of series "1 A" without state, an NFC-e (lower-case kind, note type NFe),
            // a cancelled NFC-e, an NFVC whose first item is worth nothing, a goods NF-e (not here).
            // Entry: an NFVC.
            "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, docProprio, especie, serie, numNF, "
            "dtEmissao, dtMovimentacao, uf, totalBruto, valFrete, valSeguro, valOutrasDespesas, valDesconto, "
            "totalLiquido, chaveNFe, idAidf, infAdFisco, infCpl) VALUES "
            "(20, 'NVC', 'E', 'S', 'S', 'NFVC', '1 A', 500, '2025-03-10', '2025-03-10', '', 150, 0, 0, 0, 10, 140, "
            " NULL, 3, 'Fisco', 'Obs\\r\\nlivre'),"
            "(21, 'NFe', 'E', 'S', 'S', 'nfce', '1', 600, '2025-03-11', '2025-03-11', 'RJ', 30, 0, 0, 0, 0, 30, "
            " '35250311222333000181650010000006001123456789', NULL, NULL, NULL),"
            "(22, 'NFe', 'C', 'S', 'S', 'NFCe', '1', 601, '2025-03-12', '2025-03-12', 'RJ', 30, 0, 0, 2, 0, 32, "
            " '35250311222333000181650010000006011123456785', NULL, NULL, NULL),"
            "(23, 'NVC', 'E', 'S', 'S', 'NFVC', '2', 501, '2025-03-13', '2025-03-13', NULL, 50, 0, 0, 0, 10, 40, "
            " NULL, 3, NULL, NULL),"
            "(24, 'NFe', 'E', 'S', 'S', 'NFe', '1', 900, '2025-03-13', '2025-03-13', 'SP', 10, 0, 0, 0, 0, 10, "
            " NULL, NULL, NULL, NULL),"
            "(25, 'NVC', 'E', 'E', 'N', 'NFVC', '1', 77, '2025-03-05', '2025-03-06', 'SP', 30, 0, 0, 0, 0, 30, "
            " NULL, NULL, NULL, NULL)",
            "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, valFrete, valSeguro, "
            "valOutrasDespesas, valDesconto, valAcrecimo, bcICMS, pICMS, vICMS, orig, cstICMS, cstPIS, cstCOFINS, "
            "bcPIS, bcCOFINS) VALUES "
            "(20, 2, 202, '5405', 1, 50, 0, 0, 0, 0, 0, 0, 0, 0, '0', '500', '04', '04', 50, 50),"
            "(20, 1, 201, '5102', 2, 100, 0, 0, 0, 10, 0, 90, 18, 16.2, '0', '102', '49', '49', 90, 90),"
            "(21, 1, 203, '5102', 1, 30, 0, 0, 0, 0, 0, 30, 18, 5.4, '2', '102', '01', '01', 30, 30),"
            "(22, 1, 201, '5102', 1, 30, 0, 0, 0, 0, 0, 30, 18, 5.4, '0', '102', '49', '49', 30, 30),"
            "(23, 1, 201, '5102', 1, 10, 0, 0, 0, 10, 0, 0, 0, 0, '0', '102', '49', '49', 0, 0),"
            "(23, 2, 202, '5405', 1, 40, 0, 0, 0, 0, 0, 0, 0, 0, '0', '500', '04', '04', 40, 40),"
            "(24, 1, 201, '5102', 1, 10, 0, 0, 0, 0, 0, 10, 18, 1.8, '0', '102', '49', '49', 10, 10),"
            "(25, 1, 201, '1102', 1, 30, 0, 0, 0, 0, 0, 30, 18, 5.4, '0', '000', '50', '50', 30, 30)",
            "INSERT INTO contas (tpOrigem, idOrigem, idCaixa, codTipoPg) VALUES ('MOV', 21, 1, '01')",
            "SET FOREIGN_KEY_CHECKS = 1",
        });
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        FortesTeste::Fixture::TearDown();
    }
    void OrigemCSTs(const char *valor)
    {
        SetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"), QString::fromLatin1(valor), false, *conexao);
    }
    QStringList Gerar(const char *modo)
    {
        nvc = std::make_unique<TNVC>(*conexao);
        nvc->DtInicio = QDate(2025, 3, 1);
        nvc->DtFim = QDate(2025, 3, 31);
        nvc->Estabelecimento = QStringLiteral("0001");
        nvc->ModoMovimentacao = QString::fromLatin1(modo);
        nvc->Gerar();
        return QStringList(*nvc);
    }
    std::unique_ptr<TNVC> nvc;
};

// A group of the CRT 3 layout as CRT 2 writes it: with the Simples Nacional's fields 9 (ST CFOP),
// 16 and 17 (single-phase COFINS and PIS), here all three alike.
QString Ivc(int crt, const char *simples, const QString &linha)
{
    if (crt == 3) {
        return linha;
    }
    QStringList f = linha.split(QLatin1Char('|'));
    f[9] = f[16] = f[17] = QLatin1String(simples);
    return f.join(QLatin1Char('|'));
}

const QString NVC20 = Registro("NVC", 44, {{1, "0001"},    {2, "AIDF0001"},  {3, "1"},
                                           {4, "A"},       {5, "500"},       {9, "20250310"},
                                           {10, "0"},      {11, "20250310"}, {12, "150.00"},
                                           {13, "10.00"},  {14, "2"},        {15, "V"},
                                           {18, "140.00"}, {19, "140.00"},   {20, "0.00"},
                                           {21, "0.00"},   {22, "0.00"},     {23, "0.00"},
                                           {24, "0.00"},   {25, "0.00"},     {26, "Fisco Obslivre"},
                                           {28, "NFVC"},   {29, "0.00"},     {30, "0.00"},
                                           {31, "0.00"},   {32, "140.00"},   {36, "1"}});
const QString NVC21 = Registro(
    "NVC", 44, {{1, "0001"},   {3, "1"},     {5, "600"},   {9, "20250311"}, {10, "0"},     {11, "20250311"},
                {12, "30.00"}, {13, "0.00"}, {14, "1"},    {15, "P"},       {18, "30.00"}, {19, "30.00"},
                {20, "0.00"},  {21, "0.00"}, {22, "0.00"}, {23, "0.00"},    {24, "0.00"},  {25, "0.00"},
                {28, "NFCE"},  {29, "0.00"}, {30, "0.00"}, {31, "0.00"},    {32, "30.00"}, {33, URegNVC_Chave21},
                {36, "1"}});
const QString NVC22 = Registro("NVC", 44,
                               {{1, "0001"},
                                {3, "1"},
                                {5, "601"},
                                {9, "20250312"},
                                {10, "1"},
                                {28, "NFCE"},
                                {31, "2.00"},
                                {33, URegNVC_Chave22},
                                {36, "1"}});
const QString NVC23 =
    Registro("NVC", 44, {{1, "0001"},  {2, "AIDF0001"},  {3, "2"},      {5, "501"},    {9, "20250313"},
                         {10, "0"},    {11, "20250313"}, {12, "50.00"}, {13, "10.00"}, {14, "2"},
                         {15, "V"},    {18, "40.00"},    {19, "40.00"}, {20, "0.00"},  {21, "0.00"},
                         {22, "0.00"}, {23, "0.00"},     {24, "0.00"},  {25, "0.00"},  {28, "NFVC"},
                         {29, "0.00"}, {30, "0.00"},     {31, "0.00"},  {32, "40.00"}, {36, "1"}});

// CRT 3 and CRT 2 (Simples Nacional over its sub-limit) both store origin and CST: the items'
// fields 3 and 4 and the groups' 12 and 13 carry it, the CSOSN's fields stay empty. CRT 2 is still
// the Simples Nacional for the federal taxes, so its groups also carry the Simples Nacional's
// fields 9, 16 and 17 (ST CFOP, single-phase COFINS and PIS).
TEST_F(URegNVC, SaidasComCSTsDoProdutoPorRegime)
{
    for (const int crt : {3, 2}) {
        SCOPED_TRACE(crt);
        Empresa.CRT = crt;
        OrigemCSTs("0");
        const QStringList linhas = Gerar("S");
        EXPECT_EQ(*nvc->GetStrErros(), QStringList());
        EXPECT_EQ(DoTipo(linhas, "NVC"), (QStringList{NVC20, NVC21, NVC22, NVC23}));
        EXPECT_EQ(DoTipo(linhas, "PNC"),
                  (QStringList{
                      // 20: a taxed item (CST 000: fields 3 and 4 only on entries), a substituted one (060).
                      Registro("PNC", 31,
                               {{1, "201"},
                                {2, "5102"},
                                {5, "UN"},
                                {6, "2.00"},
                                {7, "90.00"},
                                {8, "1"},
                                {9, "90.00"},
                                {10, "18.00"},
                                {11, "90.00"},
                                {12, "90.00"},
                                {13, "01"},
                                {14, "01"},
                                {17, "1"},
                                {21, "1"},
                                {25, "100.00"},
                                {26, "10.00"},
                                {27, "0.00"},
                                {28, "0.00"},
                                {31, "0.00"}}),
                      Registro("PNC", 31,
                               {{1, "202"},    {2, "5405"},  {3, "0"},     {4, "60"},    {5, "kg"},     {6, "1.00"},
                                {7, "50.00"},  {8, "3"},     {9, "0.00"},  {10, "0.00"}, {11, "50.00"}, {12, "50.00"},
                                {13, "04"},    {14, "04"},   {15, "404"},  {16, "403"},  {17, "1"},     {21, "1"},
                                {25, "50.00"}, {26, "0.00"}, {27, "0.00"}, {28, "0.00"}, {31, "0.00"}}),
                      // 21: CST 06 gives the revenue natures.
                      Registro("PNC", 31,
                               {{1, "203"},   {2, "5102"},   {5, "UN"},     {6, "1.00"},   {7, "30.00"},  {8, "1"},
                                {9, "30.00"}, {10, "18.00"}, {11, "30.00"}, {12, "30.00"}, {13, "06"},    {14, "06"},
                                {15, "406"},  {16, "405"},   {17, "1"},     {21, "1"},     {25, "30.00"}, {26, "0.00"},
                                {27, "0.00"}, {28, "0.00"},  {31, "0.00"}}),
                      // 23: the first item is worth nothing, so fields 3, 4 and 9 to 17 of every item are empty.
                      Registro("PNC", 31,
                               {{1, "201"},
                                {2, "5102"},
                                {5, "UN"},
                                {6, "1.00"},
                                {7, "0.00"},
                                {8, "1"},
                                {25, "10.00"},
                                {26, "10.00"},
                                {27, "0.00"},
                                {28, "0.00"},
                                {31, "0.00"}}),
                      Registro("PNC", 31,
                               {{1, "202"},
                                {2, "5405"},
                                {5, "kg"},
                                {6, "1.00"},
                                {7, "40.00"},
                                {8, "3"},
                                {25, "40.00"},
                                {26, "0.00"},
                                {27, "0.00"},
                                {28, "0.00"},
                                {31, "0.00"}}),
                  }));
        EXPECT_EQ(DoTipo(linhas, "IVC"), (QStringList{
                                             // The documents without a state take the company's.
                                             Ivc(crt, "N",
                                                 Registro("IVC", 17,
                                                          {{1, "SP"},
                                                           {2, "5102"},
                                                           {3, "90.00"},
                                                           {4, "90.00"},
                                                           {5, "18.00"},
                                                           {6, "16.20"},
                                                           {7, "00"},
                                                           {8, "0.00"},
                                                           {12, "0"},
                                                           {13, "0"}})),
                                             Ivc(crt, "S",
                                                 Registro("IVC", 17,
                                                          {{1, "SP"},
                                                           {2, "5405"},
                                                           {3, "50.00"},
                                                           {4, "0.00"},
                                                           {5, "0.00"},
                                                           {6, "0.00"},
                                                           {7, "00"},
                                                           {8, "50.00"},
                                                           {12, "0"},
                                                           {13, "60"}})),
                                             Ivc(crt, "N",
                                                 Registro("IVC", 17,
                                                          {{1, "RJ"},
                                                           {2, "5102"},
                                                           {3, "30.00"},
                                                           {4, "30.00"},
                                                           {5, "18.00"},
                                                           {6, "5.40"},
                                                           {7, "00"},
                                                           {8, "0.00"},
                                                           {12, "0"},
                                                           {13, "0"}})),
                                             Ivc(crt, "N",
                                                 Registro("IVC", 17,
                                                          {{1, "SP"},
                                                           {2, "5102"},
                                                           {3, "0.00"},
                                                           {4, "0.00"},
                                                           {5, "0.00"},
                                                           {6, "0.00"},
                                                           {7, "00"},
                                                           {8, "0.00"},
                                                           {12, "0"},
                                                           {13, "0"}})),
                                             Ivc(crt, "S",
                                                 Registro("IVC", 17,
                                                          {{1, "SP"},
                                                           {2, "5405"},
                                                           {3, "40.00"},
                                                           {4, "0.00"},
                                                           {5, "0.00"},
                                                           {6, "0.00"},
                                                           {7, "00"},
                                                           {8, "40.00"},
                                                           {12, "0"},
                                                           {13, "60"}})),
                                         }));
        // Each document in force is followed by its items, then its groups; the cancelled one by nothing.
        ASSERT_EQ(linhas.size(), 14);
        EXPECT_EQ(linhas.at(0), NVC20);
        EXPECT_TRUE(linhas.at(1).startsWith(QLatin1String("PNC|201|")));
        EXPECT_TRUE(linhas.at(3).startsWith(QLatin1String("IVC|")));
        EXPECT_EQ(linhas.at(5), NVC21);
        EXPECT_EQ(linhas.at(8), NVC22);
        EXPECT_EQ(linhas.at(9), NVC23);

        // The items' net values and the groups' operation values add up per document to plain SQL sums.
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const std::pair<const char *, QString> documentos[] = {{"20", NVC20}, {"21", NVC21}, {"23", NVC23}};
        for (const auto &[id, nvcLinha] : documentos) {
            SCOPED_TRACE(id);
            const QStringList doc = linhas.mid(linhas.indexOf(nvcLinha) + 1);
            Currency itens, grupos;
            for (const QString &l : doc) {
                if (l.startsWith(QLatin1String("NVC|"))) {
                    break;
                }
                if (l.startsWith(QLatin1String("PNC|"))) {
                    itens += Currency::fromSql(l.section(QLatin1Char('|'), 7, 7));
                } else {
                    grupos += Currency::fromSql(l.section(QLatin1Char('|'), 3, 3));
                }
            }
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(subTotal - valDesconto + valOutrasDespesas), "
                                              "SUM(subTotal + valAcrecimo - valDesconto) FROM itens WHERE "
                                              "idMovimentacao = ") +
                               QLatin1String(id)));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(itens, Currency::fromSql(q.value(0).toString()));
            EXPECT_EQ(grupos, Currency::fromSql(q.value(1).toString()));
        }
    }
}

TEST_F(URegNVC, SimplesComCSTsDoMovimento)
{
    Empresa.CRT = 1;
    OrigemCSTs("1");
    const QStringList linhas = Gerar("S");
    EXPECT_EQ(*nvc->GetStrErros(), QStringList());
    const QStringList itens = DoTipo(linhas, "PNC");
    ASSERT_EQ(itens.size(), 5);
    // The movement's CSTs: 102 (CST-B 02) and 500 (CST-B 00), with origin and CST number at the end.
    EXPECT_EQ(itens.at(0), Registro("PNC", 31,
                                    {{1, "201"},
                                     {2, "5102"},
                                     {5, "UN"},
                                     {6, "2.00"},
                                     {7, "90.00"},
                                     {8, "3"},
                                     {9, "90.00"},
                                     {10, "18.00"},
                                     {13, "49"},
                                     {14, "49"},
                                     {17, "1"},
                                     {21, "1"},
                                     {25, "100.00"},
                                     {26, "10.00"},
                                     {27, "0.00"},
                                     {28, "0.00"},
                                     {29, "0"},
                                     {30, "102"},
                                     {31, "0.00"}}));
    EXPECT_EQ(itens.at(2), Registro("PNC", 31, {{1, "203"},   {2, "5102"},  {5, "UN"},     {6, "1.00"},   {7, "30.00"},
                                                {8, "3"},     {9, "30.00"}, {10, "18.00"}, {11, "30.00"}, {12, "30.00"},
                                                {13, "01"},   {14, "01"},   {17, "1"},     {21, "1"},     {25, "30.00"},
                                                {26, "0.00"}, {27, "0.00"}, {28, "0.00"},  {29, "2"},     {30, "102"},
                                                {31, "0.00"}}));
    EXPECT_EQ(DoTipo(linhas, "IVC").mid(0, 2), (QStringList{
                                                   Registro("IVC", 17,
                                                            {{1, "SP"},
                                                             {2, "5102"},
                                                             {3, "90.00"},
                                                             {4, "90.00"},
                                                             {5, "18.00"},
                                                             {6, "16.20"},
                                                             {7, "00"},
                                                             {8, "0.00"},
                                                             {9, "N"},
                                                             {14, "0"},
                                                             {15, "102"},
                                                             {16, "N"},
                                                             {17, "N"}}),
                                                   Registro("IVC", 17,
                                                            {{1, "SP"},
                                                             {2, "5405"},
                                                             {3, "50.00"},
                                                             {4, "0.00"},
                                                             {5, "0.00"},
                                                             {6, "0.00"},
                                                             {7, "00"},
                                                             {8, "50.00"},
                                                             {9, "S"},
                                                             {14, "0"},
                                                             {15, "500"},
                                                             {16, "S"},
                                                             {17, "S"}}),
                                               }));
}

TEST_F(URegNVC, EntradasEmVigorLevamZeroENoventa)
{
    OrigemCSTs("0");
    const QStringList linhas = Gerar("E");
    ASSERT_EQ(DoTipo(linhas, "NVC").size(), 1);
    EXPECT_EQ(DoTipo(linhas, "PNC"),
              (QStringList{Registro("PNC", 31, {{1, "201"},    {2, "1102"},   {3, "0"},     {4, "90"},    {5, "UN"},
                                                {6, "1.00"},   {7, "30.00"},  {8, "1"},     {9, "30.00"}, {10, "18.00"},
                                                {11, "30.00"}, {12, "30.00"}, {13, "01"},   {14, "01"},   {17, "1"},
                                                {21, "1"},     {25, "30.00"}, {26, "0.00"}, {27, "0.00"}, {28, "0.00"},
                                                {31, "0.00"}})}));
}

TEST_F(URegNVC, CSTEmBrancoEncerraOsItensDoDocumento)
{
    OrigemCSTs("1");
    Exec(QStringLiteral("UPDATE itens SET cstPIS = '' WHERE idMovimentacao = 20 AND idItem = 1"));
    const QStringList linhas = Gerar("S");
    const QStringList erros = *nvc->GetStrErros();
    ASSERT_GE(erros.size(), 2);
    EXPECT_EQ(erros.at(0), QStringLiteral("PNC S20 1 CST do PIS em branco"));
    EXPECT_TRUE(erros.at(1).startsWith(QLatin1String("PNC: ")));
    // The document's other item is not written; the next documents are.
    EXPECT_EQ(DoTipo(linhas, "NVC").size(), 4);
    EXPECT_EQ(DoTipo(linhas, "PNC").size(), 3);
}

TEST_F(URegNVC, NFVCCanceladaSemSerieNemNumero)
{
    ExecTodos({
        "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, docProprio, especie, serie, numNF, "
        "dtEmissao, dtMovimentacao, uf, totalBruto, valOutrasDespesas, valDesconto, totalLiquido) VALUES "
        "(26, 'NVC', 'C', 'S', 'S', 'NFVC', '', NULL, '2025-03-20', '2025-03-20', 'SP', 20, 1, 0, 21)",
        "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, cstICMS, cstPIS, cstCOFINS) "
        "VALUES (26, 1, 201, '5102', 1, 20, '000', '01', '01')",
    });
    const QStringList linhas = Gerar("S");
    EXPECT_EQ(*nvc->GetStrErros(), (QStringList{QStringLiteral("NVC S26 Campo serie em branco"),
                                                QStringLiteral("NVC S26 Campo número em branco")}));
    // Written last, with its other expenses only, and without items or groups.
    EXPECT_EQ(linhas.last(),
              Registro("NVC", 44, {{1, "0001"}, {9, "20250320"}, {10, "1"}, {28, "NFVC"}, {31, "1.00"}, {36, "1"}}));
}

TEST_F(URegNVC, OrigemEmBrancoNosItensENosGrupos)
{
    OrigemCSTs("0");
    Exec(QStringLiteral("UPDATE produtos SET origem = '' WHERE idProduto = 203"));
    Gerar("S");
    const QStringList erros = *nvc->GetStrErros();
    ASSERT_EQ(erros.size(), 4);
    EXPECT_EQ(erros.at(0), QStringLiteral("PNC S21 1 origem do CST ICMS em branco"));
    EXPECT_TRUE(erros.at(1).startsWith(QLatin1String("PNC: ")));
    EXPECT_EQ(erros.at(2), QStringLiteral("IVC: Informe a origem do CST"));
    EXPECT_TRUE(erros.at(3).startsWith(QLatin1String("IVC: ")));
}

} // namespace

} // namespace Teste_URegNVC
