// The sellers' field work against their sales: the sales map, one row per day of a period with
// the sales, attendances (sales begun and visits not finished), items and their averages, and
// the prospecting indicator, visits that asked for a quote and quotes that became finished
// sales, against the weekly target of visits. A zero divisor gives 0; a period whose end comes
// before its start is refused.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h" // TSqlRelatorio

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

class TConexao;

struct TDiaMapaVenda
{
    QDate Data;
    Currency totalVendas;
    qint64 numeroAtendimentos = 0;
    qint64 numeroVendas = 0;
    Currency totalItens;
    Currency ticketMedio;
    Currency ItensAdicionados;
    Currency taxaConversao;
    Currency PrecoMedio;
};

// The derived figures of one day or of the period's totals.
TDiaMapaVenda MedidasMapaVenda(const QDate &dia, Currency totalVendas, qint64 atendimentos, qint64 vendas,
                               Currency totalItens);

struct TMapaVenda
{
    QList<TDiaMapaVenda> Dias;
    TDiaMapaVenda Totais; // no date
};

// Raises "A data final não pode ser anterior à data inicial." for such a period.
void ConferirPeriodoMapa(const QDate &inicio, const QDate &fim);
// One day's four figures (totalVendas, numeroAtendimentos, numeroVendas, totalItens).
TSqlRelatorio SqlDiaMapaVenda(const QDate &dia, std::optional<qint64> idVendedor);
TMapaVenda CalcularMapaVenda(TConexao &conexao, const QDate &inicio, const QDate &fim,
                             std::optional<qint64> idVendedor);

struct TIndicadorProspeccao
{
    qint64 NaoSolicitou = 0;
    qint64 Solicitou = 0;
    qint64 NaoAprovou = 0;
    qint64 Aprovou = 0;
    qint64 Quantidade() const { return NaoSolicitou + Solicitou; }
};
TIndicadorProspeccao CalcularIndicadorProspeccao(TConexao &conexao, const QDate &inicio, const QDate &fim,
                                                 std::optional<qint64> idVendedor);
// The weekly target "vendas"/"metavisita" (20 when absent or not a number).
int MetaVisita(TConexao &conexao);
// -1 below the target, 0 on it, 1 above.
int ComparaMeta(qint64 quantidade, int meta);
// Monday and Sunday of the week of `dia`.
QDate SegundaDaSemana(const QDate &dia);
// "Lista Auxiliar de Vendedores" over every person that sells: "Id. Pessoa", "Razão Social",
// nomeFantasia, Cidade, UF, searched in every column, ordered by name.
QStringList SqlBuscaTodosVendedores();
