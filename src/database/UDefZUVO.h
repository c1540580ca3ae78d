// The database definition driver: the schema model of the whole database built from the table
// groups, the extras that clean up changed tables and record every table's version and their
// sum in `configuracoes`, the migration that brings the live database to the model, and the
// first-run settings and base rows of a new database.
#pragma once

#include "database/ISGDB.h"

#include <QString>
#include <memory>

class TConexao;
class TDB;

class TDefZUVO
{
public:
    // Keeps the connection (not owned) and the mode and builds the model (CarregarDefinicoes);
    // touches no database.
    TDefZUVO(TConexao &conexao, bool sincronizar);
    ~TDefZUVO();
    TDefZUVO(const TDefZUVO &) = delete;
    TDefZUVO &operator=(const TDefZUVO &) = delete;

    // The program's schema version: the sum of the versions of every table of the model.
    int VersaoBDPrograma() const { return m_versaoBDPrograma; }
    // The model; nullptr once CriarBD has consumed it.
    TDB *DadosTabela() const { return m_dadosTabela.get(); }
    // Handed to the schema driver: status line, statements, and the per-build backup
    // (CriaBackupVersao unless the caller replaces it).
    TSGDBEventos &Eventos();

    // Brings the database to the model and destroys the model. Migrations of one database are
    // serialised on the server (a named lock), so two workstations starting at once neither
    // create things twice nor insert base rows twice. Failures of the migration pass unchanged;
    // a catalogue that cannot be read, or a lock not obtained within SegundosEsperaMigracao,
    // raises "TDefZUVO.CriarBD:\r" and the reason, before anything is changed or recorded.
    void CriarBD();
    int SegundosEsperaMigracao = 600;

    // The first-run settings and base rows on the shared connection, committed; nothing when
    // InfoGeral/tpEmissao is recorded already. The base rows come from the reference schema,
    // built or refreshed first from the catalogues of the program's data folder ("base/",
    // TBaseSistema). Failures pass to the caller.
    static void ConfigInicial(TConexao &conexao);
    // Copies the base rows from the reference schema (TBaseSistema::Esquema(), "base_sistema")
    // when it exists, keeping rows whose key exists already. Not committed.
    static void InserirRegistros(TConexao &conexao);
    static void InserirRegistros(TConexao &conexao, const QString &esquema);

private:
    void CarregarDefinicoes();
    void PrepararExtras(TConexao &catalogo);

    bool FSincronizar;
    TConexao *FConexao;
    std::unique_ptr<TDB> m_dadosTabela;
    int m_versaoBDPrograma = 0;
};
