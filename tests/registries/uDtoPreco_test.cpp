// Price tiers: the unit price read with three decimals from the four it keeps, the copy that
// keeps that reading, and the owning list's replacement and cloning.
#include "core/uObjList.h"
#include "registries/uDtoPreco.h"

#include <gtest/gtest.h>

namespace Teste_uDtoPreco {

TEST(PrecoDto, PriceIsReadWithThreeDecimals)
{
    struct Case
    {
        qint64 guardado; // ten-thousandths
        qint64 lido;
    };
    const Case cases[] = {
        {101234, 101230}, {101236, 101240}, {101235, 101240}, {101225, 101220}, {100000, 100000}, {-101236, -101240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guardado);
        TPrecoDto p;
        p.SetValor(Currency::fromRaw(c.guardado));
        EXPECT_EQ(Currency::fromRaw(c.lido), p.Valor());
        EXPECT_EQ(Currency::fromRaw(c.lido), p.Valor()); // every reading starts from what is kept
        EXPECT_EQ(Currency::fromRaw(c.lido), p.Clone()->Valor());
    }
}

TEST(PrecoDto, CloneCopiesEveryValueAndClearEmpties)
{
    TPrecoDto p;
    p.PComissao = Currency(5);
    p.Descricao = QStringLiteral("Atacado acima de 10");
    p.ID = 3;
    p.Nome = QStringLiteral("ATACADO");
    p.QtdeMinima = 10;
    p.SetValor(Currency::fromRaw(101236));
    const auto c = p.Clone();
    EXPECT_EQ(Currency(5), c->PComissao);
    EXPECT_EQ(p.Descricao, c->Descricao);
    EXPECT_EQ(3, c->ID);
    EXPECT_EQ(p.Nome, c->Nome);
    EXPECT_EQ(10, c->QtdeMinima);
    // The copy keeps 10.124 itself: read with more decimals it stays 10.124.
    c->SetValor(c->Valor());
    EXPECT_EQ(Currency::fromRaw(101240), c->Valor());

    p.Clear();
    EXPECT_EQ(Currency(), p.PComissao);
    EXPECT_TRUE(p.Descricao.isEmpty());
    EXPECT_EQ(0, p.ID);
    EXPECT_TRUE(p.Nome.isEmpty());
    EXPECT_EQ(0, p.QtdeMinima);
    EXPECT_EQ(Currency(), p.Valor());
}

TEST(ListaPrecosDto, ReplaceCloneAndIndexErrors)
{
    TListaPrecosDto lista;
    for (int q : {0, 10}) {
        auto p = std::make_unique<TPrecoDto>();
        p->QtdeMinima = q;
        const qsizetype antes = lista.Count();
        EXPECT_EQ(antes, lista.Add(p.release()));
    }
    auto troca = std::make_unique<TPrecoDto>();
    troca->QtdeMinima = 50;
    TPrecoDto *novo = troca.get();
    lista.SetObject(1, troca.release());
    EXPECT_EQ(novo, lista.GetObject(1));
    EXPECT_EQ(2, lista.Count());

    const auto copia = lista.Clone();
    ASSERT_EQ(2, copia->Count());
    EXPECT_NE(lista.GetObject(0), copia->GetObject(0));
    EXPECT_EQ(0, copia->GetObject(0)->QtdeMinima);
    EXPECT_EQ(50, copia->GetObject(1)->QtdeMinima);
    EXPECT_EQ(0, TListaPrecosDto::Clone(nullptr)->Count());

    EXPECT_THROW(lista.GetObject(2), EListError);
    auto fora = std::make_unique<TPrecoDto>();
    EXPECT_THROW(lista.SetObject(-1, fora.get()), EListError);
    EXPECT_EQ(2, lista.Count());
}

} // namespace Teste_uDtoPreco
