#include "shell/ui/UfchBase.h"

#include "core/Exception.h"
#include "core/UDBUtils.h"
#include "core/ui/DBEditEx.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

bool Atualizavel(const TDataSet *query)
{
    return query && !query->ReadOnly;
}

bool ErroDeFechamento(const QString &message)
{
    return message.toUpper().contains(QStringLiteral("CLOSE"));
}

TfchBase::TfchBase(QWidget *parent) : TBaseForm(parent)
{
    resize(701, 475);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    DBENumReg = CriarNumReg(conteudo, QStringLiteral("Registro Nº"));
    Campos = CriarAreaCampos(conteudo);
    v->addWidget(Campos);
    v->addStretch(1);
    MontarTela(conteudo, TBarra::Ficha);
    connect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfchBase::BtnCancelClick);
}

void TfchBase::SetZQMestre(TDataSet *query, const QString &keyField)
{
    FZQMestre = query;
    State = query ? query->State() : TDataSetState::dsBrowse;
    DBENumReg->SetField(query ? DataSetFieldBinding(query, keyField) : nullptr);
    DBENumReg->SetReadOnlyEx(true);
}

TDBEditEx *TfchBase::AddDBEdit(const QString &name, const QString &caption, const QString &field, int span)
{
    return AddDBEditDe(FZQMestre, name, caption, field, span);
}

void TfchBase::FormCreate()
{
    BtnPrint->setVisible(bool(Relatorio));
}

void TfchBase::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!Atualizavel(FZQMestre) || !PodeAgir(BtnOk)) {
            return;
        }
        // Leaving the control being edited writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        // A failed save leaves the row in edit or insert with what was typed, and nothing of it
        // on the transaction.
        const TDataSet::TSnapshot antes = FZQMestre->Snapshot();
        const bool gravado = ExecutarGravacao(
            FZQMestre->Connection(), [this] { return PostarJunto() && ValidateAndPost(*FZQMestre); },
            [this, &antes] {
                FZQMestre->Restore(antes);
                DesfazerJunto();
            },
            AutoCommit);
        if (!gravado) {
            return;
        }
        if (State == TDataSetState::dsInsert && ContinuarFicha &&
            ShowMessageBox(QStringLiteral("Deseja inserir outro registro?"), windowTitle(), MsgFlags::Question) ==
                MsgResult::Yes) {
            if (!FZQMestre->Active()) {
                FZQMestre->Open();
            }
            FZQMestre->Append();
            FocarPrimeiroControle();
            return;
        }
        State = TDataSetState::dsBrowse;
        Fechar();
    });
}

void TfchBase::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] {
        if (FZQMestre && FZQMestre->State() != TDataSetState::dsInsert &&
            ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                           MsgFlags::Question) == MsgResult::No) {
            return;
        }
        if (FZQMestre) {
            FZQMestre->Cancel();
        }
        Fechar();
    });
}

void TfchBase::FormClose()
{
    if (!FZQMestre) {
        return;
    }
    try {
        if (FZQMestre->State() == TDataSetState::dsEdit || FZQMestre->State() == TDataSetState::dsInsert) {
            FZQMestre->Cancel();
        }
        // A detail row's screen leaves its master in edit, so that the master-detail screen's
        // Salvar posts the master before closing.
        if (TDataSet *master = FZQMestre->MasterSource(); master && master->Active()) {
            master->Edit();
        }
    } catch (const Exception &e) {
        if (!ErroDeFechamento(e.message())) {
            throw Exception(e.message());
        }
    }
}

bool TfchBase::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (!focused || FocoEm(focused, {"TDBMemoEx", "TComboBoxEx2"}) || FocoEmMemo(focused)) {
        return false;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape) {
        return false;
    }
    (enter ? BtnOkClick() : BtnCancelClick());
    return true;
}
