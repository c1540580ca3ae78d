// The rules of the sale item editor that need no screen: a discount or surcharge typed as a
// percentage or an amount applied to an item (capped at 100 % and at the subtotal), when a typed
// one is set back, the quantity of goods sold by area, the guard against a sale finalised or
// cancelled on another workstation, the customer's purchase history with its texts and row
// colours, and the list of months for month choosers.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <memory>

class TConexao;
namespace uDtoItensVenda {
class TItemVendaDto;
}

class TRegrasItemVenda
{
public:
    enum TLado { Desconto, Acrescimo };

    // A typed discount is set back while the item carries a surcharge and no discount (and the
    // other way round): a percentage looks at the percentages, an amount at the amounts.
    static bool Bloqueado(const uDtoItensVenda::TItemVendaDto &item, TLado lado, bool percentual);
    // Applies the percentage or the amount to the item on its subtotal with the commission-3
    // share: the other side is cleared, the four figures rounded to two decimals. A percentage
    // above 100 is taken as 100, an amount above the subtotal as the subtotal. Raises the
    // calculator's message for a subtotal of 0.
    static void Aplicar(uDtoItensVenda::TItemVendaDto &item, TLado lado, bool percentual, Currency valor);
    // The quantity of an item sold by area: pieces x height x width, to four decimals.
    static Currency QtdeArea(Currency qtdeM2, Currency altura, Currency largura);

    // Whether the stored sale may still take the item: no row (not stored yet) or a status
    // "A" or "R" (any case). Raises on a database error.
    static bool VendaAberta(TConexao &conexao, qint64 idVenda);

    // The customer's last 20 purchases of a product in other sales, newest first, from the
    // parameters :idVenda, :idCliente and :idProduto.
    static QStringList SqlUltimasCompras();
    // The row colour of a history row by the sale's status: 0 normal, 1 blue ("R"), 2 red ("C"),
    // 3 green ("F"), compared upper-cased.
    enum TCor { Normal, Azul, Vermelho, Verde };
    static TCor CorDaLinha(const QString &status);

    static std::unique_ptr<QStringList> GetListaMeses();
};

// The same list as a free function, owned by the caller.
std::unique_ptr<QStringList> GetListaMeses();
