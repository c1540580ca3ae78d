// The return note of a remittance on the private server: built from an exit to a customer of the
// company's state (CFOP 1xxx, the items taking the codes of that CFOP's one rule) and of another
// state (2xxx with its rule), and with a return CFOP without a rule (the items keep the
// remittance's CFOP and codes), stored by the movement writer; a second
// return refused with the first one's id and number; no return without the company as a person,
// for a nature without a return CFOP, or for a movement that is not an exit.
#include "RetornoTeste.h"

#include <gtest/gtest.h>

namespace Teste_UGerarMovimentacaoRetorno {

namespace {

class GerarRetornoTest : public GerarRetornoFixture
{
};

TEST_F(GerarRetornoTest, SameAndOtherStateGiveTheirReturnCfopAndTheRuleCodesWhenThereIsOne)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        qint64 id;
        const char *uf;
        int numNF;
        int natureza;
        const char *item; // codCfop|cstICMS|cstPIS|cstCOFINS|cstIPI
    };
    const Case cases[] = {{1010, "SP", 55, 2, "1916|41|49|49|53"},
                          {1011, "RJ", 56, 2, "2916|40|70|70|52"},
                          {1012, "SP", 57, 4, "5915|102|07|07|-1"}};
    // The remittances first: a new movement's id follows the highest one.
    for (const Case &c : cases) {
        Remessa(c.id, c.uf, c.numNF);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uf);
        qint64 novo = 0;
        ASSERT_EQ(std::string(), Retornar(c.id, c.natureza, &novo).toStdString());
        ASSERT_GT(novo, 0);
        const QString id = QString::number(novo);
        EXPECT_EQ(Linha(QStringLiteral("SELECT tpNota, modoMov, stMov, finNFe, docProprio, idNatOp, idOperador, "
                                       "infCpl, dtEmissao, hrEmissao, nomePessoa, uf, totalLiquido > 0, "
                                       "numNF > 0 FROM movimentacao WHERE idMovimentacao = ") +
                        id),
                  QStringLiteral("NFe|E|M|1|S|%3|9|REF NFE %1|2026-03-20|11:15:30|A PROPRIA LOJA|%2|1|1")
                      .arg(c.numNF)
                      .arg(QLatin1String(c.uf))
                      .arg(c.natureza));
        EXPECT_EQ(Linha(QStringLiteral("SELECT codCfop, cstICMS, cstPIS, cstCOFINS, cstIPI FROM itens WHERE "
                                       "idMovimentacao = ") +
                        id),
                  QLatin1String(c.item));
    }
}

TEST_F(GerarRetornoTest, ASecondReturnAndTheOtherRefusals)
{
    REQUIRE_TEST_DB();
    Remessa(1020, "SP", 77);
    Remessa(1021, "SP", 78);
    qint64 novo = 0;
    ASSERT_EQ(std::string(), Retornar(1020, 2, &novo).toStdString());
    EXPECT_EQ(QStringLiteral("Já existe uma nota de retorno para a remessa informada\rID: %1\rNF: %2")
                  .arg(novo)
                  .arg(Linha(QStringLiteral("SELECT numNF FROM movimentacao WHERE idMovimentacao = %1").arg(novo))),
              Retornar(1020, 2));
    EXPECT_EQ(QStringLiteral("A natureza de operação informada não possui um CFOP de retorno válido."),
              Retornar(1021, 3));
    EXPECT_EQ(QStringLiteral("Informe a Natureza de Operação para o retorno."), Retornar(1021, -1));
    Exec(QStringLiteral("DELETE FROM pessoas"));
    EXPECT_EQ(QStringLiteral("Por favor cadastre sua empresa como cliente para usa-lá como remetente/destinatário"),
              Retornar(1021, 2));
    // Only exits are remittances.
    TGerarMovimentacaoRetorno g(conexao.get());
    TMovimentacao entrada;
    entrada.ModoMov = QStringLiteral("E");
    EXPECT_THROW(g.SetRemessa(&entrada), EParamError);
    EXPECT_THROW(g.SetRemessa(nullptr), EParamError);
}

} // namespace

namespace {

// Normal regime (CRT 3): the return takes the rule's bare CST behind the item's own origin, the
// form the item editor reads ("241" is origin 2 with CST 41); a rule whose code the regime has no
// entry for stops the return naming the item, instead of storing a code nobody chose.
TEST_F(GerarRetornoTest, NormalRegimeKeepsTheOriginBeforeTheRulesCst)
{
    REQUIRE_TEST_DB();
    Empresa.CRT = 3;
    Remessa(1020, "SP", 60);
    Exec(QStringLiteral("UPDATE itens SET orig = 2, cstICMS = '200' WHERE idMovimentacao = 1020"));
    qint64 novo = 0;
    ASSERT_EQ(std::string(), Retornar(1020, 2, &novo).toStdString());
    EXPECT_EQ(Linha(QStringLiteral("SELECT codCfop, orig, cstICMS FROM itens WHERE idMovimentacao = ") +
                    QString::number(novo)),
              QStringLiteral("1916|2|241"));

    Exec(QStringLiteral("UPDATE impostos SET cstICMS = '102' WHERE codCfop = '2916'"));
    Remessa(1021, "RJ", 61);
    Exec(QStringLiteral("UPDATE itens SET orig = 0, cstICMS = '000' WHERE idMovimentacao = 1021"));
    EXPECT_EQ(Retornar(1021, 2).toStdString(),
              "Item 1: situação tributária do ICMS \"102\" (origem 1, CST 02) fora da tabela. (regra de impostos do "
              "CFOP 2916)");
    Empresa.CRT = 0;
}

} // namespace

} // namespace Teste_UGerarMovimentacaoRetorno
