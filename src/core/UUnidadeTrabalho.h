// A unit of work on the shared connection (a save, a write-off, a close): a savepoint of its own,
// ended by keeping its work, which reaches the server with a commit only when no other unit is
// open on the connection, or by going back to its own savepoint. So no window commits another
// window's pending work, and a unit that fails never undoes work it did not do.
#pragma once

#include <QtGlobal>

class TConexao;

class TUnidadeTrabalho
{
public:
    // Sets the unit's savepoint on the open transaction (units nest: each has a name of its own).
    // `dono` is the screen the work belongs to, the one whose handler runs now when not given.
    // Raises Exception when the connection is closed or the server refuses the savepoint.
    explicit TUnidadeTrabalho(TConexao &conexao);
    TUnidadeTrabalho(TConexao &conexao, const void *dono);
    // A unit not ended is undone (Desfazer), its errors swallowed.
    ~TUnidadeTrabalho();
    TUnidadeTrabalho(const TUnidadeTrabalho &) = delete;
    TUnidadeTrabalho &operator=(const TUnidadeTrabalho &) = delete;

    // Keeps the work. When this is the only unit open on the connection (nothing else pending:
    // no other screen's open savepoint) the savepoint is released and the transaction committed;
    // otherwise the work waits in the transaction and is committed with the last open unit.
    // True when it was committed here. Raises Exception when the commit is refused (what the
    // transaction held is then gone) or when the savepoint was lost with the session.
    bool Confirmar();
    // Keeps the work for the caller's own commit (a business step whose caller ends the job):
    // as Confirmar, but never committed here, even when this is the only unit open; the work then
    // waits on the connection for the next commit.
    void Manter();
    // Undoes what was written since the savepoint, and nothing before it. False when it cannot
    // be undone without undoing what another screen kept after it (that screen's save during a
    // dialog of this unit, say): the work then stays and is committed with the rest. When the
    // last open unit ends this way, the transaction is ended too (committing what others kept).
    bool Desfazer();

    bool Aberta() const { return m_aberta; }
    TConexao &Conexao() const { return m_conexao; }
    QString Savepoint() const;

    // What a business step wrote inside its caller's unit, undone back to the savepoint of the
    // innermost open unit, which stays open (nothing of another screen's kept work above it is
    // undone: then nothing is). With no unit open, the transaction's uncommitted work, which is
    // then no unit's, is rolled back, as long as no unit kept work waiting there.
    static void DesfazerNaUnidadeAberta(TConexao &conexao);

    // The units open on the connection (ended ones whose work waits are not counted).
    static int Abertas(const TConexao &conexao);
    // Whether work is waiting on the connection for a commit: an open unit or kept work.
    static bool Pendente(const TConexao &conexao);

    // The screen whose handler is running (set by the screens' guard); null outside handlers.
    static const void *DonoAtual();
    // Makes `dono` the running screen while it lives (the guard of every handler uses it).
    class TDonoAtual
    {
    public:
        explicit TDonoAtual(const void *dono);
        ~TDonoAtual();
        TDonoAtual(const TDonoAtual &) = delete;
        TDonoAtual &operator=(const TDonoAtual &) = delete;

    private:
        const void *m_anterior;
    };

private:
    void terminar(bool commit);
    // This unit's place in the connection's stack; -1, or the lost-session error of `operacao`
    // when one is named, if the session went with it.
    qsizetype indiceNaConexao(const QString &operacao) const;
    // Marks this ended unit's work as kept, waiting for the commit of the units below it.
    void manterAbaixo(qsizetype i);

    TConexao &m_conexao;
    quint64 m_id = 0;
    bool m_aberta = false;
};
