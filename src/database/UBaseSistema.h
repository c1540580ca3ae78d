// The reference schema of the base catalogues (cities, countries, banks, CFOP, CNAE, NCM, CEST,
// services...) from which a new company database copies its first rows: built on the server
// from the tab-separated files that come with the program, one file per table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TConexao;

class TBaseSistema
{
public:
    struct TTabela
    {
        const char *tabela;
        const char *colunas; // in the order of the copy and of the file's header
    };
    // The tables a new database copies, in order, with their columns.
    static const QList<TTabela> &Tabelas();

    // The reference schema: "base_sistema", or the name KELMORA_BASE_SISTEMA gives (a server
    // where the program's user may only create schemas of another name).
    static QString Esquema();

    // Brings `esquema` on the server of `conexao` to the files of `pasta` ("<table>.tsv": a
    // header naming the table's columns, then one row a line, fields separated by a TAB, NULL
    // written \N), through a connection of its own: the schema and every table of Tabelas()
    // are created when missing (shaped like the tables of the connection's database), and each
    // table whose file differs from the one it was last filled from (by the file's SHA-256,
    // kept in the schema's table `versoes`) is emptied and filled again in one transaction
    // that records the file's digest with it. A table without a file is left as it is.
    // Loads on one server are serialised, so two workstations starting at once fill a table
    // once. Nothing happens when `pasta` holds none of the files. Returns the tables filled.
    // Raises Exception on a file that does not follow the form (its name and line said) or a
    // refused statement; tables filled before stay filled, the failing one keeps its rows.
    static QStringList Atualizar(TConexao &conexao, const QString &pasta, const QString &esquema = Esquema());
};
