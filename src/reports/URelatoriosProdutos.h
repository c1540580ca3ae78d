// The statements of the product, consumption and vehicle-cost reports, and the vehicle's
// kilometres and cost per kilometre. Every chosen id, code and date is a bound value.
#pragma once

#include "core/Currency.h"
#include "stock/URelatoriosEstoque.h" // TSqlRelatorio

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Every product with each of its suppliers (a product of two suppliers on two rows): idProduto,
// nome, estoque, EstoqueMin, valCompra, idFornecedor, Fornecedor ("SEM FORNECEDOR" without one);
// by supplier id, then product id.
TSqlRelatorio SqlProdutoFornecedor(std::optional<qint64> idFornecedor);
// Active products with a stored balance below their minimum, per supplier: idProduto, Produto,
// EstoqueMin, valCompra, estoque, FaltaEstoque, FaltaPreco, Fornecedor, tel; by supplier name.
TSqlRelatorio SqlProdutoEstoqueMinimo(std::optional<qint64> idFornecedor);
// Every product (any status) with its group and its price in a table: idProduto, Produto,
// Grupo, un, valVenda; by name.
TSqlRelatorio SqlRelacaoSimplesProduto(std::optional<qint32> idGrupo, std::optional<qint32> idTabelaPreco);
// Active products that are not of third parties: idProduto, Produto, valAquisicao, valVenda; by name.
TSqlRelatorio SqlComposicao(std::optional<qint32> idGrupo, std::optional<qint64> idProduto);
// The components of a product: idComponente, Produto, qtde, valAquisicao, subTotal.
TSqlRelatorio SqlComponentes(qint64 idComposto);
// The products handed out on authorised requests answered in the period, per sector of the
// requester and product: Setor, idProduto, Produto, Qtde, valCompra, SubTotal, dtResposta and
// Solicitante of the group's last answered request; by sector, product.
TSqlRelatorio SqlSaidaPorSetor(std::optional<qint32> idSetor, const QDate &inicio, const QDate &fim);
// The cash-book entries of an account and its sub-accounts between two instants: idLivroCaixa,
// dtLancamento, historico, leitura, valor; by date, reading, text.
TSqlRelatorio SqlCustoVeiculo(const QString &codContasCaixa, const QDateTime &inicio, const QDateTime &fim);

// The summary of a vehicle's entries.
struct TCustoVeiculo
{
    Currency TotalKm;    // the largest reading minus the smallest (never negative)
    Currency TotalCusto; // the sum of the values
    Currency CustoKm;    // TotalCusto / TotalKm to four decimals; 0 when TotalKm is not above 0
};
// Readings that are null count as no reading.
TCustoVeiculo CalcularCustoVeiculo(const QList<std::optional<Currency>> &leituras, const QList<Currency> &valores);
