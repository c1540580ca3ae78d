// A vaccination plan with its vaccines ("fmdPlanoVacinacao"): the name and the description, the
// grid of vaccines edited through the vaccine dialog, a vaccine deleted at once, and the save of
// the plan with all its vaccines in one transaction.
//
// The screens of the plans work on copies: this screen edits a copy of the list's plan and puts it
// back into the list after a save; the vaccine dialog edits a copy of a vaccine and puts it back
// into this screen's list when confirmed. Each holds the other's list weakly, so that a plan or a
// vaccine deleted meanwhile, a screen closed or this screen pointed at another plan leaves no
// screen with an object that no longer exists: the dependent screen's confirmation then refuses
// with a message.
#pragma once

#include "clinic/Dto.PlanosVacinacao.h"
#include "clinic/Dto.PlanosVacinacaoItens.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.MestreDetalhe.h"

#include <QStringList>
#include <memory>

class QPlainTextEdit;
class TEditEx;

class TfmdPlanoVacinacao : public TbaseMestreDetalhe
{
    Q_OBJECT
public:
    using TPlano = DtoPlanosVacinacao::TPlanosVacinacaoDto;
    using TItem = DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto;
    using TListaPlanos = TObjLst<TPlano>;
    using TListaItens = TObjLst<TItem>;

    explicit TfmdPlanoVacinacao(QWidget *parent = nullptr);
    ~TfmdPlanoVacinacao() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows plan aDto and loads its vaccines. A plan of aLista is edited on a copy; a plan not in it
    // (a new one) is taken over, and joins aLista once saved. aLista may be absent. Raises
    // EParamError "Informe o Dto".
    void Execute(const std::shared_ptr<TListaPlanos> &aLista, TPlano *aDto);

    TPlano *Dto() const { return fDto.get(); }
    TListaItens *ListaItens() const { return fListaItens.get(); }
    // Whether something was typed or a vaccine changed since the plan was shown or saved.
    bool Alterada() const;
    // Before the screen is put on another plan: true when nothing typed would be lost, or the
    // operator, with the screen brought to the front, agrees to drop it.
    bool PodeDescartar(const QString &aTitulo);

    TReturnBoolean ValidarPlano();
    TReturnBoolean SalvarPlano();

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();

    TEditEx *edtNome;
    QPlainTextEdit *mDescricao;

private:
    void AbrirItem(TItem *aItem);
    // What the editors show, to tell a typed change from the plan as shown.
    QStringList Editores() const;

    std::weak_ptr<TListaPlanos> fLista;
    // The list's plan this screen's copy stands for; none for a new plan not yet saved.
    const TPlano *m_original = nullptr;
    std::unique_ptr<TPlano> fDto;
    std::shared_ptr<TListaItens> fListaItens;
    QStringList m_mostrado;
    bool m_itensAlterados = false;
};
