/*
 * Edits one cost centre in the dataset that DM1 shares. The constructor binds the dataset and its
 * description, and routes both the click and the action of BtnOk to the BtnOkClick of this class.
 * That method checks the description and puts it in upper case, and goes on to the base class save
 * only if the check passed. Enter takes the same route.
 */
#include "finance/ui/UfchCentroCusto.h"

#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "finance/ui/CadastrosFinanceiro.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

TDataSet *UfchCentroCusto_Query()
{
    return DM1 ? DM1->zqCentroCusto : nullptr;
}

} // namespace

void TfchCentroCusto::Rotular(TDataSet *query)
{
    CadastrosFinanceiro_Rotular(query, {{QStringLiteral("idCentroCusto"), QStringLiteral("ID")},
                                        {QStringLiteral("descricao"), QStringLiteral("Descrição")}});
}

TfchCentroCusto::TfchCentroCusto()
{
    setWindowTitle(QStringLiteral("Ficha de Centro de Custo"));
    SetZQMestre(UfchCentroCusto_Query(), QStringLiteral("idCentroCusto"));
    Rotular(ZQMestre());
    descricao = AddDBEdit(QStringLiteral("descricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 3);
    // With the base connection left in place, one click would also run the base save directly,
    // even for a refused description.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchCentroCusto::BtnOkClick);
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
}

void TfchCentroCusto::BtnOkClick()
{
    // A return inside the lambda leaves only the lambda, so this flag carries the outcome out; any
    // early exit leaves it false and skips the base save.
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        const bool editando = q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert;
        const TField *f = q->FindField(QStringLiteral("descricao"));
        // A row that is not being edited skips the check. Otherwise a missing field, a null and
        // blanks alone are all refused, which also guarantees that f is not null below.
        if (editando && (!f || f->IsNull() || f->AsString().trimmed().isEmpty())) {
            CadastrosFinanceiro_Recusar(QStringLiteral("Digite a Descrição do Centro de Custo."), windowTitle(),
                                        descricao);
            return;
        }
        // Typed in upper case; a value set otherwise is stored so too.
        if (editando && f->AsString() != f->AsString().toUpper()) {
            q->FieldByName(QStringLiteral("descricao"))->SetAsString(f->AsString().toUpper());
        }
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

bool TfchCentroCusto::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused) {
        BtnOkClick();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
