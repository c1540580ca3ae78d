// The string list of the NF-e code takes no empty lines.
#include "fiscal/UFuncoesNFe.h"

#include <gtest/gtest.h>

namespace Teste_UFuncoesNFe {

namespace {

TEST(StringListNFeTest, EmptyLinesAreNotAdded)
{
    TStringListNFe l;
    EXPECT_EQ(0, l.Add(QStringLiteral("A")));
    EXPECT_EQ(-1, l.Add(QString()));
    EXPECT_EQ(-1, l.Add(QStringLiteral("")));
    EXPECT_EQ(1, l.Add(QStringLiteral(" ")));
    EXPECT_EQ(QStringList({QStringLiteral("A"), QStringLiteral(" ")}), l);
}

} // namespace

} // namespace Teste_UFuncoesNFe
