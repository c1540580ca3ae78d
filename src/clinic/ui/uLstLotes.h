// The list of laboratory batches ("Lista de Lotes") of a period and status: the way in to the
// batch record, the search by any of a batch's or its samples' values, and the deletion of an open
// batch with its samples.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "petshop/Dto.Vendas.h"
#include "shell/ui/Base.Lista.h"

#include <functional>
#include <memory>

class TComboBoxEx2;
class TDateEditEx;
class TlstAuxiliar;

// The rights of the batch screens' buttons, group "Lotes"; the program's start calls it with the
// other screens' registrations.
void RegistrarDireitosLotes();

class TlstLotes : public TbaseLista
{
    Q_OBJECT
public:
    using TLote = DtoVendas::TVendasDto;
    using TListaLotes = TObjLst<TLote>;

    explicit TlstLotes(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();
    TListaLotes *Lista() const { return fLista.get(); }

    // How the search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void CarregarLotes();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnLocalizarClick();

    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TComboBoxEx2 *cbStatus;

private:
    void AbrirLote(TLote *aLote);
    QString StatusEscolhido() const;

    // Shared with the batch record, which holds it weakly.
    std::shared_ptr<TListaLotes> fLista;
    bool m_pronto = false;
};
