/*
 * Lists the shop's sectors and edits them one at a time. Both screens work on the one sector query
 * of the data module, so they share its cursor and its edit state. The list opens that query when
 * shown, titles its columns and can move it to a row picked in a search dialog. The record screen
 * puts a name check in front of the save it inherits. A free function enters the buttons of both
 * screens in the rights catalogue.
 */
#include "stock/ui/USetores.h"

#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/UUserControl.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

TDataSet *USetores_Query()
{
    return DM1 ? DM1->zqSetores : nullptr;
}

// Names are compared in lower case, so the spelling the query uses for its columns does not
// matter. Other columns are hidden; they get the title "Nome" too, which has no effect while they
// stay invisible.
void USetores_Rotular(TDataSet *q)
{
    if (!q) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        const QString n = f->FieldName().toLower();
        f->Visible = n == QLatin1String("idsetor") || n == QLatin1String("nome");
        f->SetDisplayLabel(n == QLatin1String("idsetor") ? QStringLiteral("ID") : QStringLiteral("Nome"));
    }
}

} // namespace

void RegistrarDireitosSetores()
{
    const QString grupo = QStringLiteral("Setores");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstSetores"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("fchSetores"), QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}

TlstSetores::TlstSetores()
{
    setWindowTitle(QStringLiteral("Lista de Setores"));
    SetZQMestre(USetores_Query());
    Ficha = TFormClass::Of<TfchSetores>();
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstSetores::BtnLocalizarClick);
}

void TlstSetores::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        // The query is opened before labelling because the labels are set on its field objects,
        // and it is handed to SetZQMestre again once titles and visibility have changed.
        if (!q->Active()) {
            q->Open();
        }
        USetores_Rotular(q);
        SetZQMestre(q);
    });
}

// The dialog searches with its own statement on the list's connection, so the list's query keeps
// its rows and only its position changes. The alias "ID" is read back by name below and must stay
// the same in both places.
void TlstSetores::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT idSetor AS `ID`, nome AS `Nome`"), QStringLiteral("FROM setores"),
            QStringLiteral("WHERE (idSetor LIKE '%%' OR nome LIKE '%%')"), QStringLiteral("ORDER BY idSetor")});
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // An accepted dialog can still have no row to offer, and the list's query may be closed;
        // in either case there is nothing to move to.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !q->Active()) {
            return;
        }
        const QString id = d->FieldByName(QStringLiteral("ID"))->AsString();
        if (IrParaLinha(*q, q->FieldByName(QStringLiteral("idSetor")), id, cxGrid1)) {
            cxGrid1->setFocus();
        }
    });
}

TfchSetores::TfchSetores()
{
    setWindowTitle(QStringLiteral("Ficha de Setores"));
    SetZQMestre(USetores_Query(), QStringLiteral("idSetor"));
    USetores_Rotular(ZQMestre());
    AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 2);
    // The base handler is taken off the button first; otherwise one click would save through the
    // base class as well, without the name check.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchSetores::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });
}

void TfchSetores::Salvar()
{
    // Stays false when a check refuses or an exception cuts the block short, so the base save at
    // the end runs only after the last line of the block.
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        const TField *f = q->FindField(QStringLiteral("nome"));
        // The name is checked only while the record is being edited or inserted; in another state
        // the call goes straight on to the base class. A name of blanks counts as empty.
        const bool editando = q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert;
        if (editando && (!f || f->IsNull() || f->AsString().trimmed().isEmpty())) {
            ShowMessageBox(QStringLiteral("Informe o nome do setor."), windowTitle(), MsgFlags::Error);
            if (QWidget *w = findChild<QWidget *>(QStringLiteral("edtNome"))) {
                w->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

// Enter saves from whichever control has the focus, and returning true reports the key as handled.
bool TfchSetores::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
