// The income statement over the chart of cash accounts: each account's total for a period from
// its source (settled accounts, the cash book or the finished sales), the groups summed over
// their direct children, the sales' cost, taxes and commissions, the contribution margin, the net
// profit and the break-even point, laid out as fixed-width text lines in a tree. Only reads.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

class TConexao;

enum class TSecaoDRE { Receita, Despesa };

// One line of the statement; the tree is kept in display order, each line naming its parent.
struct TLinhaDRE
{
    QString Texto;
    int Pai = -1;
};

// What the finished sales of a period cost and paid out.
struct TCustosVendas
{
    Currency Cmv, Icms, Pis, Cofins, Ipi, Comissao, Comissao3;
    Currency Impostos() const { return Icms + Pis + Cofins + Ipi; }
    Currency Comissoes() const { return Comissao + Comissao3; }
};

// One month of the chart.
struct TMesDRE
{
    Currency Receita, Despesas, Lucro;
    int Indice = 0;
    QString Mes; // "mm/yyyy"
};

class TDemonstrativo
{
public:
    explicit TDemonstrativo(TConexao &conexao);

    // Account line: code to 13, description cut and padded to 30, the absolute amount padded
    // left to 13, or in parentheses to 14.
    static QString LinhaConta(const QString &codigo, const QString &descricao, Currency valor, bool parenteses);
    // Summary line: caption padded with "." to 45, the signed amount padded with "." to 13 and
    // "$"; with a share, amount / receita * 100 padded to 7 and "%" ("-" when receita is zero).
    static QString LinhaResumo(const QString &titulo, Currency valor, bool comParticipacao = false,
                               Currency receita = Currency());
    // The amount of a summary line in parentheses (a negative revenue or expense total).
    static QString LinhaResumoParenteses(const QString &titulo, Currency valor);
    // The number of "." before the line's first blank; 0 when it begins with one or has none.
    static int NivelLinha(const QString &texto);
    // "PE: 1.234,56$", or "PE: -" when the margin or the revenue is zero.
    static QString TextoPontoEquilibrio(Currency despesas, Currency margem, Currency receita);

    // One account's total for the period: the sum of its direct children, or, for a leaf, its
    // source's sum signed by the section. The chart is read once per computation.
    Currency TotalConta(const QString &codigo, TSecaoDRE secao, const QDate &inicio, const QDate &fim, int drgBase,
                        const QString &tipoLancamento);
    // Formats an account line, accumulates the section and places the line in the tree.
    void AdicionaLinha(const QString &codigo, const QString &descricao, Currency valor, const QString &tipoLancamento,
                       const QString &tipo, TSecaoDRE secao);
    // The parent for a new line of the level, walking up from the line `no`.
    int ProcuraPai(int no, int nivel) const;
    // Appends a line under `pai` (-1: top level) and gives its index.
    int Acrescenta(const QString &texto, int pai = -1);
    // The whole statement; false (tree left empty) when the period has no revenue.
    bool MontaDemonstrativo(const QDate &inicio, const QDate &fim);
    TCustosVendas CustosVendas(const QDate &inicio, const QDate &fim);
    // Whole months from the start to the end (0 when the end lies before the start).
    static int MonthsBetween(const QDate &inicio, const QDate &fim);
    // One row per month of the range, widened to whole months (the edits' dates come back so):
    // the credit posting accounts as revenue, the debit ones and the sales' costs as expenses.
    QList<TMesDRE> MontaGrafico(QDate &inicio, QDate &fim);

    Currency cReceita, cDO, Margem, Lucro;
    QList<TLinhaDRE> Linhas;
    QString PontoEquilibrio;
    // Posting accounts of the sales source that took part: more than one counts the sales again.
    QSet<QString> ContasVendas;
    static QString AvisoVendasRepetidas();

protected:
    struct TContaPlano
    {
        QString Codigo, Descricao, Tipo, TipoLancamento;
        int DrgBase = 0;
    };
    void LerPlano();
    // `natureza` is the account's entry kind ("C" or "D"): cash-book entries of that kind add,
    // those of the other kind take away.
    Currency SomaFonte(const QString &codigo, const QDate &inicio, const QDate &fim, int drgBase,
                       const QString &natureza);
    Currency SomaFonteLida(const QString &codigo, const QDate &inicio, const QDate &fim, int drgBase,
                           const QString &natureza);
    // The entry kind of an account of the statements; empty when the chart has none.
    QString NaturezaConta(const QString &codigo);
    // The sum of the cash-book entries `l` by the nature (see SomaFonte), and its values.
    static QString SomaLivroPorNatureza(const QString &natureza, QVariantList &valores);

    TConexao &m_conexao;
    QList<TContaPlano> m_plano; // accounts with drg "S", by code
    bool m_planoLido = false;
    // A leaf's source sum by code, source and period: a group, its subgroup and the leaf itself
    // ask for the same sum; read once per computation.
    QHash<QString, Currency> m_somas;
};

// The management statement: the accounts' face values by launch date (revenue) or due date
// (expenses), open ones included and cancelled ones never, every account of the statements in
// code order, the sales tax as one line, and the profitability.
class TDemonstrativoGerencial : public TDemonstrativo
{
public:
    using TDemonstrativo::TDemonstrativo;

    // The code padded to 13, the description to 30 and the signed amount padded left to 13;
    // "-----" for an amount of -1,00 or less.
    static QString LinhaContaGerencial(const QString &codigo, const QString &descricao, Currency valor);
    // "Lucratividade: -12,345 %", or "Lucratividade: - %" without revenue.
    static QString TextoLucratividade(Currency lucro, Currency receita);

    // No sign of the section at any level (cash-book entries count by the account's nature);
    // section "C" or "D".
    Currency TotalContaGerencial(const QString &codigo, const QString &secao, const QDate &inicio, const QDate &fim,
                                 int drgBase);
    void AdicionaLinhaGerencial(const QString &codigo, const QString &descricao, Currency valor, const QString &secao,
                                const QString &tipo);
    bool MontaGerencial(const QDate &inicio, const QDate &fim);
    QList<TMesDRE> MontaGraficoGerencial(QDate &inicio, QDate &fim);

    Currency Imposto;
    QString Lucratividade;

private:
    Currency SomaFonteGerencial(const QString &codigo, const QString &secao, const QDate &inicio, const QDate &fim,
                                int drgBase);
    struct TCustoGerencial
    {
        Currency Cmv, Imposto, Comissao, Comissao3;
    };
    TCustoGerencial CustosGerencial(const QDate &inicio, const QDate &fim);
};
