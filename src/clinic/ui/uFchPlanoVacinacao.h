// One vaccine of a vaccination plan ("Ficha do plano de vacinação"): the product, chosen among the
// active products of the kind Aplicação, its dose and its interval. It changes only the plan
// screen's list in memory; the plan's save writes it.
#pragma once

#include "clinic/Dto.PlanosVacinacaoItens.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.Ficha.h"

#include <functional>
#include <memory>

class TButtonEditEx;
class TEditNumericEx;
class TlstAuxiliar;

class TfchPlanoVacinacao : public TbaseFicha
{
    Q_OBJECT
public:
    using TItem = DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto;
    using TListaItens = TObjLst<TItem>;

    explicit TfchPlanoVacinacao(QWidget *parent = nullptr);
    ~TfchPlanoVacinacao() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows vaccine aDto of the plan screen's list aLista: one of the list is edited on a copy, one
    // not in it (a new one) is taken over and joins the list when confirmed. Raises EParamError
    // "Informe a Lista", then "Informe o Dto".
    void Execute(const std::shared_ptr<TListaItens> &aLista, TItem *aDto);

    TItem *Dto() const { return fDto.get(); }

    // How the search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TReturnBoolean ValidarItem();
    void BtnOkClick();
    void edtProdutoPropertiesButtonClick();

    TButtonEditEx *edtProduto;
    TEditNumericEx *edtDosagem;
    TEditNumericEx *edtIntervalo;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    std::weak_ptr<TListaItens> fLista;
    // The list's vaccine this dialog's copy stands for; none for a new one.
    const TItem *m_original = nullptr;
    std::unique_ptr<TItem> fDto;
};
