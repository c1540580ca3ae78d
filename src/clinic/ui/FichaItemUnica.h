// The one item window of a clinic record (exam items, a plan's vaccines): an open one holds what is
// typed there until its OK. "Adicionar" with a new item open only brings it to the front; another
// item replaces it only when the operator says so.
#pragma once

#include "core/uDTO.h"
#include "core/ui/UMDI.h"
#include "shell/ui/UBaseForm.h"

#include <memory>

// aItem not yet in aLista is new and owned here until the window takes it.
template <class TFicha, class TLista, class TItem>
void AbrirFichaItemUnica(QWidget *dono, const std::shared_ptr<TLista> &aLista, TItem *aItem)
{
    std::unique_ptr<TItem> novo(aLista->Contains(aItem) ? nullptr : aItem);
    if (auto *aberto = qobject_cast<TFicha *>(MDI.FindForm(NomeClasse(TFicha::staticMetaObject)));
        aberto && aberto->Dto()) {
        const TState estado = aberto->Dto()->State();
        if (novo && (estado == TState::New || estado == TState::Insert)) {
            TrazerParaFrente(aberto);
            return;
        }
        if (!PodeDescartarItemAberto(aberto, dono->windowTitle())) {
            return;
        }
    }
    MDI.CriaForm<TFicha>();
    auto *ficha = MDI.FormCriado<TFicha>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    novo.release();
    ficha->Execute(aLista, aItem);
}
