// One item of an exam ("Ficha de Itens"): its order number, its name and its reference intervals
// as free text. It changes only the exam record's list in memory; the exam's save writes it.
#pragma once

#include "clinic/Dto.ExamesItens.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.Ficha.h"

#include <memory>

class QPlainTextEdit;
class TEditEx;

class TfchExames : public TbaseFicha
{
    Q_OBJECT
public:
    using TItem = DtoExamesItens::TExamesItensDto;
    using TListaItens = TObjLst<TItem>;

    explicit TfchExames(QWidget *parent = nullptr);
    ~TfchExames() override;

    // Shows item aDto of the exam record's list aLista: one of the list is edited on a copy, one
    // not in it (a new one) is taken over and joins the list when confirmed. Raises EParamError
    // "Informe a Lista", then "Informe o Dto".
    void Execute(const std::shared_ptr<TListaItens> &aLista, TItem *aDto);

    TItem *Dto() const { return fDto.get(); }

    TReturnBoolean ValidarItem();
    void BtnOkClick();

    TEditEx *edtNumReg;
    TEditEx *edtNome;
    QPlainTextEdit *mIntRef;

private:
    std::weak_ptr<TListaItens> fLista;
    // The list's item this window's copy stands for; none for a new one.
    const TItem *m_original = nullptr;
    std::unique_ptr<TItem> fDto;
};
