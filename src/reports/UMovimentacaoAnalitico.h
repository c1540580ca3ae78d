// The analytic movement report's statements and figures: the emitted notes and coupons of a
// period with their items, their receivables or payables and the per-product summary, the
// running totals of entries and exits, and the monospaced summary block.
#pragma once

#include "core/Currency.h"
#include "stock/URelatoriosEstoque.h" // TSqlRelatorio

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct TFiltroMovimentacaoAnalitico
{
    // Both ends included, to the second; a movement's instant is its date with its movement
    // time, else its emission time, else midnight.
    QDateTime Inicio;
    QDateTime Fim;
    QString ModoMov; // "E", "S" or empty for both
    QString Especie; // the species (especie, else tpNota), or empty
    std::optional<qint32> IdNatOp;
    std::optional<QString> CodTipoPg; // movements with an account of this payment type
    std::optional<qint64> IdProduto;  // movements with an item of this product
    std::optional<qint64> IdPessoa;
};

// The listed movements, entries and other non-exits first, then by id: idMovimentacao, modoMov,
// numNF, idPessoa, nomePessoa, dtMovimentacao, tpNota and the six totals.
TSqlRelatorio SqlMovimentacaoAnalitica(const TFiltroMovimentacaoAnalitico &filtro);
// A movement's items (of one product when given): idItem, idProduto, nome, un, valUn, qtde,
// cancelado, subTotal, bcICMS, vICMS, valOutrasDespesas, valDesconto, totalLiquido.
TSqlRelatorio SqlItensMovimentacaoAnalitica(qint64 idMovimentacao, std::optional<qint64> idProduto);
// Every account of a movement: conta, parcelas, dtVencimento, valor, dtBaixa, valBaixa, descricao.
TSqlRelatorio SqlPagamentosMovimentacao(qint64 idMovimentacao);
// Per product over the items of the listed movements (cancelled ones count): idProduto, nome,
// Entrada, Saida, Saldo.
TSqlRelatorio SqlResumoMovimentacao(const TFiltroMovimentacaoAnalitico &filtro);
// The species found in the movements, ordered.
QStringList SqlEspeciesMovimentacao();

// The six figures of a movement or of an item line.
struct TTotaisMovimento
{
    Currency TotalBruto, BcIcms, ValIcms, OutrDesp, Desconto, ValorTotal;
};

// The ENTRADA and SAÍDA rows: a movement or item of direction "E" adds to the entries, any
// other direction to the exits; each value rounded to four decimals as it is added.
struct TTotaisMovimentacao
{
    TTotaisMovimento Entrada;
    TTotaisMovimento Saida;
    void Zerar();
    void Adicionar(const QString &modoMov, const TTotaisMovimento &valores);
};

// The summary block, 100 characters wide: the head line, the rule of "=", one line per product.
QString CabecalhoResumoMovimentacao();
QString LinhaResumoMovimentacao(qint64 idProduto, const QString &nome, Currency entrada, Currency saida,
                                Currency saldo);
