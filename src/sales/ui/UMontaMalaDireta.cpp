/*
 * The list screen narrows the shared template query to tipo 0 and finds a row through a search
 * dialog; the record screen edits the description and the text. The text editor is not a bound
 * control: a field link carries the row's text into it, and TextoAlterado carries typing back into
 * the row. PostarJunto copies the text once more and fills in the tipo when the record is saved.
 */
#include "sales/ui/UMontaMalaDireta.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/UMalaDireta.h"
#include "sales/ui/UEditorMalaDireta.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both screens get the same dataset object, or null while DM1 does not exist.
TDataSet *UMontaMalaDireta_Query()
{
    return DM1 ? DM1->zqMalaDireta : nullptr;
}

void UMontaMalaDireta_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        // The other columns are only hidden; they stay in the dataset, where the record screen
        // reads `texto` and `tipo`.
        f->Visible = f->FieldName() == QLatin1String("idMalaDireta") || f->FieldName() == QLatin1String("descricao");
    }
    if (TField *f = q->FindField(QStringLiteral("idMalaDireta"))) {
        f->SetDisplayLabel(QStringLiteral("ID"));
    }
    if (TField *f = q->FindField(QStringLiteral("descricao"))) {
        f->SetDisplayLabel(QStringLiteral("Descrição"));
    }
}

} // namespace

// ---- TlstMontaMalaDireta ----

TlstMontaMalaDireta::TlstMontaMalaDireta()
{
    setWindowTitle(QStringLiteral("Lista de Malas diretas"));
    SetZQMestre(UMontaMalaDireta_Query());
    Ficha = TFormClass::Of<TfchMontaMalaDireta>();
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { Guard("BtnLocalizarClick", [this] { BtnLocalizarClick(); }); });
}

void TlstMontaMalaDireta::FormShow()
{
    TlstBase::FormShow();
    Guard("FormShow", [this] {
        TDataSet *q = ZQMestre();
        // If the condition cannot be added, the fields are left as they are and the query is not
        // set again.
        if (!q || !AddSQLCondition(*q, QStringLiteral("tipo = 0"))) {
            return;
        }
        UMontaMalaDireta_Rotular(q);
        SetZQMestre(q);
    });
}

void TlstMontaMalaDireta::BtnLocalizarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    // The parentheses keep both LIKE tests under tipo = 0. AND binds tighter than OR, so without
    // them a match on the description would bring in templates of other kinds, which the list does
    // not hold.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idMalaDireta AS `ID`, descricao AS `Descrição`"), QStringLiteral("FROM mala_direta"),
        QStringLiteral("WHERE tipo = 0 AND (idMalaDireta LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY idMalaDireta")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    // The key is read only from an accepted search with a row to stand on, and the list's own
    // query must still be open to move in it.
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
        return;
    }
    // The search's `ID` column is the alias of idMalaDireta, so its text is looked up under that
    // name in the list. `busca` must still be alive here, since it owns the query being read.
    IrParaLinha(*q, q->FieldByName(QStringLiteral("idMalaDireta")), z->FieldByName(QStringLiteral("ID"))->AsString(), cxGrid1);
    cxGrid1->setFocus();
}

// ---- TfchMontaMalaDireta ----

TfchMontaMalaDireta::TfchMontaMalaDireta()
{
    setWindowTitle(QStringLiteral("Ficha de montagem de mala direta"));
    TDataSet *q = UMontaMalaDireta_Query();
    SetZQMestre(q, QStringLiteral("idMalaDireta"));
    edtDescricao = AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 4);
    Editor = new TEditorMalaDireta(CamposCarta(), this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setMinimumHeight(300);
    AddCampo(QString(), Editor, 4);
    if (q && q->Active()) {
        // Brings a change of the row's text into the editor; SetTexto raises no TextoAlterado, so
        // the value is not written straight back.
        m_texto.Attach(DataSetFieldBinding(q, QStringLiteral("texto")), [this] {
            if (IFieldBinding *f = m_texto.get()) {
                Editor->SetTexto(f->value().toString());
            }
        });
        Editor->SetTexto(q->FieldByName(QStringLiteral("texto"))->AsString());
    }
    connect(Editor, &TEditorMalaDireta::TextoAlterado, this, [this] {
        TDataSet *d = ZQMestre();
        // A row in browse state is not written to by typing; it must already be in an editing
        // state.
        if (IFieldBinding *f = m_texto.get(); f && Atualizavel(d) && d->State() != TDataSetState::dsBrowse) {
            f->setValue(Editor->Texto());
        }
    });
}

TfchMontaMalaDireta::~TfchMontaMalaDireta() = default;

bool TfchMontaMalaDireta::PostarJunto()
{
    TDataSet *q = ZQMestre();
    // Every template written here is a letter template.
    if (q->State() == TDataSetState::dsInsert || q->FieldByName(QStringLiteral("tipo"))->IsNull()) {
        // An existing row that already has a tipo keeps it. One left null would fail the list's
        // tipo = 0 condition and not appear there.
        q->FieldByName(QStringLiteral("tipo"))->SetAsInteger(0);
    }
    // Covers text that the change handler did not pass on, for instance because the row was still
    // in browse state.
    q->FieldByName(QStringLiteral("texto"))->SetAsString(Editor->Texto());
    return true;
}
