// What the stock reports ask of the database, without widgets: the product search they share,
// the statements of the stock-per-location cross-tab, the transfer history, the entries and
// exits per product and the prices per product, and the stock ABC curve computed in full.
// Every value reaches the statements as a bound parameter; locations and price tables become
// fixed column aliases (loc1..loc7, p1..p7) and their names are only captions.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;

// A statement with its bound values.
struct TSqlRelatorio
{
    QStringList SQL;
    QVariantMap Parametros;
};

// The columns of the search over active products the movement history and the stock reports
// open ("Lista auxiliar de Produtos"), for the search dialog ('%%' is the typed text's slot);
// "Tipo Manufatura" only for the movement history.
QStringList SqlBuscaProdutosEstoque(bool comManufatura);

// A number as the reports print it: thousands separators, at least `minimo` and at most
// `maximo` decimals (at most 4), "1.234,50" or "1,234" for 2 and 3.
QString TextoNumeroRelatorio(const Currency &valor, int minimo, int maximo);

// Item `i` of movement `m` counts for stock: effective movement, live item, and an operation
// code that moves stock (none, or one whose `estoque` is 0) - the rule of the stock triggers.
QString SqlItemContaEstoque();

// The movement types of a type filter (movimentacao.tpNota).
QStringList CodigosAjuste();
QStringList CodigosAvaria();
QStringList CodigosNota();
QStringList CodigosTransferencia();

// A location or a price table shown as a column of a cross-tab.
struct TColunaRelatorio
{
    qint32 Id = 0;
    QString Titulo; // the name with its blanks as "_", as the column title shows it
};

// At most this many locations or price tables side by side on the page.
inline constexpr int MaxColunasRelatorio = 7;

// ---- stock per location ----

// The active locations among `marcados` (every active one when none is), by key, at most 7.
QList<TColunaRelatorio> LocaisEstoquePorLocal(TConexao &conexao, const QList<qint32> &marcados);

// The products of the cross-tab and of the prices per product.
struct TFiltroProdutos
{
    qint64 IdProduto = 0; // chosen product: the group and the status do not apply
    qint32 IdGrupo = 0;   // 0: every group
    QString Status;       // "A", "I" or empty for every product
};
using TFiltroEstoquePorLocal = TFiltroProdutos;

// One row per product: `produto` (key padded to 8, "-", name), `total` and loc1..locN, the
// stock figure of each location in order; ordered by name.
TSqlRelatorio SqlEstoquePorLocal(const QList<TColunaRelatorio> &locais, const TFiltroEstoquePorLocal &filtro);

// ---- transfer history ----

enum class TOrdemTransferencia { Origem = 0, Destino = 1, Data = 2, Produto = 3 };

struct TFiltroTransferencia
{
    QDate Inicio;
    QDate Fim;
    qint32 IdOrigem = 0;  // 0: every location
    qint32 IdDestino = 0; // 0: every location
    qint64 IdProduto = 0; // 0: every product
    TOrdemTransferencia Ordem = TOrdemTransferencia::Data;
};

// One row per transferred item: `dtMovimentacao` (dd/MM/yy), `produto`, `qtde`, `origem` and
// `destino`; each exit item is paired with the entry item of the same transfer, item number
// and product, so a transfer holding one product twice lists both lines; an exit without its
// entry (or with the entry at another destination than the one chosen) is left out.
TSqlRelatorio SqlHistoricoTransferencia(const TFiltroTransferencia &filtro);

// ---- entries and exits per product ----

enum class TTipoEntradaSaida { Todos = 0, Ajuste = 1, Avarias = 2, Notas = 3, Transferencias = 4 };

struct TFiltroEntradaSaida
{
    QDateTime Inicio;
    QDateTime Fim;
    qint32 IdGrupo = 0;   // 0: every group
    qint64 IdProduto = 0; // 0: every product
    qint32 IdEstoque = 0; // 0: every location
    QString Status;       // "A", "I" or empty
    TTipoEntradaSaida Tipo = TTipoEntradaSaida::Todos;
};

// One row per product with a group: `idProduto`, `descricao` (the group), `nome`,
// `saldoInicial`, `entrada`, `saida` and `saldoFinal`; ordered by group and name. A movement
// without a time of day counts at its day's midnight.
TSqlRelatorio SqlEntradaSaidaProdutos(const TFiltroEntradaSaida &filtro);

// ---- prices per product ----

// The active price tables among `marcadas` (the first active ones when none is), by key, at most 7.
QList<TColunaRelatorio> TabelasPrecosPorProduto(TConexao &conexao, const QList<qint32> &marcadas);

using TFiltroPrecosPorProduto = TFiltroProdutos;

// One row per product: `produto` (key padded to 5, "-", name), `valVenda` and p1..pN, the sale
// value of the product in each table (null when the table has none); ordered by name.
TSqlRelatorio SqlPrecosPorProduto(const QList<TColunaRelatorio> &tabelas, const TFiltroPrecosPorProduto &filtro);

// ---- stock ABC curve ----

enum class TTipoCurvaAbc { Quantidade = 0, Custo = 1, Venda = 2 };

struct TLinhaCurvaAbc
{
    qint64 IdProduto = 0; // 0 on "Outros"
    QString Nome;
    Currency Qtde;       // the measure, two decimals
    Currency PSimples;   // share of the total in percent, two decimals
    Currency PAcumulado; // running share in percent, two decimals
};

struct TFiltroCurvaAbc
{
    QDateTime Inicio;
    QDateTime Fim;
    int Exibidos = 10; // N; 0 shows every product and no "Outros"
    TTipoCurvaAbc Tipo = TTipoCurvaAbc::Quantidade;
    qint32 IdEstoque = 0; // 0: every location
};

// The curve: the active products outside service groups ranked by their net stock movement of
// the period (measured in quantity, at cost or at sale value), products whose quantity went
// down left out, the first N with their shares, then "Outros" with the rest (when N > 0).
QList<TLinhaCurvaAbc> CalcularCurvaAbc(TConexao &conexao, const TFiltroCurvaAbc &filtro);

// "Top Dez produtos do estoque" for 10; "Todos os Produtos" for 0.
QString TituloCurvaAbc(int exibidos);
// The caption of the measure: "Quant.", "V. Custo", "V. Venda".
QString LegendaCurvaAbc(TTipoCurvaAbc tipo);
