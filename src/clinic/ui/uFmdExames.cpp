/*
 * Edits one exam with its items and stores both. Execute copies the exam into the editors and
 * reads its items into a fresh list. The button handlers then change that list through item
 * windows, and Salvar runs ValidarExame, SalvarExame and the closing of the screen, in that order.
 * What was typed stays in the editors until SalvarExame writes it to fDto. Unsaved work is told by
 * two marks that Execute and a successful save both reset: m_mostrado, the editors' contents as
 * last shown, and m_itensAlterados, set by the item model's signals.
 */
#include "clinic/ui/uFmdExames.h"

#include "clinic/Blo.Exames.h"
#include "clinic/Blo.ExamesItens.h"
#include "clinic/ui/uFchExames.h"
#include "clinic/ui/FichaItemUnica.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uObjListModel.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <utility>
#include <vector>

using BloExames::TExamesBlo;
using BloExamesItens::TExamesItensBlo;
using DtoExames::TTipoExame;

// Builds the editors empty; no exam is shown until Execute sets fDto, and the button handlers do
// nothing before that.
TfmdExames::TfmdExames(QWidget *parent) : TbaseMestreDetalhe(parent)
{
    // The message boxes of this screen take their title from here too.
    setWindowTitle(QStringLiteral("Ficha de Exames"));
    edtAnalisador = new TButtonEditEx(lgCabecalho);
    edtAnalisador->setObjectName(QStringLiteral("edtAnalisador"));
    // The analyser is filled by the search or by Execute, not by typing, because saving reads the
    // key back out of the box's text.
    edtAnalisador->setReadOnly(true);
    edtAnalisador->setFixedWidth(300);
    edtNome = new TEditEx(lgCabecalho);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setFixedWidth(400);
    EditEx_MakeUpperCase(edtNome);
    cbGrupoProduto = new TComboBoxEx2(lgCabecalho);
    cbGrupoProduto->setObjectName(QStringLiteral("cbGrupoProduto"));
    cbGrupoProduto->setFixedWidth(250);
    cbTipoExame = new TComboBoxEx2(lgCabecalho);
    cbTipoExame->setObjectName(QStringLiteral("cbTipoExame"));
    // The order is tied to TTipoExame: the index is cast to the enumeration and back, so inserting
    // or moving an entry here would change the type that is stored.
    cbTipoExame->SetItems({QStringLiteral("Sem"), QStringLiteral("Quantitativo"), QStringLiteral("Qualitativo")});
    edtValor = new TEditNumericEx(lgCabecalho);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->SetDecimais(2);
    edtValor->setFixedWidth(100);
    cbLaudar = new QCheckBox(QStringLiteral("Necessita Laudo"), lgCabecalho);
    cbLaudar->setObjectName(QStringLiteral("cbLaudar"));
    cbRapido = new QCheckBox(QStringLiteral("Exame Rápido"), lgCabecalho);
    cbRapido->setObjectName(QStringLiteral("cbRapido"));
    mTextoPadronizado = new QPlainTextEdit(lgCabecalho);
    mTextoPadronizado->setObjectName(QStringLiteral("mTextoPadronizado"));
    AddCampo(QStringLiteral("Analisador"), edtAnalisador, 2);
    AddCampo(QStringLiteral("Nome"), edtNome, 2);
    AddCampo(QStringLiteral("Grupo"), cbGrupoProduto);
    AddCampo(QStringLiteral("Tipo"), cbTipoExame);
    AddCampo(QStringLiteral("Valor"), edtValor);
    AddCampo(QString(), cbLaudar);
    AddCampo(QString(), cbRapido);
    AddCampo(QStringLiteral("Texto padronizado"), mTextoPadronizado, 2);
    // An empty list from the start, so that fListaItens is not null before the first Execute.
    fListaItens = std::make_shared<TListaItens>(true, true);
    ApplyLayout(cxGrid1, fListaItens->FDMenTable());
    connect(edtAnalisador, &TButtonEditEx::ButtonClick, this, &TfmdExames::edtAnalisadorPropertiesButtonClick);
    connect(cbTipoExame, &QComboBox::currentIndexChanged, this, [this] { AplicarTipo(); });
    connect(BtnAdd, &QPushButton::clicked, this, &TfmdExames::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfmdExames::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfmdExames::BtnDeleteClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfmdExames::BtnOkClick);
}

TfmdExames::~TfmdExames() = default;

// The flags and the type are turned into text so that one list comparison covers all the editors.
// An editor added to the screen must be added here as well, or a change in it alone would be
// dropped without a question.
QStringList TfmdExames::Editores() const
{
    return {edtAnalisador->text(),
            edtNome->text(),
            cbGrupoProduto->currentText(),
            QString::number(cbTipoExame->currentIndex()),
            QString::number(cbLaudar->isChecked()),
            QString::number(cbRapido->isChecked()),
            edtValor->text(),
            mTextoPadronizado->toPlainText()};
}

bool TfmdExames::Alterada() const
{
    // Typing a value and then typing the old one back counts as unchanged, since contents are
    // compared. The items' mark does not go back that way: an item added and removed again leaves
    // it set.
    return fDto && (m_itensAlterados || Editores() != m_mostrado);
}

bool TfmdExames::PodeDescartar(const QString &aTitulo)
{
    return PodeDescartarAlteracoes(this, Alterada(), QStringLiteral("de exame"), aTitulo);
}

// Runs on each Execute, before the exam's group is selected, since the selection looks for its
// code among these entries. A group with key 7 becomes "[7] " and its description.
void TfmdExames::CarregarGrupos()
{
    // Index 0 means no group, and ValidarExame refuses it.
    QStringList itens{QStringLiteral("- Sem")};
    TDataSet q(fConector);
    q.SetSQL(QStringList{QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos"),
                         QStringLiteral("WHERE tipo = 'S'")});
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        itens << QLatin1Char('[') + q.Fields(0)->AsString() + QStringLiteral("] ") + q.Fields(1)->AsString();
    }
    cbGrupoProduto->SetItems(itens);
}

// Hides the grid and buttons without touching the items: an exam switched to qualitative and back
// still has them, and SalvarExame posts them either way.
void TfmdExames::AplicarTipo()
{
    const bool quantitativo = cbTipoExame->currentIndex() == int(TTipoExame::Quantitativo);
    cxGrid1->setVisible(quantitativo);
    BtnAdd->setVisible(quantitativo);
    BtnDelete->setVisible(quantitativo);
    BtnEdit->setVisible(quantitativo);
}

// The order matters: groups before the selected group, items before the signals that mark changes,
// and m_mostrado after the editors are filled but before the analyser search.
void TfmdExames::Execute(const std::shared_ptr<TListaExames> &aLista, TExame *aDto)
{
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    if (aLista && aLista->Contains(aDto)) {
        // Membership in the list decides, not the exam's state. An exam found there keeps its key
        // and is cloned, so the list's object stays untouched until a save.
        m_chaveOriginal = aDto->IdProduto.Value();
        fDto.reset(static_cast<TExame *>(aDto->Clone().release()));
    } else {
        m_chaveOriginal = 0;
        // From here the screen owns aDto and frees it, so the caller must not delete it or keep
        // using it after the screen is gone.
        fDto.reset(aDto);
    }
    CarregarGrupos();
    edtNumReg->setText(QString::number(fDto->IdProduto.Value()));
    edtAnalisador->setText(fDto->IdAnalisador.ToKey() + fDto->Analisador.Value());
    edtNome->setText(fDto->Nome.Value());
    cbGrupoProduto->SetIndexByCode(QString::number(fDto->IdgrupoProduto.Value()), 0);
    cbTipoExame->setCurrentIndex(int(fDto->TipoExame.Value()));
    cbLaudar->setChecked(fDto->Laudar.Value());
    cbRapido->setChecked(fDto->Rapido.Value());
    edtValor->SetValue(fDto->ValVenda.Value().toDouble());
    mTextoPadronizado->setPlainText(fDto->TextoPadrao.Value());
    // Called directly because currentIndexChanged is not emitted when the new exam has the same
    // type index as the one shown before.
    AplicarTipo();

    // A new list, not the old one emptied: an item window still working on the old exam's item
    // finds its list gone when it confirms.
    TExamesItensBlo blo(fConector);
    blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
    // The items outlive the result r: they are handed to the screen's list below, so the result's
    // own list must not free them.
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TItem> r = blo.SelectBy(QStringLiteral("idProduto"), QVariant(fDto->IdProduto.Value()));
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    auto itens = std::make_shared<TListaItens>(true, true);
    for (TItem *i : *r.Value) {
        itens->Add(i);
    }
    // The grid moves to the new model before fListaItens lets go of the old list, which may be
    // freed by that assignment.
    ApplyLayout(cxGrid1, itens->FDMenTable());
    fListaItens = itens;
    m_itensAlterados = false;
    if (TObjLstModel *m = itens->FDMenTable()) {
        // Connected only after the items were added, so that loading them does not count as a
        // change.
        const auto marcar = [this] { m_itensAlterados = true; };
        connect(m, &QAbstractItemModel::rowsInserted, this, marcar);
        connect(m, &QAbstractItemModel::rowsRemoved, this, marcar);
        connect(m, &QAbstractItemModel::dataChanged, this, marcar);
    }
    // Taken before the search below, so an analyser chosen there already counts as an unsaved
    // change.
    m_mostrado = Editores();
    if (fDto->State() == TState::New || fDto->State() == TState::Insert) {
        edtAnalisadorPropertiesButtonClick();
    }
}

// Puts the chosen analyser into the box as "[key] name"; fDto does not change until the save.
// Leaving the search without a choice keeps the box as it was.
void TfmdExames::edtAnalisadorPropertiesButtonClick()
{
    Guard("edtAnalisadorPropertiesButtonClick", [this] {
        if (!fDto || !edtAnalisador->isEnabled() || !edtAnalisador->Button()->isEnabled()) {
            return;
        }
        // "%%" marks where the search dialog binds the typed text: it never enters the statement.
        const QStringList sql{
            "SELECT",
            "  idPessoa AS ID,",
            "  razaoSocial AS Nome",
            "FROM pessoas",
            "WHERE tpAnalista = 'S'",
            "  AND (idPessoa LIKE '%%'",
            "  OR razaoSocial LIKE '%%')",
            "ORDER BY idPessoa",
        };
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Analistas"));
        busca.zrqAuxiliar->SetSQL(sql);
        // Searched once before the dialog is shown, to count the rows: one row is taken directly,
        // while none or two open the dialog.
        busca.Pesquisar(false);
        TDataSet *q = busca.zrqAuxiliar;
        // A single analyser is taken without asking.
        const bool unico = q->Active() && q->RecordCount() == 1;
        if (!unico) {
            const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
            // Accepting is not enough: a search that found nothing has no current row to read.
            if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
                return;
            }
        } else {
            q->First();
        }
        edtAnalisador->setText(QLatin1Char('[') + q->FieldByName(QStringLiteral("ID"))->AsString() +
                               QStringLiteral("] ") + q->FieldByName(QStringLiteral("Nome"))->AsString());
        edtNome->setFocus(Qt::OtherFocusReason);
    });
}

// The item is either a fresh one that is in no list yet (BtnAddClick) or the list's current one
// (BtnEditClick).
void TfmdExames::AbrirItem(TItem *aItem)
{
    AbrirFichaItemUnica<TfchExames>(this, fListaItens, aItem);
}

void TfmdExames::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        // isHidden tells what AplicarTipo set on the button itself; isVisible would also be false
        // while the screen is not shown.
        if (fDto && !BtnAdd->isHidden() && PodeAgir(BtnAdd)) {
            AbrirItem(new TItem);
        }
    });
}

void TfmdExames::BtnEditClick()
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

// Removes the current item after a question. A stored one is deleted from the database first and
// leaves the list only once that is committed, so a failed deletion keeps it in the grid.
void TfmdExames::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!fDto || BtnDelete->isHidden() || !PodeAgir(BtnDelete) || fListaItens->IsEmpty()) {
            return;
        }
        TItem *atual = fListaItens->GetObject();
        if (!atual || ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(),
                                     MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // An item never stored has no row: it only leaves the list.
        if (atual->State() != TState::New && atual->State() != TState::Insert) {
            // The deletion works on a clone, so the list's item keeps its state, which is read
            // again below to tell a stored item from a new one.
            const std::unique_ptr<TDto> alvo = atual->Clone();
            TUnidadeTrabalho unidade(*fConector);
            TExamesItensBlo blo(fConector);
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
        const bool gravado = atual->State() != TState::New && atual->State() != TState::Insert;
        fListaItens->Remove(atual);
        if (gravado) {
            // Remove has just set the mark through rowsRemoved. The earlier value comes back, so
            // deleting a stored item does not by itself make the exam unsaved, while changes made
            // before still count.
            m_itensAlterados = alterados;
        }
    });
}

// Reports the first failing check and moves the focus to its editor. Only the editors and the item
// list are looked at, and the result becomes a success only at the end.
TReturnBoolean TfmdExames::ValidarExame()
{
    TReturnBoolean result;
    result.Clear();
    const auto falha = [&result](const QString &mensagem, QWidget *foco) {
        result.Mensage = mensagem;
        if (foco->isVisible() && foco->isEnabled()) {
            foco->setFocus(Qt::OtherFocusReason);
        }
        return result;
    };
    // Text without a numeric key converts to 0 and is refused; "[3] Ana" gives 3 and passes.
    if (CodeFromBracketText(edtAnalisador->text()).toInt() < 1) {
        return falha(QStringLiteral("Selecione um analisador."), edtAnalisador);
    }
    if (edtNome->text().isEmpty()) {
        return falha(QStringLiteral("Informe o nome do exame"), edtNome);
    }
    if (cbGrupoProduto->currentIndex() <= 0) {
        return falha(QStringLiteral("Selecione um Grupo de Serviço"), cbGrupoProduto);
    }
    if (cbTipoExame->currentIndex() <= 0) {
        return falha(QStringLiteral("Selecione um tipo de exame"), cbTipoExame);
    }
    // A qualitative exam may be saved with no items.
    if (cbTipoExame->currentIndex() == int(TTipoExame::Quantitativo) && fListaItens->IsEmpty()) {
        return falha(QStringLiteral("Adicione pelomenos um item do exame"), BtnAdd);
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

// Does not validate: ValidarExame must have passed, and fDto must be set. The editors go into fDto
// inside the transaction, the exam and then its items are posted, and the list's row is replaced
// only after success.
TReturnBoolean TfmdExames::SalvarExame()
{
    TReturnBoolean result;
    result.Clear();
    if (!PodeAgir(BtnOk)) {
        // Returned without a message, so BtnOkClick stops without showing a box.
        return result;
    }
    // The posts mark the exam and the items stored and give them keys before the commit: a save
    // that does not reach the database puts every one back as it was, so that the next save stores
    // the exam and all its items once.
    const std::unique_ptr<TDto> exameAntes = fDto->Clone();
    std::vector<std::pair<TItem *, std::unique_ptr<TDto>>> itensAntes;
    for (TItem *i : *fListaItens) {
        itensAntes.emplace_back(i, i->Clone());
    }
    const bool gravado = ExecutarGravacao(
        fConector,
        [this, &result] {
            const QString analisador = edtAnalisador->text();
            fDto->Nome.SetValue(edtNome->text());
            fDto->IdAnalisador.SetValue(CodeFromBracketText(analisador).toInt());
            fDto->Analisador.SetValue(TextWithoutBracketCode(analisador));
            fDto->IdgrupoProduto.SetValue(cbGrupoProduto->GetCode().toInt());
            fDto->NomeGrupoProduto.SetValue(cbGrupoProduto->GetText());
            fDto->TipoExame.SetValue(TTipoExame(qMax(0, cbTipoExame->currentIndex())));
            fDto->Laudar.SetValue(cbLaudar->isChecked());
            fDto->Rapido.SetValue(cbRapido->isChecked());
            fDto->ValVenda.SetValue(Currency::fromDouble(edtValor->Value()));
            fDto->TextoPadrao.SetValue(mTextoPadronizado->toPlainText());
            TExamesBlo exames(fConector);
            exames.SetDto(fDto.get());
            // The exam goes first because its post gives a new exam its key, which each item
            // needs. If the key becomes 41, the items are posted with IdProduto 41.
            const TReturnBoolean p = exames.Post();
            if (p.HasError) {
                result.Mensage = p.Mensage;
                return false;
            }
            // Posted whatever the type, so that the items of an exam made qualitative stay stored.
            TExamesItensBlo itens(fConector);
            for (TItem *i : *fListaItens) {
                i->IdProduto.SetValue(fDto->IdProduto.Value());
                itens.SetDto(i);
                const TReturnBoolean r = itens.Post();
                if (r.HasError) {
                    result.Mensage = r.Mensage;
                    return false;
                }
            }
            return true;
        },
        [this, &exameAntes, &itensAntes] {
            fDto->Assign(*exameAntes);
            for (auto &[item, antes] : itensAntes) {
                // The saved pointer is used only if the list still holds it, as an item no longer
                // there may have been freed.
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
    edtNumReg->setText(QString::number(fDto->IdProduto.Value()));
    // The list screen shows the saved exam: a new one as its last row, a stored one in its row.
    if (const std::shared_ptr<TListaExames> lista = fLista.lock()) {
        // A stored exam deleted from the list meanwhile does not come back into it.
        qsizetype i = -1;
        for (qsizetype j = 0; j < lista->Count(); ++j) {
            if (lista->Items(j)->IdProduto.Value() == fDto->IdProduto.Value()) {
                i = j;
            }
        }
        // With key 12 found in row 2, that row is replaced. With no row found, an exam opened as
        // new (key 0) is appended, and one opened with key 12 is left out.
        if (i >= 0 || !m_chaveOriginal) {
            // The list gets its own clone, so it and the screen never own the same object.
            auto *copia = static_cast<TExame *>(fDto->Clone().release());
            if (i >= 0) {
                lista->Delete(i);
                lista->Insert(i, copia);
            } else {
                lista->Add(copia);
            }
        }
        // A second save from the same screen now treats the exam as stored and does not append it
        // again.
        m_chaveOriginal = fDto->IdProduto.Value();
    }
    m_mostrado = Editores();
    m_itensAlterados = false;
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfmdExames::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk)) {
            return;
        }
        TReturnBoolean r = ValidarExame();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        r = SalvarExame();
        if (r.HasError) {
            if (!r.Mensage.isEmpty()) {
                ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        Fechar();
    });
}
