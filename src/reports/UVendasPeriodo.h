// The sales of a period: the statement of the finished sales with their customer, seller and
// plan under the report's filters, the items of one sale with their cost, real profit and the
// company's own cost, the seller linked to an operator, and the commission text of a sale.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

class TDataSet;

struct TFiltroVendasPeriodo
{
    std::optional<qint32> IdVendedor;
    std::optional<qint64> IdCliente;
    std::optional<qint32> IdClassificacao;
    enum TPlano { Todos, AVista, APrazo, UmPlano } Plano = Todos;
    qint32 IdPlanoVenda = 0; // for UmPlano
    QDateTime Inicio;
    QDateTime Fim;
};
// idVenda, idCliente, Cliente, tel, cel, idVendedor, Vendedor, comissao, idPlanoVenda, plano,
// status, dtVenda, pDesconto, vDesconto, vEntrada, qtdeParcelas, vParcela, subtotal, vTotal;
// finished sales with a total above zero, by id.
TSqlRelatorio SqlVendasPeriodo(const TFiltroVendasPeriodo &f);
// Every item of the sale (the cancelled ones too): idItem, nome, un, qtde, valUn, vDesconto,
// vTotal, CustoTotal, LUCROREAL, CustoEmpresa.
TSqlRelatorio SqlItensVendasPeriodo(qint64 idVenda);
// The items of every sale SqlVendasPeriodo(f) gives, in one statement: idVenda and the columns
// above, by sale (a sale's items in no set order: ItensDaVendaPeriodo puts them in item order).
TSqlRelatorio SqlItensVendasPeriodo(const TFiltroVendasPeriodo &f);

// An item of a sale as the report prints and sums it.
struct TItemVendaPeriodo
{
    qint64 IdItem = 0;
    QString Nome;
    QString Un;
    Currency Qtde;
    Currency ValUn;
    Currency VDesconto;
    Currency VTotal;
    Currency CustoTotal;
    Currency LucroReal;
    Currency CustoEmpresa;
};
// The items of sale idVenda, by item number, from `itens` opened on SqlItensVendasPeriodo(f) and
// walked with the sales of SqlVendasPeriodo(f): it moves past earlier sales' items and stops on
// the next sale's first item, so it reads forward only.
QVector<TItemVendaPeriodo> ItensDaVendaPeriodo(TDataSet &itens, qint64 idVenda);
// The sellers linked to the operator in `setores_por_operador`: idPessoa, razaoSocial.
TSqlRelatorio SqlVendedorDoOperador(qint32 idOperador);
// "5,00% 5,00$": the commission's share of the sale's total and the commission.
QString TextoComissaoVenda(Currency comissao, Currency vTotal);
