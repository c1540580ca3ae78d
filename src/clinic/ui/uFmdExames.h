// The exam record ("Ficha de Exames"): the exam's analyser, name, group, type, value, flags and
// standard text, the grid of its items (shown for quantitative exams only) edited through the item
// window, an item deleted at once, and the save of the exam with its items in one transaction.
//
// As with the vaccination plans, this screen edits a copy of the list's exam and puts it back into
// the list after a save; the item window edits a copy of an item. Each holds the other's list
// weakly, so that a screen closed or pointed at another exam leaves no window with an object that
// no longer exists.
#pragma once

#include "clinic/Dto.Exames.h"
#include "clinic/Dto.ExamesItens.h"
#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.MestreDetalhe.h"

#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class TButtonEditEx;
class TComboBoxEx2;
class TEditEx;
class TEditNumericEx;
class TlstAuxiliar;

class TfmdExames : public TbaseMestreDetalhe
{
    Q_OBJECT
public:
    using TExame = DtoExames::TExamesDto;
    using TItem = DtoExamesItens::TExamesItensDto;
    using TListaExames = TObjLst<TExame>;
    using TListaItens = TObjLst<TItem>;

    explicit TfmdExames(QWidget *parent = nullptr);
    ~TfmdExames() override;

    TConector *fConector = ConexaoCompartilhada();

    // Shows exam aDto and loads its items. An exam of aLista is edited on a copy; one not in it (a
    // new one) is taken over, joins aLista once saved, and opens the analyser search at once.
    // aLista may be absent. Raises EParamError "Informe o Dto".
    void Execute(const std::shared_ptr<TListaExames> &aLista, TExame *aDto);

    TExame *Dto() const { return fDto.get(); }
    TListaItens *ListaItens() const { return fListaItens.get(); }
    // Whether something was typed or an item changed since the exam was shown or saved.
    bool Alterada() const;
    // Before the screen is put on another exam: true when nothing typed would be lost, or the
    // operator, with the screen brought to the front, agrees to drop it.
    bool PodeDescartar(const QString &aTitulo);

    // How the search dialog is run when it is shown: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TReturnBoolean ValidarExame();
    TReturnBoolean SalvarExame();

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnOkClick();
    void edtAnalisadorPropertiesButtonClick();
    // The item grid and its three buttons exist for quantitative exams only.
    void AplicarTipo();

    TButtonEditEx *edtAnalisador;
    TEditEx *edtNome;
    TComboBoxEx2 *cbGrupoProduto;
    TComboBoxEx2 *cbTipoExame;
    TEditNumericEx *edtValor;
    QCheckBox *cbLaudar;
    QCheckBox *cbRapido;
    QPlainTextEdit *mTextoPadronizado;

private:
    void CarregarGrupos();
    void AbrirItem(TItem *aItem);
    // What the editors show, to tell a typed change from the exam as shown.
    QStringList Editores() const;

    std::weak_ptr<TListaExames> fLista;
    // The list's exam this screen's copy stands for; none for a new exam not yet saved.
    // The key of the stored exam the screen was opened on (0: a new one); its row in the list is
    // found again by it, never by the address of an object a reload may have freed.
    qint64 m_chaveOriginal = 0;
    std::unique_ptr<TExame> fDto;
    std::shared_ptr<TListaItens> fListaItens;
    QStringList m_mostrado;
    bool m_itensAlterados = false;
};
