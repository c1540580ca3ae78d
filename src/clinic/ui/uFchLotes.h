// One sample of a laboratory batch ("fchLotes"): its collection date, the sender's reference and
// the exams ordered on it, ticked in the whole catalogue. It changes the batch record's objects in
// memory only; the batch's save writes them.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.Exames.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.Ficha.h"

#include <QDate>
#include <functional>
#include <memory>

class TCheckListBoxEx;
class TDateEditEx;
class TEditEx;

class TfchLotes : public TbaseFicha
{
    Q_OBJECT
public:
    using TAmostra = DtoAmostras::TAmostrasDto;
    using TListaAmostras = TObjLst<TAmostra>;

    explicit TfchLotes(QWidget *parent = nullptr);
    ~TfchLotes() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows sample aDto of the batch record's list aLista: one of the list is edited in place, one
    // not in it (a new one) is kept here and joins the list when confirmed. aVendaAberta false
    // shows the sample read-only. Raises EParamError "Informe a Lista", then "Informe o Dto".
    void Execute(const std::shared_ptr<TListaAmostras> &aLista, TAmostra *aDto, bool aVendaAberta);

    TAmostra *Dto() const { return fDto; }

    // Today for the collection date's limits; the system's date unless a test sets it.
    static inline std::function<QDate()> Hoje;

    TReturnBoolean ValidarAmostra();
    void BtnOkClick();

    TEditEx *edtNumReg;
    TDateEditEx *edtDtColeta;
    TEditEx *edtReferencia;
    TCheckListBoxEx *clbExames;

private:
    void CarregarExames();
    void MarcarExames();

    std::weak_ptr<TListaAmostras> fLista;
    TAmostra *fDto = nullptr;
    // A new sample until it joins the list.
    std::unique_ptr<TAmostra> m_novo;
    bool fVendaAberta = false;
    // The catalogue behind the check list, item by item.
    std::shared_ptr<TObjLst<DtoExames::TExamesDto>> m_catalogo;
};
