// Changes of many products at once: one or two columns of every product whose NCM begins with
// a position, or of every product of a group (optionally only those a supplier supplies), in
// one statement with every value bound and committed; the group's average cost percentages;
// and the recalculation of a group's sale prices over the shared product query, committed
// whole or not at all.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class TConexao;
class TDataSet;

// How a column takes its value.
enum class TTipoAjuste {
    Valor,      // the value
    Percentual, // the stored value plus the stored value x the value (a fraction)
    ComOrigem,  // each product's own origin digit (column Origem, "0" when empty) before the value
};

// One column set by a bulk update. The column comes from the caller's fixed table and must be
// one of the product columns these updates write; the value is always bound.
struct TAjusteCampo
{
    QString Coluna;
    QVariant Valor;
    TTipoAjuste Tipo = TTipoAjuste::Valor;
    QString Origem;
};

// A position of the NCM: 4 to 8 digits, kept as text so that chapters 01 to 09 are reached.
bool PosicaoNcmValida(const QString &posicao);

// UPDATE produtos of the columns and dtAtualizacao = hoje where ncm begins with the position,
// then a commit. The number of products changed. Raises "AjustarPorPosicaoNcm: ..." (nothing
// changed) for an invalid position, a column outside the list or a database error.
int AjustarPorPosicaoNcm(TConexao &conexao, const QString &posicao, const QList<TAjusteCampo> &campos,
                         const QDate &hoje);
// The same over the products of a group, only those of the supplier when idFornecedor is not 0.
int AjustarPorGrupo(TConexao &conexao, int idGrupo, int idFornecedor, const QList<TAjusteCampo> &campos,
                    const QDate &hoje);

// The averages of the cost percentages of a group's products (every product for group 0).
struct TMediasGrupo
{
    Currency PDescontoComp, PImpCompra, PFrete, PSeguro, POutrDesp, PIPIEnt, PCusto, PLucro, PComissao, PImpVenda;
};
TMediasGrupo MediasGrupo(TConexao &conexao, int idGrupo);

// --- Sale-price recalculation ------------------------------------------------------------------

enum class TAcaoPercentual { Somar = 0, Substituir = 1 };

// A percentage of the price page: applied only when ticked.
struct TPercentualMarcado
{
    bool Marcado = false;
    Currency Valor;
};

struct TRecalculoPrecos
{
    TAcaoPercentual Acao = TAcaoPercentual::Somar;
    bool ObterImpCompra = false; // the purchase tax becomes the product's entry ICMS + COFINS + PIS
    bool ObterImpVenda = false;  // the sale tax becomes its exit SN + ICMS + COFINS + PIS + IPI
    TPercentualMarcado DescCompra, ImpCompra, Frete, Seguro, OutrasDesp, IPI, Custo, Lucro, Comissao, ImpVenda;
};

// Substituir: the value; Somar: the stored one plus the value, four decimals, never below zero.
Currency AplicarPercentual(TAcaoPercentual acao, Currency atual, Currency valor);

// Walks the group's products (the supplier's only when idFornecedor is not 0) on the shared
// product query: the ticked percentages, the sale-price calculator's forward calculation,
// valAquisicao, custo, valVenda, dtCadastro when empty and dtAtualizacao, each row posted, and
// one commit at the end. `progresso` hears (done, total) after each product. On any failure
// the walk's rows are undone (the rest of the transaction stays) and the error raised again.
// The query's filter is put back as it was in both cases. The number of products.
int RecalcularPrecosGrupo(TDataSet &produtos, int idGrupo, int idFornecedor, const TRecalculoPrecos &opcoes,
                          const QDate &hoje, const std::function<void(int, int)> &progresso = {});
