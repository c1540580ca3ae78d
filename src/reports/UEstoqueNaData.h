// The stock balance of every product taken from the movement records themselves, at an instant
// or now, by the rule of the stock triggers that keep `produtos_estoque`: an item counts when
// its movement is emitted, the item is live and its operation code moves stock; components
// consumed by composed products are subtracted; items of own production count only when the
// company's setting says so. The statements of the inventory and of the stock position.
#pragma once

#include "stock/URelatoriosEstoque.h" // TSqlRelatorio, a statement with its bound values

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// What the balance looks at.
struct TFiltroSaldo
{
    // The instant of the balance; without one every movement counts (the balance now).
    std::optional<QDateTime> Instante;
    // One stock location, or every one.
    std::optional<qint32> IdEstoque;
    // Only items with one of these operation codes (none: no condition).
    QStringList Cfops;
    // Checked tax situation codes; on the products' own code when CstDoCadastro, else on the items'.
    QStringList Csts;
    bool CstDoCadastro = true;
    // The stored codes are the origin digit and the CST (RegimeICMS::UsaCST of the company's CRT:
    // 2 and 3): a stored code matches by its last two characters; false: CSOSNs, matched whole.
    bool CstComOrigem = false;
    // Conditions on the product.
    std::optional<qint32> IdGrupo;
    std::optional<qint32> IdMarca;
    QString Status; // "A", "I" or empty for every product
    // Items count only for a product of a group that is not a service group ("S"); a product
    // without a group then counts none (its balance is minus what it consumed). The stock position.
    bool SoGruposDeProdutos = false;
};

// Per product: grupo, idProduto, nome, un, valCompra, valVenda, EstoqueMin and `estoqueCalc`, the
// balance; ordered by group description and product name. `apenasPositivos` keeps only the
// products whose balance is above zero. `idTabelaPreco`: `valVenda` is that table's price when it
// has one for the product, and `subTotal` = estoqueCalc x valVenda.
TSqlRelatorio SqlSaldosEstoque(const TFiltroSaldo &filtro, bool apenasPositivos,
                               std::optional<qint32> idTabelaPreco = std::nullopt);

// The inventory at an instant: only positive balances.
TSqlRelatorio SqlInventario(const TFiltroSaldo &filtro);
// The stock position now (no instant, no code lists, items only of products in a group that is
// not a service group): every product that passes the filters.
TSqlRelatorio SqlPosicaoEstoque(const TFiltroSaldo &filtro, std::optional<qint32> idTabelaPreco);

// The codes of coded entries ("[5102] VENDA" gives "5102"), in order; entries without a code are left out.
QStringList CodigosDosItens(const QStringList &itens);
