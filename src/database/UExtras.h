// The extras of the schema model: a check query, the column it reads, the expected text and
// the statements that run when the check gives that text; the execution points of a
// migration; and the extra trigger lines of a table (TSQL) for the journal triggers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

enum TOrdemExecucao {
    oeAntesDasTabelas,  // before any table is created or altered
    oeDepoisDasTabelas, // after the tables
    oeAntesDasFK,       // after the tables, before unique indexes and foreign keys
    oeDepoisDasFK,      // after foreign keys and plain indexes
    oePorUltimo,        // last
};

struct TExtras
{
    QString Nome{}; // shown in the progress line
    TOrdemExecucao OrdemExecucao = oeAntesDasTabelas;
    QStringList SQLConsulta{}; // the check, as lines; ":schema" stands for the database name
    QString CampoRetConsulta{};
    QString Igualdade{};
    QList<QStringList> SQLsExecucao{}; // each statement a list of lines, run as one statement
    bool Sincronizar = true;           // statements go into the change journal in synchronised mode
    // A fix of rows older builds wrote: its check reads the table's rows, so it runs only while
    // the table's version record differs from the model (a new fix comes with a new version).
    bool CorrecaoDados = false;

    // Appends a statement (an empty one when none is given); it becomes `SQLExecucao`.
    QStringList &AddSQLExecucao(const QStringList &sql = QStringList())
    {
        SQLsExecucao << sql;
        return SQLsExecucao.last();
    }
    QStringList &SQLExecucao() { return SQLsExecucao.last(); }
};

// Lines that a table adds to the body of its after-insert, after-update and before-delete trigger.
struct TSQL
{
    QStringList Insert{};
    QStringList Update{};
    QStringList Delete{};
};

enum TSincronizar { tsInsert, tsUpdate, tsDelete };

// Which of a table's three journal triggers write a journal row.
class TSincronizacao
{
public:
    TSincronizacao() = default;
    TSincronizacao(std::initializer_list<TSincronizar> events)
    {
        for (TSincronizar e : events) {
            m_bits |= bit(e);
        }
    }
    static TSincronizacao Todos() { return {tsInsert, tsUpdate, tsDelete}; }
    bool contains(TSincronizar e) const { return (m_bits & bit(e)) != 0; }
    bool isEmpty() const { return m_bits == 0; }

private:
    static unsigned bit(TSincronizar e) { return 1u << static_cast<unsigned>(e); }
    unsigned m_bits = 0;
};
