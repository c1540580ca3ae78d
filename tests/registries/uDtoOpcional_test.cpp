// The list of optional add-ons: its last add-on, replacement, cloning and index errors.
#include "core/uObjList.h"
#include "registries/uDtoOpcional.h"

#include <gtest/gtest.h>

namespace Teste_uDtoOpcional {

TEST(ListaOpcionaisDto, LastReplaceCloneAndIndexErrors)
{
    TListaOpcionaisDto lista;
    EXPECT_THROW(lista.Last(), EListError);
    EXPECT_THROW(lista.GetObject(0), EListError);

    const TOpcionalDto novo;
    EXPECT_EQ(0, novo.ID);
    EXPECT_TRUE(novo.Nome.isEmpty());
    EXPECT_EQ(0, novo.Qtde);
    EXPECT_EQ(Currency(), novo.Valor);
    EXPECT_FALSE(novo.Checked);

    for (qint64 id : {3000000001LL, 2LL}) {
        auto o = std::make_unique<TOpcionalDto>();
        o->ID = id;
        o->Nome = QStringLiteral("BORDA");
        o->Qtde = 2;
        o->Valor = Currency::fromRaw(25000);
        o->Checked = true;
        lista.Add(o.release());
    }
    EXPECT_EQ(2, lista.Last()->ID);

    const auto copia = lista.Clone();
    ASSERT_EQ(2, copia->Count());
    const TOpcionalDto &c = *copia->GetObject(0);
    EXPECT_NE(lista.GetObject(0), &c);
    EXPECT_EQ(3000000001LL, c.ID);
    EXPECT_EQ(QStringLiteral("BORDA"), c.Nome);
    EXPECT_EQ(2, c.Qtde);
    EXPECT_EQ(Currency::fromRaw(25000), c.Valor);
    EXPECT_TRUE(c.Checked);
    EXPECT_EQ(0, TListaOpcionaisDto::Clone(nullptr)->Count());

    auto troca = std::make_unique<TOpcionalDto>();
    troca->ID = 9;
    lista.SetObject(1, troca.release());
    EXPECT_EQ(9, lista.Last()->ID);
    EXPECT_EQ(2, copia->Last()->ID); // the clone keeps its own add-ons
    auto fora = std::make_unique<TOpcionalDto>();
    EXPECT_THROW(lista.SetObject(2, fora.get()), EListError);
}

} // namespace Teste_uDtoOpcional
