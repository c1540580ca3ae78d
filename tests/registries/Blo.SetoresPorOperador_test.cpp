// The operators' links to sectors through the generic table access: the person's name from the
// join, the links of one operator in sector order (so the first one is always the same), a link
// without a person, a link written and a second one of the same pair refused, and a select
// that fails as an error result.
#include "PessoasTeste.h"
#include "registries/Blo.SetoresPorOperador.h"

#include <gtest/gtest.h>

namespace Teste_Blo_SetoresPorOperador {

namespace {

class SetoresPorOperadorBloTest : public PessoasTeste::Fixture
{
protected:
    void SetUp() override
    {
        PessoasTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO setores (idSetor, nome) VALUES (2, 'CAIXA'), (5, 'BANHO'), (7, 'CLINICA')"));
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpFuncionario) VALUES "
                            "(50, 'JOAO VENDEDOR', 'S'), (51, 'ANA TOSADORA', 'S')"));
        // Written sector 5 first: the order of writing does not decide which link is first.
        Exec(QStringLiteral("INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa, liberaDesconto) "
                            "VALUES (3, 5, 51, 1), (3, 2, 50, 0), (4, 7, NULL, 0)"));
    }

    static QStringList Links(const TReturnObjLst<TSetoresPorOperadorDto> &r)
    {
        QStringList l;
        if (r.Value) {
            for (const TSetoresPorOperadorDto *d : *r.Value) {
                l << QStringLiteral("%1/%2/%3/%4")
                         .arg(d->IdOperador.Value())
                         .arg(d->IdSetor.Value())
                         .arg(d->IdPessoa.IsNull() ? QStringLiteral("-") : QString::number(d->IdPessoa.Value()))
                         .arg(d->RazaoSocial.Value());
            }
        }
        return l;
    }
};

TEST_F(SetoresPorOperadorBloTest, AnOperatorsLinksComeInSectorOrderWithThePersonsName)
{
    TSetoresPorOperadorBlo blo(conexao.get());
    const TReturnObjLst<TSetoresPorOperadorDto> r = blo.SelectBy(QStringLiteral("idOperador"), 3);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("3/2/50/JOAO VENDEDOR"), QStringLiteral("3/5/51/ANA TOSADORA")}), Links(r));

    const TReturnObjLst<TSetoresPorOperadorDto> todos = blo.SelectAll();
    ASSERT_FALSE(todos.HasError) << todos.Mensage.toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("3/2/50/JOAO VENDEDOR"), QStringLiteral("3/5/51/ANA TOSADORA"),
                           QStringLiteral("4/7/-/")}),
              Links(todos));

    // The person's key names the link's column, not the joined person's.
    const TReturnObjLst<TSetoresPorOperadorDto> daAna = blo.SelectBy(QStringLiteral("idPessoa"), 51);
    ASSERT_FALSE(daAna.HasError) << daAna.Mensage.toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("3/5/51/ANA TOSADORA")}, Links(daAna));
}

TEST_F(SetoresPorOperadorBloTest, ALinkIsWrittenOnceForEachPair)
{
    TSetoresPorOperadorBlo blo(conexao.get());
    TSetoresPorOperadorDto &novo = *blo.Registro();
    novo.IdOperador.SetValue(4);
    novo.IdSetor.SetValue(2);
    const TReturnBoolean gravado = blo.Post();
    ASSERT_FALSE(gravado.HasError) << gravado.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("<null>"),
              Texto(QStringLiteral("SELECT idPessoa FROM setores_por_operador WHERE idOperador = 4 AND idSetor = 2")));

    TSetoresPorOperadorDto repetido;
    repetido.IdOperador.SetValue(3);
    repetido.IdSetor.SetValue(5);
    blo.SetDto(&repetido);
    const TReturnBoolean r = blo.Post();
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("setores_por_operador: "))) << r.Mensage.toStdString();
}

TEST_F(SetoresPorOperadorBloTest, AFailedSelectIsAnErrorResult)
{
    TSetoresPorOperadorBlo blo(conexao.get());
    const TReturnObjLst<TSetoresPorOperadorDto> r = blo.SelectBy(QStringLiteral("naoExiste"), 1);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Mensage.isEmpty());
}

} // namespace

} // namespace Teste_Blo_SetoresPorOperador
