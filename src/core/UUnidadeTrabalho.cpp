#include "core/UUnidadeTrabalho.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QString>

namespace {

thread_local const void *UUnidadeTrabalho_Dono = nullptr;

// Whether work kept above a savepoint is another screen's: it belongs to a known screen that is
// not the one of the unit below. Work of no known screen (a business step run outside any
// handler) belongs to the unit that holds it.
bool UUnidadeTrabalho_Alheio(const void *abaixo, const void *acima)
{
    return acima && acima != abaixo;
}

// Undoes what was written since the unit's mark and drops the mark: the savepoint, or the
// whole transaction for a unit opened at its start.
void UUnidadeTrabalho_Voltar(TConexao &conexao, const QString &savepoint, bool noInicio)
{
    if (noInicio) {
        conexao.Rollback();
        return;
    }
    conexao.RollbackToSavepoint(savepoint);
    conexao.ReleaseSavepoint(savepoint);
}

} // namespace

TUnidadeTrabalho::TDonoAtual::TDonoAtual(const void *dono) : m_anterior(UUnidadeTrabalho_Dono)
{
    UUnidadeTrabalho_Dono = dono;
}

TUnidadeTrabalho::TDonoAtual::~TDonoAtual()
{
    UUnidadeTrabalho_Dono = m_anterior;
}

const void *TUnidadeTrabalho::DonoAtual()
{
    return UUnidadeTrabalho_Dono;
}

TUnidadeTrabalho::TUnidadeTrabalho(TConexao &conexao) : TUnidadeTrabalho(conexao, DonoAtual()) {}

TUnidadeTrabalho::TUnidadeTrabalho(TConexao &conexao, const void *dono) : m_conexao(conexao)
{
    if (!conexao.Connected()) {
        throw Exception(QStringLiteral("TUnidadeTrabalho: \rA conexão não está aberta."));
    }
    m_id = ++conexao.m_proximaUnidade;
    TConexao::TUnidadeAberta u;
    u.Id = m_id;
    u.Savepoint = QStringLiteral("kelmora_unidade_%1").arg(m_id);
    u.Dono = dono;
    // The first unit on a session with no transaction open marks the start of the next one:
    // going back to it is a rollback, so the savepoint would only cost an exchange.
    u.NoInicio = conexao.m_unidades.isEmpty() && !conexao.m_trabalhoAdiado && !conexao.EmTransacao();
    if (!u.NoInicio) {
        conexao.Savepoint(u.Savepoint);
    }
    conexao.m_unidades.append(u);
    m_aberta = true;
}

TUnidadeTrabalho::~TUnidadeTrabalho()
{
    if (m_aberta) {
        try {
            Desfazer();
        } catch (...) {
            // Nothing leaves a destructor; a lost session took the work with it.
        }
    }
}

QString TUnidadeTrabalho::Savepoint() const
{
    const qsizetype i = indiceNaConexao(QString());
    return i < 0 ? QString() : m_conexao.m_unidades[i].Savepoint;
}

int TUnidadeTrabalho::Abertas(const TConexao &conexao)
{
    int n = 0;
    for (const TConexao::TUnidadeAberta &u : conexao.m_unidades) {
        n += u.Viva ? 1 : 0;
    }
    return n;
}

void TUnidadeTrabalho::DesfazerNaUnidadeAberta(TConexao &conexao)
{
    QList<TConexao::TUnidadeAberta> &u = conexao.m_unidades;
    qsizetype k = u.size();
    while (k > 0 && !u[k - 1].Viva) {
        --k;
    }
    if (k == 0) {
        if (u.isEmpty() && !conexao.m_trabalhoAdiado) {
            conexao.Rollback();
        }
        return;
    }
    const TConexao::TUnidadeAberta &aberta = u[k - 1];
    bool alheio = aberta.AlheioAcima;
    for (qsizetype j = k; j < u.size(); ++j) {
        alheio = alheio || UUnidadeTrabalho_Alheio(aberta.Dono, u[j].Dono);
    }
    if (alheio) {
        return;
    }
    const QString nome = aberta.Savepoint;
    const bool noInicio = aberta.NoInicio;
    u.erase(u.begin() + k, u.end());
    if (noInicio) {
        conexao.Rollback(); // the unit stays open, marking the start of the next transaction
    } else {
        conexao.RollbackToSavepoint(nome);
    }
}

bool TUnidadeTrabalho::Pendente(const TConexao &conexao)
{
    return Abertas(conexao) > 0 || conexao.m_trabalhoAdiado;
}

void TUnidadeTrabalho::terminar(bool commit)
{
    QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    if (commit && Abertas(m_conexao) == 0) {
        // The last open unit ended: the transaction ends with it, storing what was kept and
        // freeing the rows locked by what was undone.
        u.clear();
        m_conexao.m_trabalhoAdiado = false;
        m_conexao.Commit();
        return;
    }
    // Savepoints of ended units at the top of the stack are released (with the lowest of them
    // the server drops the ones above); the ones below an open unit stay until it ends.
    qsizetype k = u.size();
    while (k > 0 && !u[k - 1].Viva) {
        --k;
    }
    if (k < u.size()) {
        // A unit opened at the transaction's start set no savepoint: the first one above it goes.
        const qsizetype primeira = u[k].NoInicio ? k + 1 : k;
        const QString nome = primeira < u.size() ? u[primeira].Savepoint : QString();
        u.erase(u.begin() + k, u.end());
        if (!nome.isEmpty()) {
            m_conexao.ReleaseSavepoint(nome);
        }
    }
}

qsizetype TUnidadeTrabalho::indiceNaConexao(const QString &operacao) const
{
    const QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    for (qsizetype i = 0; i < u.size(); ++i) {
        if (u[i].Id == m_id) {
            return i;
        }
    }
    if (operacao.isEmpty()) {
        return -1;
    }
    throw Exception(QStringLiteral("TUnidadeTrabalho.%1: \rA transação desta operação se perdeu com a "
                                   "conexão; nada do que ela fez foi gravado.")
                        .arg(operacao));
}

void TUnidadeTrabalho::manterAbaixo(qsizetype i)
{
    QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    // An open unit below learns that another screen's work now waits above its savepoint, so
    // that its own undo never takes that work with it.
    for (qsizetype j = 0; j < i; ++j) {
        if (u[j].Viva && UUnidadeTrabalho_Alheio(u[j].Dono, u[i].Dono)) {
            u[j].AlheioAcima = true;
        }
    }
    m_conexao.m_trabalhoAdiado = true;
}

bool TUnidadeTrabalho::Confirmar()
{
    if (!m_aberta) {
        return false;
    }
    m_aberta = false;
    QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    const qsizetype i = indiceNaConexao(QStringLiteral("Confirmar"));
    u[i].Viva = false;
    const QString nome = u[i].Savepoint;
    const bool noInicio = u[i].NoInicio;
    const bool sozinha = Abertas(m_conexao) == 0;
    if (!sozinha) {
        manterAbaixo(i);
    }
    try {
        terminar(true);
    } catch (...) {
        // A refused commit or release. When the transaction outlived the refusal, what this
        // unit wrote is undone all the same, so that nothing of a failed save waits for another
        // commit; otherwise the server has ended it.
        u.clear();
        m_conexao.m_trabalhoAdiado = false;
        try {
            UUnidadeTrabalho_Voltar(m_conexao, nome, noInicio);
        } catch (const Exception &) {
        }
        throw;
    }
    return sozinha;
}

void TUnidadeTrabalho::Manter()
{
    if (!m_aberta) {
        return;
    }
    m_aberta = false;
    QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    const qsizetype i = indiceNaConexao(QStringLiteral("Manter"));
    u[i].Viva = false;
    manterAbaixo(i);
    try {
        terminar(false);
    } catch (...) {
        u.clear();
        m_conexao.m_trabalhoAdiado = false;
        throw;
    }
}

bool TUnidadeTrabalho::Desfazer()
{
    if (!m_aberta) {
        return true;
    }
    m_aberta = false;
    QList<TConexao::TUnidadeAberta> &u = m_conexao.m_unidades;
    const qsizetype i = indiceNaConexao(QString());
    if (i < 0) {
        return true; // the session was lost, and the work with it
    }
    bool alheio = u[i].AlheioAcima;
    for (qsizetype j = i + 1; j < u.size(); ++j) {
        alheio = alheio || UUnidadeTrabalho_Alheio(u[i].Dono, u[j].Dono);
    }
    if (alheio) {
        // Going back to the savepoint would take another screen's work with it: this work stays.
        u[i].Viva = false;
        manterAbaixo(i);
        try {
            terminar(true);
        } catch (...) {
            u.clear();
            m_conexao.m_trabalhoAdiado = false;
            throw;
        }
        return false;
    }
    const QString nome = u[i].Savepoint;
    const bool noInicio = u[i].NoInicio;
    u.erase(u.begin() + i, u.end());
    try {
        UUnidadeTrabalho_Voltar(m_conexao, nome, noInicio);
    } catch (const Exception &) {
        // The savepoint went with the whole transaction (a deadlock undoes it all, a dropped
        // link too): nothing of this unit is left, nor of the others.
        u.clear();
        m_conexao.m_trabalhoAdiado = false;
        try {
            m_conexao.Rollback();
        } catch (const Exception &) {
        }
        return true;
    }
    try {
        terminar(true);
    } catch (...) {
        u.clear();
        m_conexao.m_trabalhoAdiado = false;
        throw;
    }
    return true;
}
