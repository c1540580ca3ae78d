// The top of the schema model: the tables in the order of work, the database-level extras,
// the connection data for the schema driver, and the walk that brings a live database to
// the model (CriarDB).
#pragma once

#include "database/ISGDB.h"
#include "database/UTabela.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

enum TTipoBD { bdMySQL };

class TConexao;

class TDB
{
public:
    // Builds the journal-trigger extra of a table (table, priority, journalled events, the
    // table's extra trigger lines or nullptr). Set by the database definition.
    using TGeradorTriggers = std::function<TExtras(const TTabela &, int ordemPrioridade, TSincronizacao, const TSQL *)>;
    // Builds the extras of the keys from the tables as CriarDB finds them (set by the definition
    // of `configuracoes`, which holds the key functions): they run first among the last extras, in
    // groups, each group's checks read together once the group before it ran.
    using TGeradorChaves = std::function<QList<QList<TExtras>>(const QList<TTabela> &)>;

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
    // A statement of the migration that cannot get its table within this time fails with a
    // message naming the table, rather than holding up the start (and every workstation that
    // then queues behind it).
    int SegundosEsperaBloqueio = SegundosEsperaBloqueioPadrao;
    TGeradorTriggers GeradorTriggers;
    TGeradorChaves GeradorChaves;
    TSGDBEventos Eventos; // handed to the driver that CriarDB creates
    // A connection open on the server that the driver runs over instead of opening its own; its
    // owner keeps it open through CriarDB and closes it.
    TConexao *Conexao = nullptr;

    const QList<TTabela> &Tabelas() const { return m_tabelas; }
    int CountTabela() const { return static_cast<int>(m_tabelas.size()); }
    // The sum of the tables' versions, extensions applied after AddTabela included.
    int VersaoBD() const;
    // nullptr when absent; names compared without regard to case. Valid until the next AddTabela.
    TTabela *Tabela(const QString &nome);

    // Takes the table and, in synchronised mode with a priority above 0, appends its
    // journal-trigger extra; CriarDB builds that extra again from the table as it then stands,
    // so that columns and versions that an extension adds later are in its triggers. Indexes
    // and keys that name no table get this table's name. Raises when a trigger extra is due
    // and no generator is set.
    TTabela &AddTabela(TTabela tabela, int ordemPrioridade = 0, const TSQL *sqlAdicional = nullptr,
                       TSincronizacao sincronizar = TSincronizacao::Todos());
    TExtras &AddExtra(const TExtras &extra);

    // Brings the live database to the model; raises "TDB.CriarDB:\r" and the failure.
    void CriarDB();

private:
    void executarExtrasDoBanco(TOrdemExecucao ordem);
    void executarExtras(const QList<TExtras> &extras);
    void executarExtrasDasTabelas(TOrdemExecucao ordem);
    void criarIndices(TIndexKind kind);
    void refazerTriggers();
    // The tables in the order CriarDB creates them: referenced tables first where possible.
    QList<const TTabela *> ordemDeCriacao() const;

    // What AddTabela handed to the generator, to build the trigger extra again.
    struct TTriggersDaTabela
    {
        QString tabela;
        qsizetype extra = 0; // index in the table's extras
        int ordemPrioridade = 0;
        TSincronizacao sincronizar;
        bool temSql = false;
        TSQL sql;
    };

    QList<TTabela> m_tabelas;
    // Each table's place in m_tabelas by its case-folded name (the first of a name).
    QHash<QString, qsizetype> m_porNome;
    QList<TTriggersDaTabela> m_triggers;
    ISGDBPtr m_sgdb;
};
