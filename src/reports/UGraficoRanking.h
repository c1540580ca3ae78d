// The pie-chart rankings of the management screens: best-selling products, best customers by
// sales and by payments, the sellers' share, customers per accountant, and on-time against late
// receipts. Each ranking is one statement per key ordered by its measure plus one total
// statement; the rows get their share of the total and the running share, and an "Outros" row
// with what the ranking left out.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h" // TSqlRelatorio

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TConexao;

enum class TGraficoRanking {
    Produtos,         // the best-selling products
    ClientesVendas,   // the best customers by sales
    Vendedores,       // the sellers' share
    ClientesContas,   // the best customers by amounts paid
    Contadores,       // customers per accountant firm
};

// One slice: the in-memory table's row.
struct TLinhaRanking
{
    qint64 Id = 0; // 0 on "Outros"
    QString Nome;
    QString UN;      // the products' unit ("UN" on "Outros")
    Currency Medida; // Qtde or Valor, rounded to two decimals
    Currency pSimples;
    Currency pAcumulado;
};

struct TFiltroGrafico
{
    QDateTime Inicio;
    QDateTime Fim;
    std::optional<qint64> IdVendedor;
    std::optional<qint64> CodCidade;
    std::optional<qint64> IdFirma;
    // Products: 0 "Quant.", 1 "V. Custo", 2 "V. Venda". Customers by payments: 0 "Todos",
    // 1 "Em Dia". Accountants ("Mensalista"): 0 "Todos", 1 "Sim", 2 "Não".
    int Tipo = 0;
    // Rows ranked; 0 lists every row (products and customers by sales only).
    int N = 10;
};

// The ranking statement (columns id, nome, un, medida; best first) and the total statement
// (one column, medida).
TSqlRelatorio SqlRanking(TGraficoRanking grafico, const TFiltroGrafico &filtro);
TSqlRelatorio SqlTotalRanking(TGraficoRanking grafico, const TFiltroGrafico &filtro);

// measure / total x 100 in ten-thousandths, halves away from zero; 0 when the total is 0.
Currency PercentualRanking(Currency medida, Currency total);
// The table from the ranked rows (measures as read) and the total: shares and running shares,
// then "Outros" with the rest when `comOutros` (never below 0). Shares only when `comPercentuais`.
QList<TLinhaRanking> MontarRanking(const QList<TLinhaRanking> &ranking, Currency total, bool comPercentuais,
                                   bool comOutros, const QString &unOutros = QString());
// Whether the screen adds "Outros" and shares for this choice of N.
bool RankingComOutros(TGraficoRanking grafico, int n);
bool RankingComPercentuais(TGraficoRanking grafico);

// Runs both statements and builds the table.
QList<TLinhaRanking> CalcularRanking(TConexao &conexao, TGraficoRanking grafico, const TFiltroGrafico &filtro);

// "Top Dez produtos mais vendidos" (10, "produtos mais vendidos"), `todos` when n is 0.
QString TituloRanking(int n, const QString &resto, const QString &todos);

// On time against late: the paid credit accounts due in the period (of the city's persons),
// written off not later than the due date plus 1 + `diasAtrazo` days, and the others.
struct TEmDiaAtrazados
{
    Currency EmDia;
    Currency Atrazados;
};
TSqlRelatorio SqlEmDiaAtrazados(const QDate &inicio, const QDate &fim, std::optional<qint64> codCidade, int diasAtrazo);
TEmDiaAtrazados CalcularEmDiaAtrazados(TConexao &conexao, const QDate &inicio, const QDate &fim,
                                       std::optional<qint64> codCidade, int diasAtrazo);
// The tolerance "DiasAtrazo" of group "contas" (0 when absent or not a number).
int DiasAtrazo(TConexao &conexao);
