// The bulk operations on one price table (the rows of `precos` of one `tabela_precos`): give
// every product a row, take the products' own sale values, import the values of another table,
// raise or lower every value by a percentage and set the minimum quantity, each for every
// product or only for one product group. Every value reaches the server as a bound parameter;
// nothing here commits (the screen that runs an operation commits or rolls back).
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class TConexao;

class TAjusteTabelaPrecos
{
public:
    // `grupo` empty: every product; otherwise only the products of that group.
    TAjusteTabelaPrecos(TConexao &conexao, qint64 idTabela, std::optional<qint64> grupo = std::nullopt);

    // Gives every product (of the group) that has no row in the table one, with the product's
    // own sale value; rows already there stay as they are. Each row takes its own key from
    // getId. Returns how many rows were inserted.
    int GerarParaProdutos();
    // The table's values become the products' own sale values.
    void UsarValorPadrao();
    // The table's values become those of the same products in table `idOrigem`; products
    // missing there keep their value. Refuses the table itself as the source.
    void ImportarValor(qint64 idOrigem);
    // valVenda + valVenda * fator in every row, computed by the server at the column's precision.
    void AplicarPercentual(Currency fator);
    // The minimum quantity of every row, read from text with the decimal comma; an empty or
    // unreadable text raises and changes nothing.
    void DefinirQtdeMinima(const QString &texto);

    // The factor of a percentage typed with the decimal comma: the percentage rounded to four
    // decimals, divided by 100 and rounded again, ties to even both times ("12,345" gives
    // 0.1234, "12,355" 0.1236). An empty or unreadable text counts as 0.
    static Currency FatorPercentual(const QString &texto);
    // The search over the other price tables (active or not) offered as import sources: the
    // table being adjusted is left out; "%%" marks the user's filter.
    static QStringList SQLBuscaTabelas(qint64 idTabela);

private:
    QString filtroGrupo(const QString &coluna) const;
    void executar(const QString &sql, QVariantMap params);

    TConexao &m_conexao;
    qint64 m_idTabela;
    std::optional<qint64> m_grupo;
};
