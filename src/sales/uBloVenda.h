// The sale store: moves the one sale record of a sale object between memory and the tables
// vendas and itens_vendas (the header, every item, the items removed since the last save),
// loads a stored sale with its snapshots and plan, and marks sales cancelled. It works on the
// shared connection through statements with parameters and never commits or rolls back.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/uDtoVenda.h"

#include <QtGlobal>
#include <memory>

class TConexao;

class TVendaBlo
{
public:
    // Creates the record with its customer and seller snapshots on the same connection; no plan.
    explicit TVendaBlo(TConexao *conector);
    TVendaBlo(const TVendaBlo &) = delete;
    TVendaBlo &operator=(const TVendaBlo &) = delete;

    TVendaDto *Registro() const { return fRegistro.get(); }
    // True while the next save inserts a new sale. A successful insert leaves it true: the
    // sale object sets it false, so that its next save updates.
    bool NewVenda = true;
    // The SAT or MF-e of this workstation as the sales name it (TSat::IdentificacaoEquipamento),
    // empty without one: a stored sale whose CF-e went to another device that has not answered
    // is neither rewritten (Gravar) nor finalised (TravarParaFinalizar) from here.
    QString EquipamentoCFe;

    void Clear();
    // Inserts (NewVenda) or updates the header, deletes the items of DeleteItems, numbers the
    // unnumbered items after the highest number stored or seen, and writes every item. Two items
    // with the same number are refused before anything is written. Errors come back in the
    // result as "<class>\r<message>"; what was written stays for the caller's rollback.
    TReturnBoolean Gravar();
    // The stored sale into the record, or null (after the message "Venda não encontrada") when
    // no sale has that key; the record is then left as it was. Arredondar reads the unit prices
    // rounded to 2 decimals by the database. Raises EPropertyError without a record and
    // EParamError for a negative key; a database error reaches the caller.
    TVendaDto *SelectVenda(qint64 id, bool Arredondar);
    // Locks the stored sale's row for a close (SELECT ... FOR UPDATE, held to the caller's commit
    // or rollback) and tells whether it may be finalised: empty when still open (or reserved)
    // and not written since this object loaded or wrote it; "Esta venda já foi finalizada em
    // outra estação." otherwise, or why its CF-e holds it on another device. A sale about to be
    // inserted passes.
    QString TravarParaFinalizar();
    // Marks the record's sale cancelled ("C"); nothing when it has no key. Raises, leaving it,
    // while its CF-e is in another device that has not answered (see EquipamentoCFe).
    void Cancelar();
    // Marks cancelled the sale a fiscal movement was made from; nothing for key 0.
    void Cancelar(qint64 IdMovimentacao);

private:
    TConexao *fConector;
    std::unique_ptr<TVendaDto> fRegistro;
    // The row's edit count as this object last read or wrote it; -1 when it never did.
    qint64 fVersao = -1;
};
