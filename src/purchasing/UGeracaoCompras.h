// Purchase-order generation without widgets: the products at or near their minimum stock, one
// row per product and linked supplier, and the open orders written from the rows with a
// quantity to buy, one per supplier, in one unit of work.
#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TConexao;
class TDM1;

struct TCandidatoCompra
{
    qint64 idProduto = 0;
    qint64 idFornecedor = 0;
    QString nome;
    Currency estoque;
    Currency estoqueMin;
    QString razaoSocial;
    Currency ValUn; // the product's purchase price
    Currency QtdeCompra;
};

// The typed margin over the minimum ("2,5"), read in the workstation's way with the comma as the
// decimal separator, to four decimals; 0 when it is not a number.
Currency QuantidadeAcimaMinimoCompra(const QString &texto);

// The products with a stock row and a supplier link whose stock is at most their minimum (plus
// `acima` when not `somenteMinimo`), for one supplier when `idFornecedor` is above 0; by
// supplier, then name; a product linked twice to one supplier once. Every quantity starts at 0.
QList<TCandidatoCompra> CarregarProdutosCompra(TConexao &conexao, bool somenteMinimo, Currency acima,
                                               qint64 idFornecedor);

// One open order per supplier for the rows whose quantity is above 0 (rows of one supplier
// together give one order), items numbered from 1, subtotal quantity x unit value, the order's
// total their sum; committed once. The number of orders written: 0 writes nothing. A failure
// is raised after everything is undone.
int GerarPedidosCompra(TDM1 &dm, const QList<TCandidatoCompra> &candidatos, const QDateTime &agora);
