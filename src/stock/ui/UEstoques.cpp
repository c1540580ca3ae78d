/*
 * Provides the list of storage locations and the form that edits one, both working on the same
 * query, DM1->zqEstoque, and so on the same current row. The list can also start a stock transfer
 * from the selected location. The form checks the description itself and leaves the saving to
 * TfchBase; its Ok button and the Enter key both pass through Salvar.
 */
#include "stock/ui/UEstoques.h"

#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "stock/ui/UfrmTransferenciaEstoque.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Without DM1 there is no query, and the result is null.
TDataSet *UEstoques_Query()
{
    return DM1 ? DM1->zqEstoque : nullptr;
}

} // namespace

TlstEstoques::TlstEstoques()
{
    setWindowTitle(QStringLiteral("Locais de Estocagem"));
    SetZQMestre(UEstoques_Query());
    Ficha = TFormClass::Of<TfchEstoque>();
    BtnTransferencia = new QPushButton(QStringLiteral("Tranferência"), lcBotoes);
    BtnTransferencia->setObjectName(QStringLiteral("BtnTransferencia"));
    BtnTransferencia->setFixedSize(90, 29);
    // Index 1 makes it the second item of the bar.
    if (auto *barra = qobject_cast<QBoxLayout *>(lcBotoes->layout())) {
        barra->insertWidget(1, BtnTransferencia);
    }
    connect(BtnTransferencia, &QPushButton::clicked, this, &TlstEstoques::BtnTransferenciaClick);
}

void TlstEstoques::FormShow()
{
    TlstBase::FormShow();
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (!q->Active()) {
        q->Open();
    }
    const std::pair<const char *, const char *> rotulos[] = {
        {"idEstoque", "Código"}, {"descricao", "Descrição"}, {"status", "Status"}};
    // Hides first and shows on a match, so a column missing from rotulos stays hidden, even one
    // added to the query later.
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &r : rotulos) {
            if (f->FieldName().compare(QLatin1String(r.first), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(r.second));
                f->Visible = true;
            }
        }
    }
    SetZQMestre(q); // the grid's columns again, with their captions
}

void TlstEstoques::BtnTransferenciaClick()
{
    Guard("BtnTransferenciaClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty()) {
            return;
        }
        const QModelIndex atual = cxGrid1->currentIndex();
        // Grid rows count from 0 and RecNo from 1, so row 4 is record 5. The query is moved when
        // the two differ, so that the id read below belongs to the row selected in the grid.
        if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        const qint32 id = q->FieldByName(QStringLiteral("idEstoque"))->AsInteger();
        // An open transfer keeps its items: it is only brought to the front.
        const bool aberta = MDI.FindForm<TfrmTransferenciaEstoque>();
        MDI.CriaForm<TfrmTransferenciaEstoque>();
        auto *t = MDI.FormCriado<TfrmTransferenciaEstoque>();
        if (!t) {
            return;
        }
        // Only a new window takes the selected location, which is set before Preparar runs.
        if (!aberta) {
            t->fIdEstoque = id;
            t->Preparar();
        }
        TrazerParaFrente(t);
    });
}

TfchEstoque::TfchEstoque()
{
    setWindowTitle(QStringLiteral("Ficha do Local de Estocagem"));
    TDataSet *q = UEstoques_Query();
    SetZQMestre(q, QStringLiteral("idEstoque"));
    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);
    rgStatus = new TDBRadioGroupEx(Campos);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->AddItem(QStringLiteral("Ativo"), QStringLiteral("A"));
    rgStatus->AddItem(QStringLiteral("Inativo"), QStringLiteral("I"));
    rgStatus->SetField(DataSetFieldBinding(q, QStringLiteral("status")));
    AddCampo(QStringLiteral("Status"), rgStatus);
    // The insert writes every column: a new location starts active.
    if (q && q->State() == TDataSetState::dsInsert) {
        // Only a NULL status is filled, so a value already in the new row stays.
        if (TField *f = q->FindField(QStringLiteral("status")); f && f->IsNull()) {
            f->SetAsString(QStringLiteral("A"));
        }
    }
    // The base connection must go, or one click would run both handlers and reach the base's
    // saving without the check.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchEstoque::Salvar);
}

void TfchEstoque::Salvar()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        // Leaving the control being typed in writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        const TField *f = q->FindField(QStringLiteral("descricao"));
        const bool editando = q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert;
        // Only a row in edit or insert needs a description. Spaces alone do not count, and a
        // missing field is treated as empty.
        if (editando && (!f || f->AsString().trimmed().isEmpty())) {
            ShowMessageBox(QStringLiteral("Informe a descrição do local de estocagem."), windowTitle(),
                           MsgFlags::Error);
            if (QWidget *e = findChild<QWidget *>(QStringLiteral("edtDescricao"))) {
                e->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        // Reached only when no early return was taken; otherwise the saving below is skipped.
        valido = true;
    });
    if (valido) {
        // Named with its class so that the base's own handler runs, after the guarded block has
        // ended.
        TfchBase::BtnOkClick();
    }
}

// Enter goes through the same check as the Ok button, except in a memo, where the key is left to
// the base. The result is true even when the check refuses the row, so the base handler does not
// see that key.
bool TfchEstoque::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && !FocoEmMemo(focused)) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
