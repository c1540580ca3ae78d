// The schema driver behind the model: it compares each piece of the model with the live
// database and creates what is missing. Also the hooks through which the start-up and the
// tests see what a migration does.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct TTabela;
struct TIndice;
struct TChaveEstrangeira;
struct TExtras;
class TConexao;

// How long a statement of a migration waits, by default, for a table that another connection holds.
inline constexpr int SegundosEsperaBloqueioPadrao = 30;

// What a driver ran on the server: catalogue reads and checks, or statements that change
// the database (DDL, statements of extras, journal rows).
enum TTipoComando { tcConsulta, tcExecucao };

// The per-build backup that the driver asks for before migrating an existing database.
struct TPedidoBackup
{
    QString Schema;
    QString Arquivo; // full path of the dump file to write
    QString Host;
    int Porta = 0;
    QString Usuario;
    QString Senha;
    TConexao *Conexao = nullptr; // the driver's open connection: the dump's progress counts the tables on it
};

struct TSGDBEventos
{
    // The start-up status line ("Criando tabela: marcas", ...).
    std::function<void(const QString &)> Status;
    // Every statement sent to the server, as sent (":schema" already replaced).
    std::function<void(TTipoComando, const QString &)> Comando;
    // Writes the dump; true when it succeeded. Unset: no backup is made.
    std::function<bool(const TPedidoBackup &)> Backup;
};

class ISGDB
{
public:
    virtual ~ISGDB() = default;

    virtual void SetVersaoBD(int versaoBD) = 0;
    virtual void SetSincronizar(bool sincronizar) = 0;
    // How long one statement waits for a table that another connection holds before it fails.
    virtual void SetEsperaBloqueio(int segundos) = 0;

    virtual void CriarDB(const QString &nome) = 0;
    virtual void CriarTabela(const TTabela &tabela) = 0;
    virtual void CriarChaveEstrangeira(const TChaveEstrangeira &chave) = 0;
    virtual void ExecutaExtras(const TExtras &extra) = 0;
    // The checks of the extras about to run, which the driver may ask ahead in one exchange;
    // each extra is still run by ExecutaExtras, in its order.
    virtual void AnteciparConsultas(const QList<const TExtras *> &extras) { (void)extras; }
    virtual void CriarIndice(const TIndice &indice) = 0;
    virtual void CriaBackup() = 0;
    virtual void Commit() = 0;
    virtual void Finish() = 0;
    virtual void RefreshTabelasCampos() = 0;
    virtual void RefreshFK() = 0;
    virtual void RefreshIndices() = 0;
};

using ISGDBPtr = std::shared_ptr<ISGDB>;
