// The names of an enumeration for a list: trimmed, in ordinal order, so that an entry's index is
// the value's number; a type that is no enumeration is refused.
#include "core/Exception.h"
#include "core/uConvert.h"

#include <gtest/gtest.h>

namespace Teste_uConvert {

namespace uConvertTeste {

enum class TCor : int { Nenhuma = 0, Azul = 1, Verde = 2 };
// Padded as a grid-width table would be.
inline const QStringList &NomesEnum(TCor)
{
    static const QStringList nomes{QStringLiteral("Nenhuma "), QStringLiteral("  Azul"), QStringLiteral("Verde")};
    return nomes;
}

} // namespace uConvertTeste

TEST(TConvert, PopulateListEnumAppendsTrimmedNamesByNumber)
{
    using uConvertTeste::TCor;
    QStringList lista{QStringLiteral("já estava")};
    TConvert<TCor>::PopulateListEnum(lista);
    EXPECT_EQ((QStringList{QStringLiteral("já estava"), QStringLiteral("Nenhuma"), QStringLiteral("Azul"),
                           QStringLiteral("Verde")}),
              lista);

    QStringList so;
    TConvert<TCor>::PopulateListEnum(so);
    EXPECT_EQ(QStringLiteral("Verde"), so.at(int(TCor::Verde)));
}

TEST(TConvert, PopulateListEnumRefusesATypeThatIsNoEnumeration)
{
    QStringList lista;
    try {
        TConvert<int>::PopulateListEnum(lista);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("O Parâmetro passado não corresponde a um Tipo ENUM"), e.message());
    }
    EXPECT_TRUE(lista.isEmpty());
}

} // namespace Teste_uConvert
