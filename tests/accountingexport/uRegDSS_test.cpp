// The service records of both modes against a seeded month: taken ones as in force whatever
// their state, rendered ones with their cancelled branch, persons and products that are gone.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/uRegDSS.h"
#include "accountingexport/uRegESI.h"
#include "core/Currency.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uRegDSS {

namespace {

using FortesTeste::DoTipo;
using FortesTeste::Registro;

class uRegDSS : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.TributacaoIss = 3;
        ExecTodos({
            "SET FOREIGN_KEY_CHECKS = 0",
            "INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'Sao Paulo')",
            "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, codCidade) VALUES (2, 'J', 'Pet Comercio Ltda', "
            " '3550308')",
            "INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'SERVICOS', '09')",
            "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, idNatReceitaPIS, idNatReceitaCOFINS) VALUES "
            "(301, 7, 'Consulta veterinaria com exame clinico comple', 'UN', NULL, NULL),"
            "(302, 7, 'Tosa', 'UN', 403, 404)",
            // Taken: one cancelled (with an item whose product is gone), one of a person that is gone and
            // without a service date. Rendered: in force, cancelled, of a person that is gone and with a
            // lower-case s, one in April.
            "INSERT INTO servicos (idServico, idPessoa, modoServ, dtEmissao, dtPrestacao, especie, serie, chaveNFe, "
            "fContinuo, numero, cancelado, vTotal, codServio, vRecTribCofins, vRecTribPis, vRecTribCsl, "
            "vRecTribIrpj, vCofinsRetFonte, vPisRetFonte, vCslRetFonte, vIrpjRetFonte, vInssRetFonte, "
            "vIrrfRetFonte, AMIDF, obs, vSus) VALUES "
            "(1, 2, 'E', '2025-03-01', '2025-02-28', 'NS', 'A', NULL, 'N', '10', 'S', 150, '01', 0, 0, 0, 0, 4.5, "
            " 1, 0, 0, 0, 0, NULL, 'Banho', 0),"
            "(2, 99, 'E', '2025-03-31', NULL, 'NS', 'A', NULL, 'N', '11', 'N', 20, NULL, 0, 0, 0, 0, 0, 0, 0, 0, "
            " 0, 0, NULL, NULL, 0),"
            "(3, 2, 'S', '2025-03-10', '2025-03-10', 'NS', 'U', 'KEY3', 'N', '20', 'N', 200, NULL, 200, 200, 0, "
            " 0, 0, 0, 0, 0, 0, 3, '032025', NULL, 1.5),"
            "(4, 2, 'S', '2025-03-15', '2025-03-15', 'NS', 'U', 'KEY4', 'N', '21', 'S', 50, NULL, 50, 50, 0, 0, "
            " 0, 0, 0, 0, 0, 0, '032025', 'Desistencia', 0),"
            "(5, 99, 'S', '2025-03-16', '2025-03-16', 'NS', 'U', NULL, 'N', '22', 's', 10, NULL, 0, 0, 0, 0, 0, "
            " 0, 0, 0, 0, 0, NULL, NULL, 0),"
            "(6, 2, 'S', '2025-04-01', '2025-04-01', 'NS', 'U', NULL, 'N', '23', 'N', 10, NULL, 0, 0, 0, 0, 0, 0, "
            " 0, 0, 0, 0, NULL, NULL, 0)",
            "INSERT INTO servicos_itens (idServico, idItem, idProduto, vSubTotal, atividade, aliquotaISS, cstPIS, "
            "bcPIS, cstCOFINS, bcCOFINS) VALUES "
            "(1, 1, 301, 100, '0101', 5, '01', 100, '01', 100),"
            "(1, 2, 999, 50, '0101', 5, '06', 50, '06', 50),"
            "(2, 1, 301, 20, '0101', 5, '01', 20, '01', 20),"
            "(3, 2, 302, 80, '0102', 2, '06', 0, '06', 80),"
            "(3, 1, 301, 120, '0101', 2, '01', 120, '01', 120),"
            "(4, 1, 302, 50, '0102', 2, '06', 50, '06', 50),"
            "(5, 1, 302, 10, '0102', 2, '06', 10, '06', 10),"
            "(6, 1, 302, 10, '0102', 2, '06', 10, '06', 10)",
            "SET FOREIGN_KEY_CHECKS = 1",
        });
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        FortesTeste::Fixture::TearDown();
    }
    template <class W> QStringList Gerar(W &w)
    {
        w.DtInicio = QDate(2025, 3, 1);
        w.DtFim = QDate(2025, 3, 31);
        w.Estabelecimento = QStringLiteral("0001");
        w.Gerar();
        return QStringList(w);
    }
};

TEST_F(uRegDSS, ServicosTomadosComoEmVigor)
{
    TESI esi(*conexao);
    EXPECT_EQ(
        Gerar(esi),
        (QStringList{
            Registro("ESI", 23,
                     {{1, "0001"},
                      {2, "2"},
                      {3, "20250301"},
                      {4, "S"},
                      {5, "NS"},
                      {6, "N"},
                      {7, "10"},
                      {8, "150.00"},
                      {9, "20250228"},
                      {10, "01"},
                      {11, "4.50"},
                      {12, "1.00"},
                      {13, "0.00"},
                      {14, "0.00"},
                      {15, "0.00"},
                      {16, "NS"},
                      {17, "N"},
                      {18, "Banho"},
                      {20, "150.00"}}),
            Registro("IES", 12,
                     {{1, "100.00"}, {2, "N"}, {3, "3"}, {4, "100.00"}, {5, "5.00"}, {8, "01"}, {9, "100.00"}}),
            Registro("IES", 12, {{1, "50.00"}, {2, "N"}, {3, "3"}, {4, "50.00"}, {5, "5.00"}, {8, "06"}, {9, "50.00"}}),
            Registro("ESI", 23,
                     {{1, "0001"},
                      {2, "99"},
                      {3, "20250331"},
                      {4, "S"},
                      {5, "NS"},
                      {6, "N"},
                      {7, "11"},
                      {8, "20.00"},
                      {9, "18991230"},
                      {11, "0.00"},
                      {12, "0.00"},
                      {13, "0.00"},
                      {14, "0.00"},
                      {15, "0.00"},
                      {16, "NS"},
                      {17, "N"},
                      {20, "20.00"}}),
            Registro("IES", 12, {{1, "20.00"}, {2, "N"}, {3, "3"}, {4, "20.00"}, {5, "5.00"}, {8, "01"}, {9, "20.00"}}),
        }));
    // The zero date is written, and reported.
    EXPECT_EQ(*esi.GetStrErros(), QStringList{QStringLiteral("ESI 2 Campo data da prestação em branco")});
}

TEST_F(uRegDSS, ServicosPrestadosEmVigorECancelados)
{
    TDSS dss(*conexao);
    const QStringList linhas = Gerar(dss);
    const char *nome30 = "Consulta veterinaria com exame";
    EXPECT_EQ(linhas,
              (QStringList{
                  Registro("DSS", 35, {{1, "0001"},    {2, "20250310"}, {3, "NS"},     {4, "N"},         {5, "20"},
                                       {6, "20"},      {7, "N"},        {8, "200.00"}, {9, "2"},         {10, "N"},
                                       {12, "200.00"}, {13, "200.00"},  {14, "0.00"},  {15, "00"},       {16, "0.00"},
                                       {17, "00"},     {18, "00"},      {19, "00"},    {20, "0.00"},     {21, "0.00"},
                                       {22, "0.00"},   {23, "0.00"},    {24, "0.00"},  {25, "3.00"},     {26, "032025"},
                                       {27, "N"},      {28, "U"},       {30, "KEY3"},  {31, "20250310"}, {32, "1.50"}}),
                  Registro("ITS", 20,
                           {{1, "120.00"},
                            {2, "0101"},
                            {3, "120.00"},
                            {4, "2.00"},
                            {5, "3"},
                            {6, "SP"},
                            {7, "Sao Paulo"},
                            {8, nome30},
                            {9, "301"},
                            {11, "120.00"},
                            {13, "120.00"}}),
                  Registro("ITS", 20,
                           {{1, "80.00"},
                            {2, "0102"},
                            {3, "80.00"},
                            {4, "2.00"},
                            {5, "3"},
                            {6, "SP"},
                            {7, "Sao Paulo"},
                            {8, "Tosa"},
                            {9, "302"},
                            {10, "6"},
                            {11, "0.00"},
                            {12, "6"},
                            {13, "80.00"},
                            {15, "403"},
                            {16, "404"}}),
                  Registro("DSS", 35,
                           {{1, "0001"},
                            {2, "20250315"},
                            {3, "NS"},
                            {4, "N"},
                            {5, "21"},
                            {6, "21"},
                            {7, "S"},
                            {26, "032025"},
                            {29, "Desistencia"},
                            {30, "KEY4"},
                            {31, "20250315"},
                            {32, "0.00"}}),
                  Registro("ITS", 20,
                           {{1, "50.00"},
                            {2, "0102"},
                            {3, "50.00"},
                            {4, "2.00"},
                            {5, "3"},
                            {6, "SP"},
                            {7, "Sao Paulo"},
                            {8, "Tosa"},
                            {9, "302"},
                            {15, "403"},
                            {16, "404"}}),
                  // A lower-case s is not a cancellation; the person is gone, so no item.
                  Registro("DSS", 35,
                           {{1, "0001"},  {2, "20250316"}, {3, "NS"},        {4, "N"},     {5, "22"},    {6, "22"},
                            {7, "s"},     {8, "10.00"},    {9, "99"},        {10, "N"},    {12, "0.00"}, {13, "0.00"},
                            {14, "0.00"}, {15, "00"},      {16, "0.00"},     {17, "00"},   {18, "00"},   {19, "00"},
                            {20, "0.00"}, {21, "0.00"},    {22, "0.00"},     {23, "0.00"}, {24, "0.00"}, {25, "0.00"},
                            {27, "N"},    {28, "U"},       {31, "20250316"}, {32, "0.00"}}),
              }));
    EXPECT_EQ(*dss.GetStrErros(), QStringList());

    // The items' values per document add up to the same sums as plain SQL over the items whose
    // product and person exist.
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec("SELECT SUM(si.vSubTotal) FROM servicos_itens si JOIN servicos s USING (idServico) "
                       "JOIN produtos r ON r.idProduto = si.idProduto JOIN pessoas p ON p.idPessoa = s.idPessoa "
                       "WHERE s.modoServ = 'S' AND s.dtEmissao BETWEEN '2025-03-01' AND '2025-03-31'"));
    ASSERT_TRUE(q.next());
    Currency soma;
    for (const QString &l : DoTipo(linhas, "ITS")) {
        soma += Currency::fromSql(l.section(QLatin1Char('|'), 1, 1));
    }
    EXPECT_EQ(soma, Currency::fromSql(q.value(0).toString()));
}

TEST_F(uRegDSS, PeriodoSemServicosDoModo)
{
    Exec(QStringLiteral("DELETE FROM servicos_itens WHERE idServico IN (1, 2)"));
    Exec(QStringLiteral("DELETE FROM servicos WHERE modoServ = 'E'"));
    TESI esi(*conexao);
    EXPECT_EQ(Gerar(esi), QStringList());
    EXPECT_EQ(*esi.GetStrErros(), QStringList());
}

} // namespace

} // namespace Teste_uRegDSS
