// The counter clerk's product search and price query without its window: the search
// statement and its pattern, the figures of a sale under a plan (every step on Currency,
// rounded to the nearest ten-thousandth with ties to even), the value and percentage
// conversions, the plan's limits and the number of its instalments.
#pragma once

#include "core/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

// x rounded to `casas` decimals (0..4), an exact half to the even last decimal.
Currency ArredondarPar(Currency x, int casas);

class TConexao;

// The products among which the first rows of a search lie: `Varrer` when the statement must
// read the products themselves (a short or wildcard word, a word found in too many tokens),
// else `Ids`, a superset of the first `limite` matching products in the statement's order.
struct TCandidatosPesquisa
{
    bool Varrer = true;
    QList<qint64> Ids;
};

// The search statement: ":idTabela" the price table (0 the products' own price), ":padrao"
// the bound LIKE pattern of all twelve columns, ":pesquisar" 0 to match no product at all;
// ordered by the name and then the key, without a limit of its own. With candidates that are
// not `Varrer`, it reads only those products.
QStringList MontarSQLPesquisaProduto(const TCandidatosPesquisa *candidatos = nullptr);

// The candidates of the search of `sFiltro` for its first `limite` rows: the first products in
// the order of their names that hold every typed word in their tokens' suffixes
// (`produtos_sufixos`), the words' products walked together along that order, with the groups
// and brands whose texts match, and the prices and stocks when the words can be part of a number.
TCandidatosPesquisa CandidatosPesquisaProduto(TConexao &conexao, const QString &sFiltro, bool bEmBranco, int limite);

struct TPadraoPesquisa
{
    QString Padrao;
    bool Pesquisar = true; // false: the open-empty list
};
// The pattern of a search text: with more characters than the threshold (1 in open-empty
// mode, else 0) every blank becomes "%"; the words must appear in that order in one column.
TPadraoPesquisa PadraoPesquisa(const QString &sFiltro, bool bEmBranco);

// The plan row that the figures read.
struct TPlanoPesquisa
{
    bool Lido = false;
    Currency EntradaMin, DescontoMax, AcrescimoMax;
    QString Intervalo;
};

// 0 for an empty interval; else 1 plus one per backslash, the character after each counted
// backslash skipped (so a doubled backslash counts once).
int GetQtdeParcelas(const QString &intervalo);

// A figure field's text (digits and a decimal comma); false when it is no number.
bool LerNumero(const QString &texto, Currency &valor);
// Money fields: two decimals (ties to even), decimal comma, no thousands separator.
QString TextoMoeda(Currency valor);
// Percentages and converted values: the shortest form, decimal comma.
QString TextoGeral(Currency valor);

struct TDadosCalculo
{
    Currency Preco;
    Currency Qtde;
    Currency Entrada;    // the typed down payment
    Currency PDesconto;  // %
    Currency PAcrescimo; // %
    bool EntradaMenor = false;
};

struct TFigurasPesquisa
{
    bool Calculado = false; // false: T was 0 and nothing changes
    Currency T, D, A, G, E, P;
    int Parcelas = 0;
};

TFigurasPesquisa CalcularFiguras(const TDadosCalculo &dados, const TPlanoPesquisa &plano);

// RT(valor / base x 100, 3) and RT(percentual / 100 x base, 3) as texts; false, with the
// output untouched, for a text that is no number or a zero base.
bool ValorParaPercentual(const QString &valor, Currency base, QString &percentual);
bool PercentualParaValor(const QString &percentual, Currency base, QString &valor);

// The limit checks' conditions and the prompts' texts.
bool DescontoExcede(Currency pDesconto, const TPlanoPesquisa &plano);
bool AcrescimoExcede(Currency pAcrescimo, const TPlanoPesquisa &plano);
bool EntradaAbaixo(Currency entrada, Currency G, const TPlanoPesquisa &plano);
QString TextoLimiteDesconto(const TPlanoPesquisa &plano);
QString TextoLimiteAcrescimo(const TPlanoPesquisa &plano);
QString TextoLimiteEntrada(const TPlanoPesquisa &plano);

// The name of an operator's remembered search: the main window's name, "_", the operator,
// "_", the caption with blanks as "_" and without accents.
QString NomeConsultaPesquisa(const QString &janela, const QString &idOperador, const QString &caption);
