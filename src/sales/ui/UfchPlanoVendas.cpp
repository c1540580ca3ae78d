/*
 * Edits one sale plan, with most controls bound to the row and three kept in step by hand: the
 * combos, loaded by carregarCombos and copied back by Salvar, and the instalment count, which
 * follows the interval text and rewrites it when the user changes it. Opening a row, or appending
 * one while the screen is shown, goes through abrirRegistro. Saving goes through Salvar, which
 * checks the row before it calls the base's save.
 */
#include "sales/ui/UfchPlanoVendas.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "database/UDM1.h"
#include "sales/RegrasPlanoVendas.h"
#include "sales/ui/UFiltroTeclas.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

namespace {

TDataSet *UfchPlanoVendas_Query()
{
    return DM1 ? DM1->zqPlanoVendas : nullptr;
}

// A missing query, a missing column and a null value all read as an empty text.
QString UfchPlanoVendas_Texto(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QLatin1String(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Null reads as zero, so a plan whose entradaMin is null counts as one without a minimum down
// payment.
Currency UfchPlanoVendas_Decimal(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QLatin1String(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsCurrency() : Currency();
}

} // namespace

TfchPlanoVendas::TfchPlanoVendas()
{
    setWindowTitle(QStringLiteral("Ficha de plano de vendas"));
    TDataSet *q = UfchPlanoVendas_Query();
    SetZQMestre(q, QStringLiteral("idPlanoVenda"));
    edtNome = AddDBEdit(QStringLiteral("edtNome"), QStringLiteral("Nome"), QStringLiteral("nome"), 3);
    cbAtivo = new TComboBoxEx2(Campos);
    cbAtivo->setObjectName(QStringLiteral("cbAtivo"));
    cbAtivo->SetAutoDrop(false);
    cbAtivo->SetItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
    AddCampo(QStringLiteral("Ativo"), cbAtivo);
    edtEntradaMin =
        AddDBEdit(QStringLiteral("edtEntradaMin"), QStringLiteral("Entr. Min. %"), QStringLiteral("entradaMin"));
    rgBaixarEntrada = new TDBRadioGroupEx(Campos);
    rgBaixarEntrada->setObjectName(QStringLiteral("rgBaixarEntrada"));
    rgBaixarEntrada->AddItem(QStringLiteral("Sim"), QStringLiteral("S"));
    rgBaixarEntrada->AddItem(QStringLiteral("Não"), QStringLiteral("N"));
    rgBaixarEntrada->SetField(DataSetFieldBinding(q, QStringLiteral("baixarEntrada")));
    AddCampo(QStringLiteral("Baixar Entrada?"), rgBaixarEntrada);
    edtDescontoMax =
        AddDBEdit(QStringLiteral("edtDescontoMax"), QStringLiteral("Desc. Max. %"), QStringLiteral("descontoMax"));
    edtAcrescimoMax =
        AddDBEdit(QStringLiteral("edtAcrescimoMax"), QStringLiteral("Acres. Max. %"), QStringLiteral("acrescimoMax"));
    edtJuros = AddDBEdit(QStringLiteral("edtJuros"), QStringLiteral("Juros %"), QStringLiteral("juros"));
    edtComissao = AddDBEdit(QStringLiteral("edtComissao"), QStringLiteral("Comissão %"), QStringLiteral("comissao"));
    for (TDBEditEx *e : {edtEntradaMin, edtDescontoMax, edtAcrescimoMax, edtJuros, edtComissao}) {
        e->SetDecimais(2);
        e->SetMinValue(0);
        e->SetMaxValue(999.99);
        // The rule takes digits and the comma only, so a minus sign cannot be typed.
        FiltrarTeclas(e, TeclaDeValor);
    }
    cbTipoPgEnt = new TComboBoxEx2(Campos);
    cbTipoPgEnt->setObjectName(QStringLiteral("cbTipoPgEnt"));
    cbTipoPgPar = new TComboBoxEx2(Campos);
    cbTipoPgPar->setObjectName(QStringLiteral("cbTipoPgPar"));
    for (TComboBoxEx2 *c : {cbTipoPgEnt, cbTipoPgPar}) {
        c->SetAutoDrop(false);
    }
    AddCampo(QStringLiteral("Tipo Pgto. da entrada"), cbTipoPgEnt, 2);
    AddCampo(QStringLiteral("Tipo Pgto. da parcela"), cbTipoPgPar, 2);
    edtQtdeParcelas = new QSpinBox(Campos);
    edtQtdeParcelas->setObjectName(QStringLiteral("edtQtdeParcelas"));
    // QSpinBox clamps what it is given: an interval of 60 instalments shows as 48, while its text
    // stays as it is.
    edtQtdeParcelas->setRange(0, 48);
    AddCampo(QStringLiteral("Qtde. Parcelas"), edtQtdeParcelas);
    edtIntervalo = AddDBEdit(QStringLiteral("edtIntervalo"), QStringLiteral("Intervalo das parcelas"),
                             QStringLiteral("intervalo"), 3);
    FiltrarTeclas(edtIntervalo, RegrasPlanoVendas::AceitaNoIntervalo);

    connect(edtEntradaMin, &QLineEdit::editingFinished, this,
            Protegido(this, "edtEntradaMinExit", [this] { edtEntradaMinExit(); }));
    connect(edtIntervalo, &QLineEdit::editingFinished, this,
            Protegido(this, "edtIntervaloExit", [this] { edtIntervaloExit(); }));
    connect(edtQtdeParcelas, &QSpinBox::valueChanged, this,
            [this](int n) { GuardHandler(this, "edtQtdeParcelasChange", [this, n] { edtQtdeParcelasChange(n); }); });
    // The base's own handler has to go, or a click would also save without the checks; Salvar
    // calls it at the end.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchPlanoVendas::Salvar);
    DefinirAcao(BtnOk, [this] { Salvar(); });

    iniciarNovo();
    if (q) {
        // "Deseja inserir outro registro?" answered Yes appends a fresh row under the open screen.
        connect(q, &TDataSet::StateChanged, this, [this, q] {
            const TDataSetState anterior = m_estado;
            m_estado = q->State();
            // An insert already under way when the screen opens is loaded by FormShow, so it is
            // kept out here by m_mostrado. The previous state is compared so that a repeated
            // signal within the same insert does not reload the combos over the user's choices.
            if (m_mostrado && m_estado == TDataSetState::dsInsert && anterior != TDataSetState::dsInsert) {
                Guard("NovoRegistro", [this] {
                    iniciarNovo();
                    abrirRegistro();
                });
            }
        });
        // Starts the comparison from the present state; left at dsInactive, a later signal during
        // an insert already open would look like a new one.
        m_estado = q->State();
    }
}

void TfchPlanoVendas::iniciarNovo()
{
    TDataSet *q = ZQMestre();
    if (!q || q->State() != TDataSetState::dsInsert) {
        return;
    }
    // The insert writes every column: the percentages of a new plan start at zero.
    for (const char *campo : {"entradaMin", "descontoMax", "acrescimoMax", "juros", "comissao"}) {
        // Only nulls are filled, so a value the row already carries is kept.
        if (TField *f = q->FindField(QLatin1String(campo)); f && f->IsNull()) {
            f->SetAsCurrency(Currency());
        }
    }
}

void TfchPlanoVendas::abrirRegistro()
{
    carregarCombos();
    QString intervalo = UfchPlanoVendas_Texto(ZQMestre(), "intervalo");
    mostrarParcelas(RegrasPlanoVendas::ContarParcelas(intervalo)); // the copy is tidied, not the row
    // Makes the same choice as edtEntradaMinExit. Outside editing it only locks or unlocks the
    // option and leaves the row alone.
    if (UfchPlanoVendas_Decimal(ZQMestre(), "entradaMin") <= Currency()) {
        BloquearBaixaEntrada();
    } else {
        rgBaixarEntrada->setEnabled(true);
    }
}

bool TfchPlanoVendas::editando() const
{
    const TDataSet *q = ZQMestre();
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

void TfchPlanoVendas::carregarCombos()
{
    TDataSet *q = ZQMestre();
    QStringList tipos;
    if (q && q->Connection()) {
        QSqlQuery t(q->Connection()->Db());
        if (t.exec(QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"))) {
            while (t.next()) {
                // Code 1 with description "Dinheiro" becomes "[1] Dinheiro", the same shape as the
                // "[S] Sim" items of cbAtivo. If the query fails, both lists are left empty.
                tipos << QLatin1Char('[') + t.value(0).toString() + QStringLiteral("] ") + t.value(1).toString();
            }
        }
    }
    // The items must be in place before a code is selected among them.
    cbTipoPgEnt->SetItems(tipos);
    cbTipoPgPar->SetItems(tipos);
    // A value without a matching item (as on a new row) selects the first item.
    cbAtivo->SetIndexByCode(UfchPlanoVendas_Texto(q, "ativo"), 0);
    cbTipoPgEnt->SetIndexByCode(UfchPlanoVendas_Texto(q, "codTipoPgEnt"), 0);
    cbTipoPgPar->SetIndexByCode(UfchPlanoVendas_Texto(q, "codTipoPgPar"), 0);
}

void TfchPlanoVendas::FormShow()
{
    TfchBase::FormShow();
    Guard("FormShow", [this] { abrirRegistro(); });
    // Raised after the first load, so state changes up to this point do not start the new-row
    // handling.
    m_mostrado = true;
}

// setValue emits valueChanged before it returns. Without the flag, edtQtdeParcelasChange would
// take it for the user's choice and replace a hand-written interval with the generated one.
void TfchPlanoVendas::mostrarParcelas(int n)
{
    m_mostrando = true;
    edtQtdeParcelas->setValue(n);
    m_mostrando = false;
}

// The "N" goes into the row only while it is being edited or inserted, so merely looking at a plan
// does not change it.
void TfchPlanoVendas::BloquearBaixaEntrada()
{
    TDataSet *q = ZQMestre();
    if (editando()) {
        if (TField *f = q->FindField(QStringLiteral("baixarEntrada"))) {
            f->SetAsString(QStringLiteral("N"));
        }
    }
    rgBaixarEntrada->setEnabled(false);
}

void TfchPlanoVendas::edtEntradaMinExit()
{
    if (UfchPlanoVendas_Decimal(ZQMestre(), "entradaMin") <= Currency()) {
        BloquearBaixaEntrada();
    } else {
        rgBaixarEntrada->setEnabled(true);
    }
}

void TfchPlanoVendas::edtIntervaloExit()
{
    TDataSet *q = ZQMestre();
    QString intervalo = UfchPlanoVendas_Texto(q, "intervalo");
    const QString antes = intervalo;
    // The text is passed by reference and may come back tidied, which is why the earlier one is
    // kept for comparison.
    const int n = RegrasPlanoVendas::ContarParcelas(intervalo);
    // Writes only a real difference, so passing through the box does not touch the row.
    if (intervalo != antes && editando()) {
        if (TField *f = q->FindField(QStringLiteral("intervalo"))) {
            f->SetAsString(intervalo);
        }
    }
    mostrarParcelas(n);
}

void TfchPlanoVendas::edtQtdeParcelasChange(int n)
{
    // Lets through only a change made by the user on a row open for editing.
    if (m_mostrando || !editando()) {
        return;
    }
    if (TField *f = ZQMestre()->FindField(QStringLiteral("intervalo"))) {
        f->SetAsString(RegrasPlanoVendas::IntervaloDeParcelas(n));
    }
}

// `valido` turns true at just two places: when the row is not being edited, so there is nothing to
// check or copy, and after the checks pass and the combos are copied. An early return leaves it
// false and the base's save is not called.
void TfchPlanoVendas::Salvar()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        TDataSet *q = ZQMestre();
        if (!Atualizavel(q) || !PodeAgir(BtnOk)) {
            return;
        }
        // Leaving the control being typed in writes it into the row.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!editando()) {
            valido = true;
            return;
        }
        // The check reads the row, not the controls, so it depends on the focus move above having
        // written the last typed value.
        const QString erro =
            RegrasPlanoVendas::Validar(UfchPlanoVendas_Texto(q, "nome"), UfchPlanoVendas_Decimal(q, "entradaMin"),
                                       UfchPlanoVendas_Texto(q, "intervalo"));
        if (!erro.isEmpty()) {
            ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
            // The wording of the message picks the control: one that starts with "Informe" leads
            // to the name, any other to the instalment count. A change of the texts in
            // RegrasPlanoVendas::Validar can therefore move the focus elsewhere.
            QWidget *foco = erro.startsWith(QStringLiteral("Informe")) ? static_cast<QWidget *>(edtNome)
                                                                       : static_cast<QWidget *>(edtQtdeParcelas);
            foco->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The combos are not bound to the row, so their choices reach it only here, after the
        // checks; a refused save leaves these three columns as they were.
        q->FieldByName(QStringLiteral("ativo"))->SetAsString(cbAtivo->GetCode().toString());
        q->FieldByName(QStringLiteral("codTipoPgEnt"))->SetAsString(cbTipoPgEnt->GetCode().toString());
        q->FieldByName(QStringLiteral("codTipoPgPar"))->SetAsString(cbTipoPgPar->GetCode().toString());
        valido = true;
    });
    if (valido) {
        TfchBase::BtnOkClick();
    }
}

// Enter, on the main keys or the keypad, saves from whichever control has the focus and counts as
// handled even when the checks refuse. Without a focused control, Enter goes to the base like the
// other keys.
bool TfchPlanoVendas::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused) {
        Salvar();
        return true;
    }
    return TfchBase::FormKeyDown(event, focused);
}
