// The sale that the printout tests print: an accented customer with an alphanumeric CNPJ, a
// plain item with a discount, a long-named item with a surcharge, a cancelled one and two
// square-metre items (one without measurements).
#pragma once

#include "core/Currency.h"
#include "fiscal/uDtoVenda.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>

namespace VendaImpressaoTeste {

// Fills a sale in memory with fixed values, so that the tests can compare its printout to the
// byte. Venda sets the header, customer, seller and plan, then adds each item through Item, which
// returns the new item so that the caller can set what only that one has. Items are appended and
// never cleared, so Venda needs a sale without items: a second call on the same sale would leave
// ten.
inline uDtoItensVenda::TItemVendaDto *Item(TVendaDto &v, int id, const QString &nome, const QString &un,
                                           const char *qtde, const char *valUn)
{
    auto *i = new uDtoItensVenda::TItemVendaDto;
    i->IdItem = id;
    // Item 1 gets product 101, so the two numbers can't be mistaken for each other in a printout.
    i->IdProduto = 100 + id;
    i->Nome = nome;
    i->Un = un;
    // Amounts are given as text with a decimal point, so 89.9 doesn't pass through a binary
    // fraction.
    i->Qtde = Currency::fromSql(QLatin1String(qtde));
    i->ValUn = Currency::fromSql(QLatin1String(valUn));
    v.Itens.Add(i);
    return i;
}

inline void Venda(TVendaDto &v)
{
    v.IdVenda = 123;
    v.DtVenda = QDate(2025, 3, 5);
    v.HrVenda = QTime(14, 30, 15);
    // The sale starts open; a test that needs a finalised one changes the status afterwards.
    v.Status = svAberta;
    v.TipoFrete = 1;
    v.Frete = Currency::fromSql(QStringLiteral("15.5"));
    v.VEntrada = Currency(50);
    v.QtdeParcelas = 3;
    v.VParcela = Currency::fromSql(QStringLiteral("40.3"));
    // The omega exists in neither Windows-1252 nor code page 850, so it shows what happens to a
    // character that can't be printed.
    v.Obs = QStringLiteral("Entregar à tarde Ω");
    v.Cliente = std::make_unique<TPessoaDto>(nullptr);
    v.Cliente->ForceId(20);
    v.Cliente->Razaosocial = QStringLiteral("JOÃO DA CONCEIÇÃO");
    v.Cliente->Cpfcnpj = QStringLiteral("12.ABC.345/01DE-35");
    v.Cliente->Rgie = QStringLiteral("123456");
    v.Cliente->Tel = QStringLiteral("(19)3232-1000");
    v.Cliente->Cel = QStringLiteral("(19)99999-0000");
    v.Cliente->Logradouro = QStringLiteral("Rua das Flores");
    v.Cliente->Numero = QStringLiteral("45");
    v.Cliente->Bairro = QStringLiteral("Cambuí");
    v.Cliente->Cidade = QStringLiteral("Campinas");
    v.Cliente->Uf = QStringLiteral("SP");
    v.Vendedor = std::make_unique<TPessoaDto>(nullptr);
    v.Vendedor->ForceId(7);
    v.Vendedor->Razaosocial = QStringLiteral("MARIA VENDEDORA");
    v.PlanoVenda = std::make_shared<TPlanoVendasDto>();
    v.PlanoVenda->IdPlanoVenda = 2;
    v.PlanoVenda->Nome = QStringLiteral("30/60/90");
    Item(v, 1, QStringLiteral("RAÇÃO PREMIUM 15KG"), QStringLiteral("UN"), "2", "89.9")
        ->VDesconto = Currency(5);
    Item(v, 2,
                             QStringLiteral("COLEIRA ANTIPULGAS PARA CÃES DE GRANDE PORTE COM FECHO DE SEGURANÇA"),
                             QStringLiteral("UN"), "1", "45")
        ->VAcrescimo = Currency::fromSql(QStringLiteral("1.25"));
    Item(v, 3, QStringLiteral("ITEM CANCELADO"), QStringLiteral("UN"), "1", "10")->Cancelado =
        QStringLiteral("S");
    auto *m2 = Item(v, 4, QStringLiteral("VIDRO"), QStringLiteral("M2"), "1.5", "100");
    // The measurements agree with the quantity of the item: 2 x 1.5 x 0.5 = 1.5 square metres.
    m2->QtdeM2 = Currency(2);
    m2->AlturaM2 = Currency::fromSql(QStringLiteral("1.5"));
    m2->LarguraM2 = Currency::fromSql(QStringLiteral("0.5"));
    Item(v, 5, QStringLiteral("LONA"), QStringLiteral("M2"), "1", "20");
}

} // namespace VendaImpressaoTeste
