// The MySQL schema driver: on an auto-commit connection of its own it reads the live
// catalogue (information_schema) once per pass, one statement per catalogue, and creates the database, tables, columns,
// primary keys, indexes and foreign keys that the model has and the database lacks, runs
// the extras whose check gives the expected text, and journals its statements in
// synchronised mode. It never alters or drops anything by itself.
#pragma once

#include "database/ISGDB.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

struct TCampo;
struct TChaveEstrangeira;
struct TIndice;
class TConexao;
class QSqlError;
class QSqlQuery;

class TMysql : public ISGDB
{
public:
    // Connects at once; raises "TMysql.Create:\r" and the server's message.
    TMysql(const QString &hostName, const QString &user, const QString &password, quint16 port,
           TSGDBEventos eventos = TSGDBEventos());
    // Runs over a connection its owner opened on the server (and closes): no connection of its own.
    explicit TMysql(TConexao &conexao, TSGDBEventos eventos = TSGDBEventos());
    ~TMysql() override;

    void SetVersaoBD(int versaoBD) override { m_versaoBD = versaoBD; }
    void SetSincronizar(bool sincronizar) override { m_sincronizar = sincronizar; }
    // Sets the session's waits for metadata and row locks; raises "TMysql.SetEsperaBloqueio:\r".
    void SetEsperaBloqueio(int segundos) override;

    void CriarDB(const QString &nome) override;
    void CriarTabela(const TTabela &tabela) override;
    void CriarChaveEstrangeira(const TChaveEstrangeira &chave) override;
    void ExecutaExtras(const TExtras &extra) override;
    // The checks that go to the server, as scalar subqueries of one statement; a check a
    // statement may have changed is asked again, and when the statement fails each is asked alone.
    void AnteciparConsultas(const QList<const TExtras *> &extras) override;
    void CriarIndice(const TIndice &indice) override;
    void CriaBackup() override;
    void Commit() override;
    void Finish() override;
    void RefreshTabelasCampos() override;
    void RefreshFK() override;
    void RefreshIndices() override;

    QString Schema() const { return m_schema; }

    // The column's line of a CREATE or ALTER TABLE, with its closing comma.
    static QString GetSqlCampo(const TCampo &campo);
    // "PRIMARY KEY (`a`, `b`)"; empty for a table without key columns.
    static QString GetSqlChavePrimaria(const TTabela &tabela);
    // "CONSTRAINT `fk` FOREIGN KEY `fk` (...) REFERENCES ..." and "UNIQUE `i` (...)" / "INDEX `i` (...)",
    // as the lines of a CREATE TABLE take them.
    static QString GetSqlChaveEstrangeira(const TChaveEstrangeira &chave);
    static QString GetSqlIndice(const TIndice &indice);
    // The path of this build's backup of the schema: <program folder>/Backup/<schema>_v<build>.sql.
    QString ArquivoBackup() const;

private:
    struct Falha
    {
        QString nativeCode;
        QString message;
    };

    // Runs one statement; on failure fills `falha` and returns false. A lock not obtained in
    // time is reported in Portuguese, naming `tabela` (or the table of the statement), else
    // `contexto` (the extra's name).
    bool run(const QString &sql, TTipoComando tipo, Falha *falha = nullptr, const QString &tabela = QString(),
             const QString &contexto = QString());
    QString tabelaDoComando(const QString &sql) const;
    // run() of an extra's statement; a trigger or routine is created with the target as the
    // current database.
    bool runNoBanco(const QString &sql, Falha *falha, const QString &contexto = QString());
    void runOrThrow(const QString &sql, const QString &tabela = QString());
    // Runs a DDL statement on `tabela` built with the ":schema" placeholder and journals it; on
    // failure saves it in the log folder and raises with the operation's name.
    void executarDDL(const QStringList &linhas, const QString &tabela, const QString &statusText,
                     const QString &arquivoLog, const QString &operacao);
    QString mensagemBloqueio(const QString &tabela, const QString &contexto = QString()) const;
    QString comSchema(const QString &text) const;
    void status(const QString &text) const;
    void gravarSQLSync(const QString &sql);
    // The journal row's id, 0 when it was not written.
    qint64 inserirSQLSync(const QString &texto);
    // A journalled statement is never applied without its row, whenever the run is killed: a data
    // statement and its row commit together; a DDL statement (which commits on its own) has its row
    // written first, taken back when the statement fails. A resumed run finds the row an interrupted
    // one wrote for the DDL statement it did not get to apply, and does not write it twice.
    struct Registro
    {
        QString texto;      // the journal's text; empty when the statement is not journalled
        qint64 id = 0;      // the row written (or found) before a DDL statement
        bool novo = false;  // written by this statement, not left by an interrupted run
        bool dados = false; // a data statement, in a transaction with its row
    };
    Registro iniciarRegistro(const QString &sql, bool sincronizado);
    void concluirRegistro(const Registro &r);
    // After a failure; `tolerado`: an object already there or already gone, which an interrupted
    // run's applied statement explains.
    void desfazerRegistro(const Registro &r, bool tolerado);
    // A statement sent on the driver's connection that is not part of the migration (transaction
    // bounds), so not reported.
    bool controle(const QString &sql);
    // The text the journal takes for a statement, empty when it takes none.
    QString textoDoJournal(const QString &sql) const;
    bool journalExiste();
    // A new table with its keys and indexes in one CREATE; false (nothing changed) when it has
    // none to take or the statement fails.
    bool criarTabelaCompleta(const TTabela &tabela, const QStringList &colunas);
    // A catalogue statement of this schema (its :schema given as a literal), said to the journal and run.
    QSqlQuery consultarCatalogo(const QString &sql, bool altaPrecisao = false);
    void lerCatalogo(const QString &sql, QSet<QString> &pares, QSet<QString> *tabelas);
    // The columns catalogue of the database, every attribute of every column, in one statement.
    void lerColunas();
    void lerTriggers();
    void lerVersoes();
    // The answer of an extra's check that asks about one column, one table or one trigger of
    // this database, or compares one version record, from the catalogue as read once; false for a check of any other
    // kind, which goes to the server as written.
    bool respostaDoCatalogo(const QString &sql, const QString &campo, QString &valor);
    // A statement that may change the catalogue (ALTER, CREATE, DROP, RENAME), or that writes the
    // settings table, makes the next check read it again.
    void catalogoMudou(const QString &sql);
    static QString par(const QString &a, const QString &b);
    static QString failureText(const QSqlError &e);
    // Auto-commit and the lock waits on the connection, before any statement of the migration.
    void iniciarSessao();

    std::unique_ptr<TConexao> m_proprio; // the connection it opened, if any
    TConexao *m_connector = nullptr;
    TSGDBEventos m_eventos;
    QString m_schema;
    int m_versaoBD = 0;
    bool m_sincronizar = false;
    bool m_tabelaError = false;
    bool m_autoCommit = true;
    int m_esperaBloqueio = SegundosEsperaBloqueioPadrao;
    int m_esperaAplicada = 0; // the waits the session has, 0 before any
    // The answers of the extras' checks sent to the server, by field and text, until a
    // statement runs.
    QHash<QString, QString> m_respostas;

    QSet<QString> m_tabelas;            // table names, lower case
    QHash<QString, qsizetype> m_campos; // "table\ncolumn", lower case (the catalogue's m_atributos)
    QSet<QString> m_chaves;             // "table\nconstraint", lower case
    QSet<QString> m_indices;            // "table\nindex", lower case
    QSet<QString> m_criadas;            // tables created in this pass, lower case
    // The catalogue as read for the checks, until a statement may have changed it.
    bool m_colunasLidas = false;
    QHash<QString, qsizetype> m_atributos; // "table\ncolumn" -> where its attributes start in m_valores
    QSet<QString> m_tabelasLidas;          // the tables those columns belong to, lower case
    QStringList m_valores;                 // the attributes of every column, as the read lists them
    bool m_triggersLidos = false;
    QHash<QString, QSet<QString>> m_triggersLidas; // trigger -> its tables, lower case
    bool m_indicesLidos = false;
    bool m_versoesLidas = false;
    QHash<QString, QString> m_versoes; // the MYSQL settings rows: key in upper case -> value
    QStringList m_syncPendentes;       // journal texts written before the journal table existed
    bool m_emTransacao = false;        // a data statement and its journal row are under way
    bool m_ultimoLido = false;         // the journal's last schema row as this run found it
    qint64 m_ultimoId = 0;             // while the first statement of this run may still be that row's
    qint64 m_ultimoIdLido = 0;
    QString m_ultimoTexto;
    bool m_syncExiste = false; // the journal table is there (known once seen)
};
