// The insert, update and delete statements of a shared dataset, generated from the database's
// column catalogue of its main table: key columns identify the row (":old_"), every column
// but "alterado" is written (":new_"), a column with a default taking it when the field is unset.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TConexao;
class TDataSet;

class TFieldsForUpdateSQL
{
public:
    TFieldsForUpdateSQL() { Clear(); }
    TFieldsForUpdateSQL(const QString &name, bool autoInc, bool pk, bool hasDefault = false)
        : fName(name), fPK(pk), fAutoInc(autoInc), fDefault(hasDefault)
    {
    }
    void Clear()
    {
        fName.clear();
        fPK = false;
        fAutoInc = false;
        fDefault = false;
    }

    QString fName;
    bool fPK = false;
    bool fAutoInc = false;
    // The column has a default of its own (not merely NULL): an insert with the field unset
    // stores that default, as an insert that leaves the column out would.
    bool fDefault = false;
};

// What Create reads of a table, for every table of the connection's database at once: the
// columns catalogue and the foreign keys' columns, one statement each.
class TCatalogoColunas
{
public:
    static TCatalogoColunas Ler(TConexao &conexao);
    TConexao *Conexao() const { return m_conexao; }
    // The table's columns in catalogue order; nullptr for a table the catalogue did not show.
    const QList<TFieldsForUpdateSQL> *Campos(const QString &tabela) const;

private:
    TConexao *m_conexao = nullptr;
    QHash<QString, QList<TFieldsForUpdateSQL>> m_tabelas; // table in lower case
};

class TFactorySQLUpdate
{
public:
    // Reads the catalogue of the query's table on the query's connection and makes the update
    // object through which the query posts. Raises "Informe o objeto query" without a query.
    static void Create(TDataSet *query);
    // The same from a catalogue read once for many datasets; a dataset of another connection, or
    // of a table the catalogue did not show, reads its own.
    static void Create(TDataSet *query, const TCatalogoColunas &catalogo);

    // The catalogue query (the schema and the table are bound parameters).
    static QStringList CatalogSQL();
    // Columns in catalogue order: key columns, then auto-increment columns, then the rest.
    static QStringList DeleteSQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields);
    static QStringList InsertSQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields);
    static QStringList ModifySQL(const QString &table, const QList<TFieldsForUpdateSQL> &fields);
};
