// The vaccination plans on the real tables: the generic select and post, the name and the
// description cut when set, and a deleted plan taking its vaccines with it.
#include "ClinicaTeste.h"
#include "clinic/Blo.PlanosVacinacao.h"

namespace Teste_Blo_PlanosVacinacao {

using BloPlanosVacinacao::TPlanosVacinacaoBlo;
using DtoPlanosVacinacao::TPlanosVacinacaoDto;
using namespace ClinicaTeste;

class PlanosVacinacaoBloTest : public Fixture
{
};

TEST_F(PlanosVacinacaoBloTest, DefaultSelectIsTheGenericOne)
{
    TPlanosVacinacaoBlo blo(conexao.get());
    EXPECT_EQ((QStringList{"SELECT", "  planos_vacinacao.idPlano,", "  planos_vacinacao.nome,",
                           "  planos_vacinacao.descricao", "FROM planos_vacinacao"}),
              blo.GetDefaultSelect());
}

TEST_F(PlanosVacinacaoBloTest, NameAndDescriptionAreCutWhenSetAndStoredSo)
{
    TPlanosVacinacaoDto plano;
    EXPECT_FALSE(plano.IdPlano.IsNull());
    plano.Nome.SetValue(QString(41, QLatin1Char('V')));
    plano.Descricao.SetValue(QString(1001, QLatin1Char('d')));
    EXPECT_EQ(40, plano.Nome.Value().size());
    EXPECT_EQ(1000, plano.Descricao.Value().size());
    TPlanosVacinacaoBlo blo(conexao.get());
    blo.SetDto(&plano);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    ASSERT_GT(plano.IdPlano.Value(), 0);

    const TReturnObjLst<TPlanosVacinacaoDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, r.Value->Count());
    EXPECT_EQ(QString(40, QLatin1Char('V')), r.Value->First()->Nome.Value());
    EXPECT_EQ(QString(1000, QLatin1Char('d')), r.Value->First()->Descricao.Value());
    EXPECT_EQ(TState::Ready, r.Value->First()->State());
}

TEST_F(PlanosVacinacaoBloTest, DeletingAPlanDeletesItsVaccines)
{
    Produto(ProdAplicacao, 6, QStringLiteral("V10"));
    Grava(QStringLiteral("INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (3, 'FILHOTE', ''), "
                         "(4, 'ADULTO', '')"));
    Grava(QStringLiteral("INSERT INTO planos_vacinacao_itens (idPlano, idProduto, dosagem, intervalo) VALUES "
                         "(3, %1, 1, 21), (3, %1, 1, 21), (4, %1, 2, 365)")
              .arg(ProdAplicacao));
    TPlanosVacinacaoBlo blo(conexao.get());
    const TReturnObjLst<TPlanosVacinacaoDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    TPlanosVacinacaoDto *filhote = r.Value->Find(QStringLiteral("IdPlano"), QVariant(3));
    ASSERT_NE(nullptr, filhote);
    blo.SetDto(filhote);
    const TReturnBoolean apagado = blo.Delete();
    ASSERT_FALSE(apagado.HasError) << apagado.Mensage.toStdString();
    EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM planos_vacinacao_itens WHERE idPlano = 3")).toInt());
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM planos_vacinacao_itens WHERE idPlano = 4")).toInt());
}

} // namespace Teste_Blo_PlanosVacinacao
