// The prescriptions on the real tables: the select with the medicine's name and price and the
// prescriber's name, the prescriptions of one item, the price following the product, posting
// without the joined values, and a deleted prescription taking its dose applications with it.
#include "ClinicaTeste.h"
#include "clinic/Blo.ReceituarioPet.h"

#include <QSet>

namespace Teste_Blo_ReceituarioPet {

using BloReceituarioPet::TReceituarioPetBlo;
using DtoReceituarioPet::TModoAdmin;
using DtoReceituarioPet::TReceituarioPetDto;
using namespace ClinicaTeste;

class ReceituarioPetBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        VendaDeTodosOsTipos();
    }
};

TEST_F(ReceituarioPetBloTest, DefaultSelectPutsTheMedicineAndThePrescriberAheadOfTheStoredColumns)
{
    TReceituarioPetBlo blo(conexao.get());
    EXPECT_EQ(
        (QStringList{"SELECT", "p.nome,", "p.valVenda,", "e.razaoSocial AS prescritor,",
                     "  receituario_pet.idReceituarioPet,", "  receituario_pet.idVendaItem,",
                     "  receituario_pet.idPrescritor,", "  receituario_pet.idProduto,",
                     "  receituario_pet.modoAdministracao,", "  receituario_pet.intervaloHoras,",
                     "  receituario_pet.dosagem,", "  receituario_pet.duracaoDias,", "  receituario_pet.dhInicio",
                     "FROM receituario_pet", "  LEFT JOIN produtos AS p ON (p.idProduto = receituario_pet.idProduto)",
                     "  LEFT JOIN pessoas  AS e ON (e.idPessoa  = receituario_pet.idPrescritor)"}),
        blo.GetDefaultSelect());
}

TEST_F(ReceituarioPetBloTest, ThePrescriptionsOfAnItemWithTheirJoinedValuesAndThePriceOfTheProductNow)
{
    // A second prescription of the consultation without medicine or prescriber, and one of the
    // hospitalisation.
    Grava(
        QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem) VALUES (8, %1)").arg(ItemConsulta));
    Grava(QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, idProduto, IntervaloHoras) "
                         "VALUES (9, %1, %2, 12)")
              .arg(ItemInternacao)
              .arg(ProdAplicacao));
    TReceituarioPetBlo blo(conexao.get());
    const TReturnObjLst<TReceituarioPetDto> r = blo.SelectByIdVendaItem(ItemConsulta);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, r.Value->Count());
    const TReceituarioPetDto *receita = r.Value->Find(QStringLiteral("IdReceituarioPet"), QVariant(int(Receita)));
    ASSERT_NE(nullptr, receita);
    EXPECT_EQ(TState::Ready, receita->State());
    EXPECT_EQ(QStringLiteral("ANTIBIOTICO"), receita->Nome.Value());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), receita->Prescritor.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("12.5")), receita->ValUn.Value());
    EXPECT_EQ(TModoAdmin::Oral, receita->ModoAdministracao.Value());
    EXPECT_EQ(8, receita->IntervaloHoras.Value());
    EXPECT_EQ(2, receita->Dosagem.Value());
    EXPECT_EQ(5, receita->DuracaoDias.Value());
    EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), receita->DhInicio.Value());
    EXPECT_EQ(15, receita->GetQtdeAplicacoes());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("187.50")), receita->GetValorTotal());

    // Neither medicine nor prescriber: empty names and a price of 0.
    const TReceituarioPetDto *vazia = r.Value->Find(QStringLiteral("IdReceituarioPet"), QVariant(8));
    ASSERT_NE(nullptr, vazia);
    EXPECT_EQ(QString(), vazia->Nome.Value());
    EXPECT_EQ(QString(), vazia->Prescritor.Value());
    EXPECT_EQ(Currency(), vazia->ValUn.Value());
    EXPECT_EQ(TModoAdmin::Sem, vazia->ModoAdministracao.Value());

    // The price is the product's at the time of reading.
    Grava(QStringLiteral("UPDATE produtos SET valVenda = 14 WHERE idProduto = %1").arg(ProdAplicacao));
    const TReturnObjLst<TReceituarioPetDto> depois = blo.SelectByIdVendaItem(ItemConsulta);
    ASSERT_FALSE(depois.HasError) << depois.Mensage.toStdString();
    EXPECT_EQ(Currency(14),
              depois.Value->Find(QStringLiteral("IdReceituarioPet"), QVariant(int(Receita)))->ValUn.Value());

    const TReturnObjLst<TReceituarioPetDto> nenhuma = blo.SelectByIdVendaItem(ItemExame1);
    ASSERT_FALSE(nenhuma.HasError) << nenhuma.Mensage.toStdString();
    ASSERT_TRUE(nenhuma.Value);
    EXPECT_EQ(0, nenhuma.Value->Count());
}

TEST_F(ReceituarioPetBloTest, PostingWritesTheStoredFieldsOnlyAndDeletingTakesTheApplicationsAlong)
{
    TReceituarioPetBlo blo(conexao.get());
    TReceituarioPetDto r;
    r.IdVendaItem.SetValue(ItemConsulta);
    r.IdProduto.SetValue(ProdAplicacao);
    r.IdPrescritor.SetValue(Veterinario);
    r.Nome.SetValue(QStringLiteral("NOME DO DIALOGO"));
    r.Prescritor.SetValue(QStringLiteral("OUTRO"));
    r.ValUn.SetValue(Currency(99));
    r.ModoAdministracao.SetValue(TModoAdmin::Subcutanea);
    r.IntervaloHoras.SetValue(6);
    r.DuracaoDias.SetValue(2);
    blo.SetDto(&r);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    ASSERT_GT(r.IdReceituarioPet.Value(), 0);
    EXPECT_EQ(TState::Ready, r.State());

    const TReturnObjLst<TReceituarioPetDto> lidas = blo.SelectByIdVendaItem(ItemConsulta);
    ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
    const TReceituarioPetDto *lida = lidas.Value->Find(QStringLiteral("IdReceituarioPet"), r.IdReceituarioPet.Value());
    ASSERT_NE(nullptr, lida);
    EXPECT_EQ(QStringLiteral("ANTIBIOTICO"), lida->Nome.Value());
    EXPECT_EQ(QStringLiteral("DRA. ANA VETERINARIA"), lida->Prescritor.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("12.5")), lida->ValUn.Value());
    EXPECT_EQ(TModoAdmin::Subcutanea, lida->ModoAdministracao.Value());
    // Never set: the column's default.
    EXPECT_EQ(0, lida->Dosagem.Value());
    EXPECT_TRUE(lida->DhInicio.IsNull());

    // Deleting the consultation's prescription 7 deletes its application item.
    TReceituarioPetDto *receita = lidas.Value->Find(QStringLiteral("IdReceituarioPet"), QVariant(int(Receita)));
    ASSERT_NE(nullptr, receita);
    blo.SetDto(receita);
    const TReturnBoolean apagada = blo.Delete();
    ASSERT_FALSE(apagada.HasError) << apagada.Mensage.toStdString();
    EXPECT_EQ(TState::Excluded, receita->State());
    EXPECT_EQ(0,
              NaTransacao(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = %1").arg(ItemAplicacao))
                  .toInt());
    EXPECT_EQ(1,
              NaTransacao(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVendaItem = %1").arg(ItemConsulta))
                  .toInt());
}

} // namespace Teste_Blo_ReceituarioPet
