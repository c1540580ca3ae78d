// Table access of the movement items over their data object: the select with the product's
// name and unit, the items of a movement (none for a movement without items) and one item by
// its number, with the count message.
#include "MovimentacaoDtoTeste.h"
#include "fiscal/Blo.Item.h"

#include <gtest/gtest.h>

namespace Teste_Blo_Item {

namespace {

const char *const SelectItens = "SELECT\n"
                                "  p.nome,\n"
                                "  p.un,\n"
                                "  itens.idMovimentacaoItem,\n"
                                "  itens.idMovimentacao,\n"
                                "  itens.idItem,\n"
                                "  itens.idEstoque,\n"
                                "  itens.tipo,\n"
                                "  itens.idProduto,\n"
                                "  itens.qtde,\n"
                                "  itens.valUn,\n"
                                "  itens.pesoLiquido,\n"
                                "  itens.pesoBruto,\n"
                                "  itens.codCfop,\n"
                                "  itens.valAcrecimo,\n"
                                "  itens.valDesconto,\n"
                                "  itens.subTotal,\n"
                                "  itens.valFrete,\n"
                                "  itens.valSeguro,\n"
                                "  itens.valOutrasDespesas,\n"
                                "  itens.orig,\n"
                                "  itens.cstICMS,\n"
                                "  itens.pRedICMS,\n"
                                "  itens.bcICMS,\n"
                                "  itens.pICMS,\n"
                                "  itens.vICMS,\n"
                                "  itens.cstIPI,\n"
                                "  itens.bcIPI,\n"
                                "  itens.pIPI,\n"
                                "  itens.vIPI,\n"
                                "  itens.bcII,\n"
                                "  itens.vDespAdu,\n"
                                "  itens.vII,\n"
                                "  itens.vIOF,\n"
                                "  itens.pAgrICMSST,\n"
                                "  itens.pRedICMSST,\n"
                                "  itens.bcICMSST,\n"
                                "  itens.pICMSST,\n"
                                "  itens.vICMSST,\n"
                                "  itens.cstPIS,\n"
                                "  itens.bcPIS,\n"
                                "  itens.pPIS,\n"
                                "  itens.vPIS,\n"
                                "  itens.cstCOFINS,\n"
                                "  itens.bcCOFINS,\n"
                                "  itens.pCOFINS,\n"
                                "  itens.vCOFINS,\n"
                                "  itens.pFCPUFDest,\n"
                                "  itens.pICMSUFDest,\n"
                                "  itens.nAdicao,\n"
                                "  itens.nSeqAdic,\n"
                                "  itens.cFabricante,\n"
                                "  itens.veic_tpOperacao,\n"
                                "  itens.veic_chassi,\n"
                                "  itens.veic_codCor,\n"
                                "  itens.veic_descCor,\n"
                                "  itens.veic_potencia,\n"
                                "  itens.veic_cilindrada,\n"
                                "  itens.veic_numSerie,\n"
                                "  itens.veic_tpCombustivel,\n"
                                "  itens.veic_numMotor,\n"
                                "  itens.veic_cmt,\n"
                                "  itens.veic_distEntreEixos,\n"
                                "  itens.veic_anoModelo,\n"
                                "  itens.veic_anoFabricacao,\n"
                                "  itens.veic_tpPintura,\n"
                                "  itens.veic_tpVeiculo,\n"
                                "  itens.veic_especieVeiculo,\n"
                                "  itens.veic_codMarcaModelo,\n"
                                "  itens.veic_corDENETRAN,\n"
                                "  itens.veic_lotacao,\n"
                                "  itens.med_nLote,\n"
                                "  itens.med_qLote,\n"
                                "  itens.med_dFab,\n"
                                "  itens.med_dVal,\n"
                                "  itens.med_vPMC,\n"
                                "  itens.infAdicionais,\n"
                                "  itens.cancelado,\n"
                                "  itens.qtdeDevolvida,\n"
                                "  itens.idTanque,\n"
                                "  itens.comb_cProdANP,\n"
                                "  itens.comb_CODIF,\n"
                                "  itens.comb_qTemp,\n"
                                "  itens.comb_qBCprod,\n"
                                "  itens.comb_vAliqProd,\n"
                                "  itens.comb_vCIDE\n"
                                "FROM itens\n"
                                "  JOIN produtos AS p ON (p.idProduto = itens.idProduto)";

class BloItemTest : public MovimentacaoDtoTeste::Fixture
{
protected:
    QString schema() const override { return MovimentacaoDtoTeste::Schema("bloitem"); }
};

TEST_F(BloItemTest, DefaultSelectJoinsTheProduct)
{
    TItensBlo blo(conexao.get());
    EXPECT_EQ(QString::fromLatin1(SelectItens), blo.GetDefaultSelect().join(QLatin1Char('\n')));
    ASSERT_NE(nullptr, blo.Registro());
    EXPECT_EQ(TState::New, blo.Registro()->State());
}

TEST_F(BloItemTest, SelectByMovimentacao)
{
    TItensBlo blo(conexao.get());
    const TReturnObjLst<TItensDto> itens = blo.SelectByMovimentacao(100);
    ASSERT_FALSE(itens.HasError) << itens.Mensage.toStdString();
    ASSERT_EQ(2, itens.Value->Count());
    const TItensDto *primeiro =
        itens.Value->Items(0)->IdItem.Value() == 1 ? itens.Value->Items(0) : itens.Value->Items(1);
    EXPECT_EQ("RACAO", primeiro->Nome.Value());
    EXPECT_EQ("KG", primeiro->Un.Value());
    // As the column stores it, not rounded to the field's 2 decimals.
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.255")), primeiro->Qtde.Value());
    EXPECT_EQ(1000, primeiro->IdMovimentacaoItem.Value());

    const TReturnObjLst<TItensDto> vazio = blo.SelectByMovimentacao(105);
    EXPECT_FALSE(vazio.HasError) << vazio.Mensage.toStdString();
    ASSERT_NE(nullptr, vazio.Value);
    EXPECT_EQ(0, vazio.Value->Count());
}

TEST_F(BloItemTest, SelectByIdItem)
{
    TItensBlo blo(conexao.get());
    const TReturnCustom<TItensDto> item = blo.SelectByIdItem(100, 2);
    ASSERT_FALSE(item.HasError) << item.Mensage.toStdString();
    EXPECT_EQ("COLEIRA", item.Value->Nome.Value());
    EXPECT_EQ("segundo", item.Value->InfAdicionais.Value());
    struct Case
    {
        qint64 movimentacao;
        qint32 item;
    };
    const Case cases[] = {{100, 3}, {105, 1}, {103, 2}};
    for (const Case &c : cases) {
        const TReturnCustom<TItensDto> r = blo.SelectByIdItem(c.movimentacao, c.item);
        EXPECT_TRUE(r.HasError) << c.movimentacao << "/" << c.item;
        EXPECT_EQ("A quantidade de registros de itens encontrada diverge de um.", r.Mensage);
    }
}

} // namespace

} // namespace Teste_Blo_Item
