/*
 * Asks for a payment type and an amount and passes them to TSangria as one withdrawal request. The
 * opener sets the register, operator, total and closing mode between construction and showing,
 * because the first showing fills the types and works out the limit from them. A change of type
 * recomputes the limit and puts it in the amount field. On OK, TSangria::Confirmar decides, and
 * its answer either moves the focus or closes the dialog with its result code.
 */
#include "devices/ui/UfrmSangria.h"

#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "devices/USangria.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Caixa, IdOperador and Login start from the session's globals and can be replaced before the form
// is shown. Login stays empty when there is no user control.
TfrmSangria::TfrmSangria(TConexao &conexao, QWidget *parent) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmSangria"));
    setWindowTitle(QStringLiteral("Sangria"));
    Caixa = IdCaixaAtual;
    IdOperador = IdOperadorLogado.toInt();
    if (TUserControl *uc = UserControlAtual()) {
        Login = uc->LoginOperador();
    }

    cbTipoSangria = new TComboBoxEx2(this);
    cbTipoSangria->setObjectName(QStringLiteral("cbTipoSangria"));
    cbTipoSangria->SetAutoDrop(false);
    edtValor = new TEditNumericEx(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Forma da Sangria"), cbTipoSangria);
    campos->addRow(QStringLiteral("Valor do Sangria"), edtValor);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(campos);
    box->addLayout(botoes);

    // Ignored until the first showing, so that filling the list does not ask for a limit too
    // early.
    connect(cbTipoSangria, &QComboBox::currentIndexChanged, this, [this] {
        if (m_mostrado) {
            cbTipoSangriaChange();
        }
    });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmSangria::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSangria::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // and must not reset the type and amount.
    if (m_mostrado || event->spontaneous()) {
        return;
    }
    m_mostrado = true;
    try {
        // Filling the list and choosing an entry would each fire currentIndexChanged. The signals
        // are held back so that the limit is computed once, by the direct call below.
        cbTipoSangria->blockSignals(true);
        cbTipoSangria->SetItems(ListFromQuery(m_conexao.Db(), QStringLiteral("SELECT * FROM tipo_pg"),
                                              QStringLiteral("codTipoPg"), false, QStringLiteral("Todos"),
                                              QStringLiteral("descricao")));
        // Closing is fixed on entry 0, the one for the whole balance. Otherwise entry 1, the first
        // payment type, is proposed, or entry 0 when the list has nothing more.
        if (fFechamentoCaixa) {
            cbTipoSangria->setCurrentIndex(0);
            cbTipoSangria->setEnabled(false);
            BtnOk->setFocus(Qt::OtherFocusReason);
        } else {
            cbTipoSangria->setCurrentIndex(cbTipoSangria->count() > 1 ? 1 : 0);
            edtValor->setFocus(Qt::OtherFocusReason);
        }
        cbTipoSangria->blockSignals(false);
        cbTipoSangriaChange();
    } catch (const Exception &e) {
        // The exception skipped the unblocking above. Without this the combo box would stay silent
        // and later changes of type would not update the limit.
        cbTipoSangria->blockSignals(false);
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

Currency TfrmSangria::valorDigitado() const
{
    return TextToCurrency(edtValor->text());
}

void TfrmSangria::cbTipoSangriaChange()
{
    try {
        const QString item = cbTipoSangria->currentText();
        // Kept in a member because BtnOkClick sends it along with the typed amount, which the
        // operator may have changed since.
        vLimiteSangria = TSangria::Limite(item, Caixa);
        edtValor->setText(CurrencyToTextF(vLimiteSangria, ffFixed, 2));
        // For "- Todos" the amount is the whole balance.
        const bool unico = !TSangria::Todos(item);
        edtValor->setEnabled(unico);
        if (unico) {
            edtValor->selectAll();
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmSangria::BtnOkClick()
{
    setResult(0);
    TPedidoSangria pedido;
    // With no entry selected the request carries an empty item, and the decision is left to
    // Confirmar.
    pedido.Item = cbTipoSangria->currentIndex() >= 0 ? cbTipoSangria->currentText() : QString();
    pedido.Valor = valorDigitado();
    pedido.Limite = vLimiteSangria;
    pedido.ValorTotal = ValorTotal;
    pedido.Caixa = Caixa;
    pedido.Operador = IdOperador;
    pedido.Login = Login;
    pedido.Fechamento = fFechamentoCaixa;
    try {
        const TRespostaSangria r = TSangria::Confirmar(m_conexao, pedido, windowTitle());
        switch (r.Foco) {
        case TFocoSangria::Valor:
            edtValor->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoSangria::Forma:
            cbTipoSangria->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoSangria::Nenhum:
            break;
        }
        // A result of 0 keeps the form open for a correction. Any other value closes it and
        // becomes what exec() returns to the opener.
        if (r.Resultado != 0) {
            done(r.Resultado);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        // What was posted is gone with the rollback: a closing cannot go on from here.
        if (fFechamentoCaixa) {
            reject();
        }
    }
}
