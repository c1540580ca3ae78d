/*
 * Edits one vaccination plan, its name, description and list of vaccines, and keeps track of
 * whether anything is unsaved. Execute loads the plan and then takes a baseline: the editors'
 * texts in m_mostrado and a cleared m_itensAlterados, which the list's table signals set again.
 * Alterada compares against that baseline, and a successful save renews it. BtnOkClick validates,
 * stores the plan and its vaccines in one unit and puts a copy into the caller's list, while
 * deleting a stored vaccine is committed at once. The button handlers do nothing until Execute has
 * set fDto.
 */
#include "clinic/ui/uFmdPlanoVacinacao.h"

#include "clinic/Blo.PlanosVacinacao.h"
#include "clinic/Blo.PlanosVacinacaoItens.h"
#include "clinic/ui/FichaItemUnica.h"
#include "clinic/ui/uFchPlanoVacinacao.h"
#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uObjListModel.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/UMDI.h"

#include <QAbstractItemModel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>
#include <vector>

using BloPlanosVacinacao::TPlanosVacinacaoBlo;
using BloPlanosVacinacaoItens::TPlanosVacinacaoItensBlo;

TfmdPlanoVacinacao::TfmdPlanoVacinacao(QWidget *parent) : TbaseMestreDetalhe(parent)
{
    setWindowTitle(QStringLiteral("fmdPlanoVacinacao"));
    edtNome = new TEditEx(lgCabecalho);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setFixedWidth(400);
    EditEx_MakeUpperCase(edtNome);
    AddCampo(QStringLiteral("Nome"), edtNome);
    mDescricao = new QPlainTextEdit(lgCabecalho);
    mDescricao->setObjectName(QStringLiteral("mDescricao"));
    mDescricao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mDescricao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddCampo(QStringLiteral("Descricação"), mDescricao, 2);
    // Gives the grid a table before the first Execute; no change signals are connected to this
    // list.
    fListaItens = std::make_shared<TListaItens>(true, true);
    ApplyLayout(cxGrid1, fListaItens->FDMenTable());
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdPlanoVacinacao::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfmdPlanoVacinacao::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfmdPlanoVacinacao::BtnDeleteClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdPlanoVacinacao::BtnOkClick);
}

TfmdPlanoVacinacao::~TfmdPlanoVacinacao() = default;

// Both the baseline and the current state come from here, so an editor added to this list is
// covered by Alterada without further changes.
QStringList TfmdPlanoVacinacao::Editores() const
{
    return {edtNome->text(), mDescricao->toPlainText()};
}

// Texts are compared by value, so typing a letter and deleting it again counts as unchanged. The
// vaccine flag only remembers: adding a vaccine and removing it unsaved still counts as a change.
bool TfmdPlanoVacinacao::Alterada() const
{
    return fDto && (m_itensAlterados || Editores() != m_mostrado);
}

bool TfmdPlanoVacinacao::PodeDescartar(const QString &aTitulo)
{
    return PodeDescartarAlteracoes(this, Alterada(), QStringLiteral("do plano"), aTitulo);
}

void TfmdPlanoVacinacao::Execute(const std::shared_ptr<TListaPlanos> &aLista, TPlano *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    // A plan of the list is cloned and m_original remembers its row; any other plan is taken over,
    // and the null m_original later makes SalvarPlano add it as new.
    if (aLista && aLista->Contains(aDto)) {
        m_original = aDto;
        fDto.reset(static_cast<TPlano *>(aDto->Clone().release()));
    } else {
        m_original = nullptr;
        fDto.reset(aDto);
    }
    edtNumReg->setText(QString::number(fDto->IdPlano.Value()));
    edtNome->setText(fDto->Nome.Value());
    mDescricao->setPlainText(fDto->Descricao.Value());

    // A new list, not the old one emptied: a vaccine dialog still working on the old plan's vaccine
    // finds its list gone when it confirms. A failed read leaves the plan without vaccines shown.
    auto itens = std::make_shared<TListaItens>(true, true);
    TPlanosVacinacaoItensBlo blo(fConector);
    blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
    // The vaccines pass to itens below, which outlives the returned list, so that list must not
    // own them.
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TItem> r = blo.SelectBy(QStringLiteral("idPlano"), QVariant(fDto->IdPlano.Value()));
    if (!r.HasError && r.Value) {
        for (TItem *i : *r.Value) {
            itens->Add(i);
        }
    }
    ApplyLayout(cxGrid1, itens->FDMenTable());
    fListaItens = itens;
    m_itensAlterados = false;
    // Connected only after the list is filled and laid out, so loading does not mark the plan as
    // changed.
    if (TObjLstModel *m = itens->FDMenTable()) {
        const auto marcar = [this] { m_itensAlterados = true; };
        connect(m, &QAbstractItemModel::rowsInserted, this, marcar);
        connect(m, &QAbstractItemModel::rowsRemoved, this, marcar);
        connect(m, &QAbstractItemModel::dataChanged, this, marcar);
    }
    // Read back from the editors, not from fDto: if an editor adjusts a text when it is set, that
    // is not taken for a change by the user.
    m_mostrado = Editores();
    // The error is shown last, when the editors, the list and the baseline already belong to the
    // new plan.
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    // A new plan starts at its name; for a stored one the next step is usually another vaccine.
    if (fDto->State() != TState::New) {
        BtnAdd->setFocus(Qt::OtherFocusReason);
    } else {
        edtNome->setFocus(Qt::OtherFocusReason);
    }
}

void TfmdPlanoVacinacao::AbrirItem(TItem *aItem)
{
    AbrirFichaItemUnica<TfchPlanoVacinacao>(this, fListaItens, aItem);
}

void TfmdPlanoVacinacao::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (fDto && PodeAgir(BtnAdd)) {
            AbrirItem(new TItem);
        }
    });
}

void TfmdPlanoVacinacao::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!fDto || !PodeAgir(BtnEdit) || fListaItens->IsEmpty()) {
            return;
        }
        if (TItem *atual = fListaItens->GetObject()) {
            AbrirItem(atual);
        }
    });
}

// A stored vaccine is deleted in its own unit right away, while one never stored only leaves the
// list and still counts as an unsaved change.
void TfmdPlanoVacinacao::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fDto || !PodeAgir(BtnDelete) || fListaItens->IsEmpty()) {
            return;
        }
        TItem *atual = fListaItens->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // A vaccine never stored has no row: it only leaves the list.
        if (atual->IdPlanoItem.Value() > 0) {
            // Deleting through a copy leaves the listed vaccine as it was if the unit is undone.
            const std::unique_ptr<TDto> alvo = atual->Clone();
            TUnidadeTrabalho unidade(*fConector);
            TPlanosVacinacaoItensBlo blo(fConector);
            blo.SetDto(static_cast<TItem *>(alvo.get()));
            const TReturnBoolean r = blo.Delete();
            if (r.HasError) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
                unidade.Desfazer();
                return;
            }
            unidade.Confirmar();
        }
        // A stored item's deletion is committed already: nothing of it waits for Salvar.
        const bool alterados = m_itensAlterados;
        // Both values are read before Remove: the object may be gone afterwards, and the removal's
        // signal sets m_itensAlterados. With nothing else unsaved, the flag goes from false to
        // true and back to false; an earlier unsaved change keeps it true.
        const bool gravado = atual->IdPlanoItem.Value() > 0;
        fListaItens->Remove(atual);
        if (gravado) {
            m_itensAlterados = alterados;
        }
    });
}

// Returns at the first problem with the focus where it can be solved. Only the end clears
// HasError, which BtnOkClick tests.
TReturnBoolean TfmdPlanoVacinacao::ValidarPlano()
{
    TReturnBoolean result;
    result.Clear();
    if (edtNome->text().isEmpty()) {
        result.Mensage = QStringLiteral("Informe o nome do plano");
        edtNome->setFocus(Qt::OtherFocusReason);
        return result;
    }
    // Vaccines not stored yet count too: one is refused, two pass.
    if (fListaItens->Count() < 2) {
        result.Mensage = QStringLiteral("Adicione no mínimo duas vacinas ao plano.");
        BtnAdd->setFocus(Qt::OtherFocusReason);
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

TReturnBoolean TfmdPlanoVacinacao::SalvarPlano()
{
    TReturnBoolean result;
    result.Clear();
    // The posts mark the plan and the vaccines stored and give them keys before the commit: a save
    // that does not reach the database puts every one back as it was, so that the next save stores
    // the plan and all its vaccines again.
    const std::unique_ptr<TDto> planoAntes = fDto->Clone();
    std::vector<std::pair<TItem *, std::unique_ptr<TDto>>> itensAntes;
    for (TItem *i : *fListaItens) {
        itensAntes.emplace_back(i, i->Clone());
    }
    const bool gravado = ExecutarGravacao(
        fConector,
        [this, &result] {
            // The editors' texts reach fDto only here, inside the save, so the copy taken above
            // still holds the old ones.
            fDto->Nome.SetValue(edtNome->text());
            fDto->Descricao.SetValue(mDescricao->toPlainText());
            TPlanosVacinacaoBlo planos(fConector);
            planos.SetDto(fDto.get());
            const TReturnBoolean p = planos.Post();
            if (p.HasError) {
                result.Mensage = p.Mensage;
                return false;
            }
            TPlanosVacinacaoItensBlo itens(fConector);
            for (TItem *i : *fListaItens) {
                // A new plan has its key only after the Post above. If that gave 12, every vaccine
                // is stored with IdPlano 12.
                i->IdPlano.SetValue(fDto->IdPlano.Value());
                itens.SetDto(i);
                const TReturnBoolean r = itens.Post();
                if (r.HasError) {
                    result.Mensage = r.Mensage;
                    return false;
                }
            }
            return true;
        },
        [this, &planoAntes, &itensAntes] {
            // Only the objects go back; the editors keep what was typed and the baseline stays, so
            // Alterada still reports the unsaved work.
            fDto->Assign(*planoAntes);
            for (auto &[item, antes] : itensAntes) {
                // A vaccine may have left the list in the meantime. Its pointer is only looked up,
                // not followed, unless the list still holds it.
                if (fListaItens->Contains(item)) {
                    item->Assign(*antes);
                }
            }
            ApplyLayout(cxGrid1, fListaItens->FDMenTable());
        },
        true);
    if (!gravado) {
        return result;
    }
    // A new plan receives its number during the save, so the display is refreshed.
    edtNumReg->setText(QString::number(fDto->IdPlano.Value()));
    // The list screen shows the saved plan: a new one as its last row, a stored one in its row.
    if (const std::shared_ptr<TListaPlanos> lista = fLista.lock()) {
        // A stored plan deleted from the list meanwhile does not come back into it.
        const qsizetype i = m_original ? lista->IndexOf(m_original) : -1;
        // A plan at row 3 is deleted and its copy inserted at row 3; a new plan has no m_original
        // and goes to the end.
        if (i >= 0 || !m_original) {
            auto *copia = static_cast<TPlano *>(fDto->Clone().release());
            if (i >= 0) {
                lista->Delete(i);
                lista->Insert(i, copia);
            } else {
                lista->Add(copia);
            }
            // The old row object was just replaced, so the pointer must move to the copy;
            // otherwise the next save would not find the row.
            m_original = copia;
        }
    }
    // What was just stored becomes the new baseline, so closing the screen now finds nothing
    // unsaved.
    m_mostrado = Editores();
    m_itensAlterados = false;
    result.HasError = false;
    result.Value = true;
    return result;
}

// Closes only after a successful save; after a refusal or a failure the plan stays open with its
// edits.
void TfmdPlanoVacinacao::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk)) {
            return;
        }
        TReturnBoolean r = ValidarPlano();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        r = SalvarPlano();
        if (r.HasError) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        Fechar();
    });
}
