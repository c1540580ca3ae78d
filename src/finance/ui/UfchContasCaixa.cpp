#include "finance/ui/UfchContasCaixa.h"

#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "finance/UPlanoContasCaixa.h"
#include "finance/ui/CadastrosFinanceiro.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

TDataSet *UfchContasCaixa_Query()
{
    return DM1 ? DM1->zqContasCaixa : nullptr;
}

// The code edit's key filter: a typed character passes only when it is a digit or "."; keys
// that type nothing (Backspace, arrows, Tab) pass.
class UfchContasCaixa_FiltroCodigo : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier) &&
                !CaractereCodigoConta(t.at(0).toUpper())) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

TComboBoxEx2 *UfchContasCaixa_Lista(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBoxEx2(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

void TfchContasCaixa::Rotular(TDataSet *query)
{
    CadastrosFinanceiro_Rotular(query, {{QStringLiteral("codContasCaixa"), QStringLiteral("Código")},
                                        {QStringLiteral("descricao"), QStringLiteral("Descrição")},
                                        {QStringLiteral("tipo"), QStringLiteral("Tipo")},
                                        {QStringLiteral("tipoLancamento"), QStringLiteral("Tipo Lançamento")},
                                        {QStringLiteral("drg"), QStringLiteral("DRG")},
                                        {QStringLiteral("drgBase"), QStringLiteral("DRG Base")},
                                        {QStringLiteral("tpTransferencia"), QStringLiteral("Transferencia")}});
}

TfchContasCaixa::TfchContasCaixa()
{
    setWindowTitle(QStringLiteral("Ficha de Contas do Caixa"));
    TDataSet *q = UfchContasCaixa_Query();
    SetZQMestre(q, QStringLiteral("codContasCaixa"));
    Rotular(q);
    // The code is the account's key and is typed here.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->text() == QLatin1String("Registro Nº")) {
            l->setText(QStringLiteral("Código"));
        }
    }
    DBENumReg->SetReadOnlyEx(false);
    DBENumReg->setFocusPolicy(Qt::StrongFocus);
    DBENumReg->setFixedWidth(120);
    DBENumReg->installEventFilter(new UfchContasCaixa_FiltroCodigo(DBENumReg));

    descricao = AddDBEdit(QStringLiteral("descricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 4);
    cbTipo = UfchContasCaixa_Lista(Campos, "cbTipo", {QStringLiteral("[S] Soma"), QStringLiteral("[L] Lançamento")});
    AddCampo(QStringLiteral("Tipo"), cbTipo);
    cbTipoLancamento = UfchContasCaixa_Lista(
        Campos, "cbTipoLancamento",
        {QStringLiteral("- Sem Lanç."), QStringLiteral("[C] Crédito"), QStringLiteral("[D] Débito")});
    AddCampo(QStringLiteral("Tipo Lançamento"), cbTipoLancamento);
    cbDrg = UfchContasCaixa_Lista(Campos, "cbDrg", {QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
    AddCampo(QStringLiteral("DRG"), cbDrg);
    cbDrgBase = UfchContasCaixa_Lista(Campos, "cbDrgBase",
                                      {QStringLiteral("[0] Sem base"), QStringLiteral("[1] Contas"),
                                       QStringLiteral("[2] Livro caixa"), QStringLiteral("[3] Vendas")});
    AddCampo(QStringLiteral("DRG Base"), cbDrgBase);
    cbTransferencia =
        UfchContasCaixa_Lista(Campos, "cbTransferencia", {QStringLiteral("[0] Não"), QStringLiteral("[1] Sim")});
    AddCampo(QStringLiteral("Transferencia"), cbTransferencia);

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchContasCaixa::BtnOkClick);
    DefinirAcao(BtnOk, [this] { BtnOkClick(); });
}

void TfchContasCaixa::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TDataSet *q = ZQMestre();
        const auto valor = [q](const char *campo) {
            const TField *f = q && q->Active() ? q->FindField(QLatin1String(campo)) : nullptr;
            return f && !f->IsNull() ? f->Value() : QVariant();
        };
        cbTipo->SetIndexByCode(valor("tipo"), -1);
        cbTipoLancamento->SetIndexByCode(valor("tipoLancamento"), 0);
        cbDrg->SetIndexByCode(valor("drg"), -1);
        cbDrgBase->SetIndexByCode(valor("drgBase"), -1);
        cbTransferencia->SetIndexByCode(valor("tpTransferencia"), -1);
        connect(cbDrg, &QComboBox::currentIndexChanged, this, &TfchContasCaixa::cbDrgChange);
        connect(cbTransferencia, &QComboBox::currentIndexChanged, this, &TfchContasCaixa::cbDrgChange);
    });
}

void TfchContasCaixa::cbDrgChange()
{
    if (CadastrosFinanceiro_Chave(cbDrg) == QLatin1String("N")) {
        cbDrgBase->SetIndexByCode(0, 0);
        cbDrgBase->setEnabled(false);
    } else {
        cbDrgBase->setEnabled(true);
    }
}

void TfchContasCaixa::BtnOkClick()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert) {
            valido = true;
            return;
        }
        const auto vazio = [q](const char *campo) {
            const TField *f = q->FindField(QLatin1String(campo));
            return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
        };
        if (vazio("codContasCaixa")) {
            CadastrosFinanceiro_Recusar(QStringLiteral("Informe o código de contas do caixa."), windowTitle(),
                                        DBENumReg);
            return;
        }
        if (vazio("descricao")) {
            CadastrosFinanceiro_Recusar(QStringLiteral("Informe a descrição."), windowTitle(), descricao);
            return;
        }
        CadastrosFinanceiro_Gravar(q, QStringLiteral("tipo"), CadastrosFinanceiro_Chave(cbTipo));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("tipoLancamento"), CadastrosFinanceiro_Chave(cbTipoLancamento));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("drg"), CadastrosFinanceiro_Chave(cbDrg));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("drgBase"), CadastrosFinanceiro_Chave(cbDrgBase));
        CadastrosFinanceiro_Gravar(q, QStringLiteral("tpTransferencia"), CadastrosFinanceiro_Chave(cbTransferencia));
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

bool TfchContasCaixa::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && !FocoEm(focused, {"TComboBoxEx2"})) {
        BtnOkClick();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
