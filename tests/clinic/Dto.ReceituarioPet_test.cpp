// The doses a prescription asks for and the value of the whole treatment, and the route names
// as the prescription dialog and grids show them.
#include "clinic/Dto.ReceituarioPet.h"
#include "core/Currency.h"

#include <gtest/gtest.h>

namespace Teste_Dto_ReceituarioPet {

using DtoReceituarioPet::TModoAdmin;
using DtoReceituarioPet::TReceituarioPetDto;

TEST(ReceituarioPetDtoTest, DosesAndTotalFollowTheIntervalTheDurationAndThePrice)
{
    struct Case
    {
        qint32 intervalo;
        qint32 dias;
        const char *valUn;
        qint32 doses;
        const char *total;
    };
    const Case cases[] = {
        {0, 10, "12.50", 0, "0"},      // no interval: nothing, whatever the duration and price
        {5, 3, "10", 12, "120"},       // 24 / 5 = 4.8 doses a day, cut to 4
        {24, 7, "3.33", 7, "23.31"},   // one a day
        {25, 7, "3.33", 0, "0"},       // more than a day between doses: none a day
        {8, 0, "12.50", 0, "0"},       // no duration
        {8, 5, "12.50", 15, "187.50"}, // three a day for five days
        {1, 1, "0.01", 24, "0.24"},    // every hour
        {12, 30, "0.07", 60, "4.20"},  // a whole cent count: no double on the way
        {6, 65535, "99999.99", 262140, "26213997378.60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.intervalo << "h x " << c.dias << " days at " << c.valUn);
        TReceituarioPetDto r;
        r.IntervaloHoras.SetValue(c.intervalo);
        r.DuracaoDias.SetValue(c.dias);
        r.ValUn.SetValue(Currency::fromSql(QString::fromLatin1(c.valUn)));
        EXPECT_EQ(c.doses, r.GetQtdeAplicacoes());
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.total)), r.GetValorTotal());
    }
}

TEST(ReceituarioPetDtoTest, ANewPrescriptionIsNewWithItsKeyAloneNotNullAndTheRouteSem)
{
    TReceituarioPetDto r;
    EXPECT_EQ(TState::New, r.State());
    EXPECT_EQ(QStringLiteral("receituario_pet"), r.GetTableName());
    EXPECT_FALSE(r.IdReceituarioPet.IsNull());
    EXPECT_EQ(0, r.IdReceituarioPet.Value());
    EXPECT_TRUE(r.ModoAdministracao.IsNull());
    EXPECT_EQ(TModoAdmin::Sem, r.ModoAdministracao.Value());
    EXPECT_EQ(0, r.GetQtdeAplicacoes());
    EXPECT_EQ(Currency(), r.GetValorTotal());
    r.IntervaloHoras.SetValue(8);
    EXPECT_EQ(TState::Insert, r.State());
}

TEST(ReceituarioPetDtoTest, RoutesAreNamedWithoutAccentsByTheirNumbers)
{
    const QStringList esperados{
        QStringLiteral("Sem"),          QStringLiteral("Auricular"),     QStringLiteral("Endovenosa"),
        QStringLiteral("Intradermica"), QStringLiteral("Intramuscular"), QStringLiteral("Intranasal"),
        QStringLiteral("Ocular"),       QStringLiteral("Oral"),          QStringLiteral("Parenteral"),
        QStringLiteral("Respiratoria"), QStringLiteral("Retal"),         QStringLiteral("Subcutanea"),
        QStringLiteral("Sublingual")};
    EXPECT_EQ(esperados, DtoReceituarioPet::TModoAdminNomes());
    TReceituarioPetDto r;
    r.ModoAdministracao.SetValue(TModoAdmin::Subcutanea);
    EXPECT_EQ(QStringLiteral("Subcutanea"), r.ModoAdministracao.AsString());
    EXPECT_EQ(QStringLiteral("11"), r.ModoAdministracao.GetValueToSQL());
    // The order of the fields is the order of the statements' columns and of the grid's.
    QStringList colunas;
    for (const TDtoProperty &p : r.Properties()) {
        colunas << p.Field->FieldName();
    }
    EXPECT_EQ((QStringList{"idReceituarioPet", "idVendaItem", "idPrescritor", "prescritor", "idProduto", "nome",
                           "valVenda", "modoAdministracao", "intervaloHoras", "dosagem", "duracaoDias", "dhInicio"}),
              colunas);
}

} // namespace Teste_Dto_ReceituarioPet
