// The customer card: the statements of the customer with his city and last purchase, of his
// purchases item by item and of his receivables in a period, and the fixed-width text blocks
// of the purchases, the open receivables and the received ones with their totals.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDate>
#include <QList>
#include <QStringList>

// Every column of the person with `cidade`, `uf` (a person without a known city gives no row)
// and `ultimaCompra`, the latest emitted exit movement of the person.
TSqlRelatorio SqlFichaCliente(qint64 idPessoa);
// Live items that move stock of the person's emitted exit movements in the period (no
// adjustment, damage or transfer notes): idMovimentacao, dtMovimentacao, qtde, valUn, subTotal,
// desconto, nome.
TSqlRelatorio SqlFichaCompras(qint64 idPessoa, const QDate &inicio, const QDate &fim);
// The person's receivables not cancelled due in the period: idConta, historico, status,
// dtVencimento, valor, dtBaixa, valBaixa.
TSqlRelatorio SqlFichaContas(qint64 idPessoa, const QDate &inicio, const QDate &fim);
// "Lista auxiliar de Clientes": the customers, ordered by id or by name.
QStringList SqlBuscaClientes(bool porNome);

struct TCompraFicha
{
    qint64 IdMovimentacao = 0;
    QDate Data;
    QString Produto;
    Currency Qtde;
    Currency ValUn;
    Currency SubTotal;
    Currency Desconto;
};
// One line per item, the rule and "Total:", "Desconto:", "Total Geral:".
QStringList LinhasComprasFicha(const QList<TCompraFicha> &compras);

struct TContaFicha
{
    qint64 IdConta = 0;
    QString Historico;
    QString Status;
    QDate Vencimento;
    Currency Valor;
    QDate Baixa;
    Currency ValBaixa;
};
// The open receivables (status "A") and the others, each block with its rule and "Valor:".
QStringList LinhasContasAbertasFicha(const QList<TContaFicha> &contas);
QStringList LinhasContasRecebidasFicha(const QList<TContaFicha> &contas);
