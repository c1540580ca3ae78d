// A dose keeps the decimals typed: a prescription of 2,50 ml and one of 0,50 ml read back as
// such, and so does a dose application, on the real tables.
#include "ClinicaTeste.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.ReceituarioPet.h"

namespace Teste_DosagemDecimal {

using BloAplicacoes::TAplicacoesBlo;
using BloReceituarioPet::TReceituarioPetBlo;
using DtoAplicacoes::TAplicacoesDto;
using DtoAplicacoes::TStatus;
using DtoReceituarioPet::TModoAdmin;
using DtoReceituarioPet::TReceituarioPetDto;
using namespace ClinicaTeste;

namespace {

class DosagemDecimal_Fixture : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        VendaDeTodosOsTipos();
    }
};

TEST_F(DosagemDecimal_Fixture, PrescriptionDosesKeepTheirDecimals)
{
    struct Case
    {
        const char *dose;
    };
    const Case cases[] = {{"2.50"}, {"0.50"}, {"12.25"}, {"3.00"}};
    TReceituarioPetBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dose);
        TReceituarioPetDto r;
        r.IdVendaItem.SetValue(ItemConsulta);
        r.IdProduto.SetValue(ProdAplicacao);
        r.ModoAdministracao.SetValue(TModoAdmin::Oral);
        r.IntervaloHoras.SetValue(8);
        r.DuracaoDias.SetValue(1);
        r.Dosagem.SetValue(Currency::fromSql(QString::fromLatin1(c.dose)));
        blo.SetDto(&r);
        const TReturnBoolean posted = blo.Post();
        ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
        EXPECT_EQ(QString::fromLatin1(c.dose),
                  NaTransacao(QStringLiteral("SELECT CAST(dosagem AS CHAR) FROM receituario_pet WHERE idReceituarioPet = %1")
                                  .arg(r.IdReceituarioPet.Value()))
                      .toString());
        const TReturnObjLst<TReceituarioPetDto> lidas = blo.SelectByIdVendaItem(ItemConsulta);
        ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
        const TReceituarioPetDto *lida =
            lidas.Value->Find(QStringLiteral("IdReceituarioPet"), r.IdReceituarioPet.Value());
        ASSERT_NE(nullptr, lida);
        EXPECT_EQ(QString::fromLatin1(c.dose), lida->Dosagem.Value().toFixed(2));
    }
}

TEST_F(DosagemDecimal_Fixture, AnApplicationKeepsThePrescribedDecimals)
{
    TAplicacoesBlo blo(conexao.get());
    TAplicacoesDto a;
    a.IdVenda.SetValue(1);
    a.IdItem.SetValue(6);
    a.IdProduto.SetValue(ProdAplicacao);
    a.idResponsavel.SetValue(Responsavel);
    a.IdPet.SetValue(PetRex);
    a.DataHora.SetValue(QDateTime(QDate(2024, 3, 5), QTime(20, 0)));
    a.Status.SetValue(TStatus::Pendente);
    a.Qtde.SetValue(Currency(1));
    a.Dosagem.SetValue(Currency::fromSql(QStringLiteral("2.50")));
    blo.SetDto(&a);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("2.50"),
              NaTransacao(QStringLiteral("SELECT CAST(dosagem AS CHAR) FROM itens_vendas WHERE idVendaItem = %1")
                              .arg(a.IdVendaItem.Value()))
                  .toString());
    const TReturnObjLst<TAplicacoesDto> r = blo.SelectIdVenda(1);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const TAplicacoesDto *lida = r.Value->Find(QStringLiteral("IdVendaItem"), QVariant(a.IdVendaItem.Value()));
    ASSERT_NE(nullptr, lida);
    EXPECT_EQ(QStringLiteral("2.50"), lida->Dosagem.Value().toFixed(2));
}

} // namespace

} // namespace Teste_DosagemDecimal
