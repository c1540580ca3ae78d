// The top of the schema model: the tables in the order of work, the database-level extras,
// the connection data for the schema driver, and the walk that brings a live database to
// the model (CriarDB).
#pragma once

#include "database/ISGDB.h"
#include "database/UTabela.h"

#include <QList>
#include <QString>
#include <functional>

enum TTipoBD { bdMySQL };

class TDB
{
public:
    // Builds the journal-trigger extra of a table (table, priority, journalled events, the
    // table's extra trigger lines or nullptr). Set by the database definition.
    using TGeradorTriggers = std::function<TExtras(const TTabela &, int ordemPrioridade, TSincronizacao, const TSQL *)>;

    TDB() = default;
    ~TDB(); // calls the driver's Finish
    TDB(const TDB &) = delete;
    TDB &operator=(const TDB &) = delete;

    QString Nome;
    TTipoBD TipoBD = bdMySQL;
    QString Host;
    int Porta = 3306;
    QString Usuario;
    QString Senha;
    QList<TExtras> Extras; // database-level extras
    bool Sincronizar = false;
    TGeradorTriggers GeradorTriggers;
    TSGDBEventos Eventos; // handed to the driver that CriarDB creates

    const QList<TTabela> &Tabelas() const { return m_tabelas; }
    int CountTabela() const { return static_cast<int>(m_tabelas.size()); }
    int VersaoBD() const { return m_versaoBD; }
    // nullptr when absent; names compared without regard to case. Valid until the next AddTabela.
    TTabela *Tabela(const QString &nome);

    // Takes the table, adds its version to VersaoBD and, in synchronised mode with a priority
    // above 0, appends its journal-trigger extra. Indexes and keys that name no table get
    // this table's name. Raises when a trigger extra is due and no generator is set.
    TTabela &AddTabela(TTabela tabela, int ordemPrioridade = 0, const TSQL *sqlAdicional = nullptr,
                       TSincronizacao sincronizar = TSincronizacao::Todos());
    TExtras &AddExtra(const TExtras &extra);

    // Brings the live database to the model; raises "TDB.CriarDB:\r" and the failure.
    void CriarDB();

private:
    void executarExtrasDoBanco(TOrdemExecucao ordem);
    void executarExtrasDasTabelas(TOrdemExecucao ordem);
    void criarIndices(TIndexKind kind);

    QList<TTabela> m_tabelas;
    int m_versaoBD = 0;
    ISGDBPtr m_sgdb;
};
