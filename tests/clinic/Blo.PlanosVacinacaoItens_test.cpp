// The vaccines of the plans on the real tables: the select with the product's name, a plan's
// vaccines by SelectBy, the dose's three decimals against the column's two, an unchanged value
// that leaves the vaccine Ready, the same product twice, and a missing product refused.
#include "ClinicaTeste.h"
#include "clinic/Blo.PlanosVacinacaoItens.h"

#include <QList>
#include <algorithm>

namespace Teste_Blo_PlanosVacinacaoItens {

using BloPlanosVacinacaoItens::TPlanosVacinacaoItensBlo;
using DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto;
using namespace ClinicaTeste;

class PlanosVacinacaoItensBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Produto(ProdAplicacao, 6, QStringLiteral("V10"));
        Grava(QStringLiteral("INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (3, 'FILHOTE', ''), "
                             "(4, 'SEM VACINAS', '')"));
    }

    TPlanosVacinacaoItensDto *Nova(TPlanosVacinacaoItensDto &v, const QString &dose)
    {
        v.IdPlano.SetValue(3);
        v.IdProduto.SetValue(ProdAplicacao);
        v.Dosagem.SetValue(Currency::fromSql(dose));
        v.Intervalo.SetValue(21);
        return &v;
    }
};

TEST_F(PlanosVacinacaoItensBloTest, DefaultSelectJoinsTheProductsName)
{
    TPlanosVacinacaoItensBlo blo(conexao.get());
    EXPECT_EQ(
        (QStringList{"SELECT", "p.nome,", "  planos_vacinacao_itens.idPlanoItem,", "  planos_vacinacao_itens.idPlano,",
                     "  planos_vacinacao_itens.idProduto,", "  planos_vacinacao_itens.dosagem,",
                     "  planos_vacinacao_itens.intervalo", "FROM planos_vacinacao_itens",
                     "  LEFT JOIN produtos AS p ON (p.idProduto = planos_vacinacao_itens.idProduto)"}),
        blo.GetDefaultSelect());
}

TEST_F(PlanosVacinacaoItensBloTest, ThreeDecimalsWhenSetTwoAsStoredAndTheSameProductTwice)
{
    // ABNT: a dropped half goes to the even digit, so 1.2345 keeps its 4 and 1.2355 goes up.
    TPlanosVacinacaoItensDto par;
    TPlanosVacinacaoItensDto impar;
    Nova(par, QStringLiteral("1.2345"));
    Nova(impar, QStringLiteral("1.2355"));
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.234")), par.Dosagem.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1.236")), impar.Dosagem.Value());
    TPlanosVacinacaoItensBlo blo(conexao.get());
    for (TPlanosVacinacaoItensDto *v : {&par, &impar}) {
        blo.SetDto(v);
        const TReturnBoolean posted = blo.Post();
        ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
        EXPECT_GT(v->IdPlanoItem.Value(), 0);
    }
    EXPECT_NE(par.IdPlanoItem.Value(), impar.IdPlanoItem.Value());

    const TReturnObjLst<TPlanosVacinacaoItensDto> r = blo.SelectBy(QStringLiteral("idPlano"), QVariant(3));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, r.Value->Count());
    QList<Currency> doses;
    for (const TPlanosVacinacaoItensDto *v : *r.Value) {
        EXPECT_EQ(QStringLiteral("V10"), v->Nome.Value());
        EXPECT_EQ(ProdAplicacao, v->IdProduto.Value());
        doses << v->Dosagem.Value();
    }
    std::sort(doses.begin(), doses.end());
    EXPECT_EQ((QList<Currency>{Currency::fromSql(QStringLiteral("1.23")), Currency::fromSql(QStringLiteral("1.24"))}),
              doses);

    const TReturnObjLst<TPlanosVacinacaoItensDto> vazio = blo.SelectBy(QStringLiteral("idPlano"), QVariant(4));
    ASSERT_FALSE(vazio.HasError) << vazio.Mensage.toStdString();
    EXPECT_EQ(0, vazio.Value->Count());
}

TEST_F(PlanosVacinacaoItensBloTest, TheValueItHoldsLeavesAVaccineReadyAndItsPostWritesNothing)
{
    Grava(QStringLiteral("INSERT INTO planos_vacinacao_itens (idPlanoItem, idPlano, idProduto, dosagem, intervalo) "
                         "VALUES (8, 3, %1, 1.5, 21)")
              .arg(ProdAplicacao));
    TPlanosVacinacaoItensBlo blo(conexao.get());
    const TReturnObjLst<TPlanosVacinacaoItensDto> r = blo.SelectBy(QStringLiteral("idPlano"), QVariant(3));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    TPlanosVacinacaoItensDto *v = r.Value->First();
    v->IdPlano.SetValue(3);
    v->Dosagem.SetValue(Currency::fromSql(QStringLiteral("1.5")));
    EXPECT_EQ(TState::Ready, v->State());
    // Another workstation changes the row meanwhile: a post that wrote anything would undo it.
    Grava(QStringLiteral("UPDATE planos_vacinacao_itens SET intervalo = 30 WHERE idPlanoItem = 8"));
    blo.SetDto(v);
    const TReturnBoolean posted = blo.Post();
    EXPECT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    EXPECT_EQ(
        30, NaTransacao(QStringLiteral("SELECT intervalo FROM planos_vacinacao_itens WHERE idPlanoItem = 8")).toInt());
}

TEST_F(PlanosVacinacaoItensBloTest, AVaccineWithoutAnExistingProductIsRefusedByTheDatabase)
{
    TPlanosVacinacaoItensDto v;
    v.IdPlano.SetValue(3);
    v.IdProduto.SetValue(0);
    TPlanosVacinacaoItensBlo blo(conexao.get());
    blo.SetDto(&v);
    const TReturnBoolean posted = blo.Post();
    EXPECT_TRUE(posted.HasError);
    EXPECT_TRUE(posted.Mensage.startsWith(QStringLiteral("planos_vacinacao_itens: "))) << posted.Mensage.toStdString();
    EXPECT_TRUE(posted.Mensage.contains(QStringLiteral("fk_planosVacinacaoItens_produtos")))
        << posted.Mensage.toStdString();
}

} // namespace Teste_Blo_PlanosVacinacaoItens
