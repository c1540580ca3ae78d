// The vital-signs records on the real table: the select of one record by its key (none, one, or
// more rows than one), and posting with the columns' decimals in the object (three of weight, one
// of temperature), read back as stored.
#include "ClinicaTeste.h"
#include "clinic/Blo.SinaisVitais.h"

namespace Teste_Blo_SinaisVitais {

using BloSinaisVitais::TSinaisVitaisBlo;
using DtoSinaisVitais::TSinaisVitaisDto;
using namespace ClinicaTeste;

namespace {

// The same select with every row doubled: what a select of one record must refuse.
class BloSinaisVitaisTeste_Duplicado : public TSinaisVitaisBlo
{
public:
    using TSinaisVitaisBlo::TSinaisVitaisBlo;
    QStringList GetDefaultSelect() override
    {
        QStringList lines = TSinaisVitaisBlo::GetDefaultSelect();
        lines << QStringLiteral("  JOIN (SELECT 1 AS n UNION ALL SELECT 2) AS dobro");
        return lines;
    }
};

} // namespace

class SinaisVitaisBloTest : public Fixture
{
protected:
    void prepare() override
    {
        Fixture::prepare();
        Pet(PetRex, QStringLiteral("REX"));
        Grava(QStringLiteral("INSERT INTO sinais_vitais (idSinalVital, idPet, dataHora, peso, temp, pressaoSis, "
                             "pressaoDia, fc) VALUES (5, %1, '2024-03-05 10:00:00', 6.125, 38.9, 130, 85, 100)")
                  .arg(PetRex));
    }
};

TEST_F(SinaisVitaisBloTest, DefaultSelectIsTheGenericOne)
{
    TSinaisVitaisBlo blo(conexao.get());
    EXPECT_EQ(
        (QStringList{"SELECT", "  sinais_vitais.idSinalVital,", "  sinais_vitais.idPet,", "  sinais_vitais.dataHora,",
                     "  sinais_vitais.peso,", "  sinais_vitais.temp,", "  sinais_vitais.pressaoSis,",
                     "  sinais_vitais.pressaoDia,", "  sinais_vitais.fc", "FROM sinais_vitais"}),
        blo.GetDefaultSelect());
}

TEST_F(SinaisVitaisBloTest, SelectByIdGivesTheRecordNoObjectForNoRowAndRefusesTwoRows)
{
    TSinaisVitaisBlo blo(conexao.get());
    const TReturnCustom<TSinaisVitaisDto> um = blo.SelectById(5);
    ASSERT_FALSE(um.HasError) << um.Mensage.toStdString();
    ASSERT_TRUE(um.Value);
    EXPECT_EQ(TState::Ready, um.Value->State());
    EXPECT_EQ(PetRex, um.Value->IdPet.Value());
    EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), um.Value->DataHora.Value());
    // Read as stored: three decimals of weight, although the object keeps two when one is set.
    EXPECT_EQ(Currency::fromSql(QStringLiteral("6.125")), um.Value->Peso.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("38.9")), um.Value->Temp.Value());
    EXPECT_EQ(Currency(130), um.Value->PressaoSis.Value());
    EXPECT_EQ(Currency(85), um.Value->PressaoDia.Value());
    EXPECT_EQ(100, um.Value->FC.Value());

    // The key 0 of a consultation without return, and a key no row has.
    for (qint32 id : {0, 999}) {
        SCOPED_TRACE(id);
        const TReturnCustom<TSinaisVitaisDto> nenhum = blo.SelectById(id);
        EXPECT_FALSE(nenhum.HasError) << nenhum.Mensage.toStdString();
        EXPECT_FALSE(nenhum.Value);
        EXPECT_TRUE(nenhum.Mensage.isEmpty());
    }

    BloSinaisVitaisTeste_Duplicado dobro(conexao.get());
    const TReturnCustom<TSinaisVitaisDto> dois = dobro.SelectById(5);
    EXPECT_TRUE(dois.HasError);
    EXPECT_FALSE(dois.Value);
    EXPECT_EQ(QStringLiteral("A quantidade de registros de sinais_vitais encontrada diverge de um."), dois.Mensage);
}

TEST_F(SinaisVitaisBloTest, TheObjectKeepsTheColumnsDecimalsAndTheStoredValueReadBack)
{
    TSinaisVitaisBlo blo(conexao.get());
    TSinaisVitaisDto sv;
    EXPECT_EQ(TState::New, sv.State());
    EXPECT_FALSE(sv.IdSinalVital.IsNull());
    EXPECT_TRUE(sv.Peso.IsNull());
    sv.IdPet.SetValue(PetRex);
    sv.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(9, 15)));
    sv.Peso.SetValue(Currency::fromSql(QStringLiteral("5.1245"))); // the even digit stays
    sv.Temp.SetValue(Currency::fromSql(QStringLiteral("38.75")));  // the odd one goes up
    sv.FC.SetValue(92);
    // What the object keeps is what the columns hold: three decimals of weight, one of temperature.
    EXPECT_EQ(Currency::fromSql(QStringLiteral("5.124")), sv.Peso.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("38.8")), sv.Temp.Value());
    blo.SetDto(&sv);
    const TReturnBoolean posted = blo.Post();
    ASSERT_FALSE(posted.HasError) << posted.Mensage.toStdString();
    ASSERT_GT(sv.IdSinalVital.Value(), 0);
    EXPECT_EQ(TState::Ready, sv.State());

    const TReturnCustom<TSinaisVitaisDto> lido = blo.SelectById(sv.IdSinalVital.Value());
    ASSERT_FALSE(lido.HasError) << lido.Mensage.toStdString();
    ASSERT_TRUE(lido.Value);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("5.124")), lido.Value->Peso.Value());
    EXPECT_EQ(Currency::fromSql(QStringLiteral("38.8")), lido.Value->Temp.Value());
    // Fields never set stay null: the columns took their own values.
    EXPECT_TRUE(lido.Value->PressaoSis.IsNull());
    EXPECT_EQ(92, lido.Value->FC.Value());

    // An update finds the row by its key and changes what changed.
    lido.Value->Peso.SetValue(Currency::fromSql(QStringLiteral("5.3")));
    blo.SetDto(lido.Value.get());
    const TReturnBoolean atualizado = blo.Post();
    ASSERT_FALSE(atualizado.HasError) << atualizado.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("5.300"),
              NaTransacao(QStringLiteral("SELECT CAST(peso AS CHAR) FROM sinais_vitais WHERE idSinalVital = %1")
                              .arg(sv.IdSinalVital.Value()))
                  .toString());
}

TEST_F(SinaisVitaisBloTest, ARecordAConsultationPointsToCannotBeDeleted)
{
    Produto(ProdConsulta, 3, QStringLiteral("CONSULTA"));
    Venda(1);
    Item(ItemConsulta, 1, 1, ProdConsulta, QStringLiteral(", idSinalVitalRet"), QStringLiteral(", 5"));
    TSinaisVitaisBlo blo(conexao.get());
    const TReturnCustom<TSinaisVitaisDto> lido = blo.SelectById(5);
    ASSERT_TRUE(lido.Value);
    blo.SetDto(lido.Value.get());
    const TReturnBoolean apagado = blo.Delete();
    EXPECT_TRUE(apagado.HasError);
    EXPECT_TRUE(apagado.Mensage.startsWith(QStringLiteral("sinais_vitais: "))) << apagado.Mensage.toStdString();
    EXPECT_EQ(1, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM sinais_vitais WHERE idSinalVital = 5")).toInt());
}

} // namespace Teste_Blo_SinaisVitais
