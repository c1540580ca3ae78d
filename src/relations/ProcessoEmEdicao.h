// A process as the creation screen edits it: read once, its items added, changed and deleted in
// memory, and written with its creation entry in one short step of the caller's unit of work,
// so that no row stays locked while the operator types.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TConexao;
class TProcessos;

struct TItemProcessoEdicao
{
    qint64 chave = 0;          // the item's key within the edit (rows shown are found by it)
    qint64 idProcessoItem = 0; // its stored row; 0 while it exists only here
    int idItem = 0;            // its number, given when first kept
    qint64 idProcessoBase = 0; // 0: none
    QString descricao;
    int praso = 1;
    QVariant conclusao; // as read; the edit never changes it
    bool alterado = false;
};

// What a process's master row receives when it is written.
struct TMestreProcessoEdicao
{
    qint64 idCriador = 0;      // used for a new process only
    qint64 idCliente = 0;      // 0: none
    qint64 idProprietario = 0; // 0: none
    QString descricao;
};

class TProcessoEmEdicao
{
public:
    // The stored items of a process (a new one has none). Plain reads: nothing is locked.
    void Carregar(TConexao &conexao, qint64 idProcesso);
    qint64 IdProcesso() const { return m_idProcesso; }

    const QList<TItemProcessoEdicao> &Itens() const { return m_itens; }
    const TItemProcessoEdicao *Item(qint64 chave) const;
    bool TemItens() const { return !m_itens.isEmpty(); }
    // Keeps an item: a new one (chave 0) gets the next number, above every number this process
    // has had, deleted ones included, so a number is never given twice. Value: its key; 0 when
    // the item was deleted from the edit meanwhile (nothing is kept then).
    qint64 GuardarItem(const TItemProcessoEdicao &item);
    void ApagarItem(qint64 chave);

    // Writes the process (inserted when new; otherwise its row read again under FOR UPDATE and
    // refused when another workstation deleted it), its items and its creation entry when it
    // has none, inside the caller's open unit of work; nothing here is kept in memory, so a
    // failed unit leaves the edit as it was. A new item whose number another workstation took
    // meanwhile is numbered after the highest stored one. Raises Exception with a Portuguese
    // message. Value: the process's key.
    qint64 Gravar(TConexao &conexao, TProcessos &processos, const TMestreProcessoEdicao &mestre) const;

private:
    qint64 m_idProcesso = 0;
    QList<TItemProcessoEdicao> m_itens;
    QList<qint64> m_apagados; // stored rows deleted here
    int m_ultimoNumero = 0;
    qint64 m_ultimaChave = 0;
};
