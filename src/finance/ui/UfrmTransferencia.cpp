/*
 * Asks for a source and a destination cash register with their accounts, an amount and a payment
 * type, and hands them over as one transfer request. The lists are loaded when the dialog is first
 * shown. The OK button leaves the checking of the fields to TTransferencia, whose answer either
 * closes the dialog or names the field that gets the focus.
 */
#include "finance/ui/UfrmTransferencia.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "finance/UTransferencia.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "finance/ui/CombosFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// Builds one side of the transfer. The combo pointers are passed by reference, so the call also
// fills in the form's own members; it runs once for the source and once for the destination.
QGroupBox *UfrmTransferencia_Grupo(QWidget *pai, const QString &titulo, const char *nome, TComboBoxEx2 *&caixa,
                                   const char *nomeCaixa, TComboBoxEx2 *&conta, const char *nomeConta)
{
    auto *g = new QGroupBox(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    auto *f = new QFormLayout(g);
    caixa = CombosFinanceiro_Combo(f, nomeCaixa, QStringLiteral("Caixa"));
    conta = CombosFinanceiro_Combo(f, nomeConta, QStringLiteral("Conta do Caixa"));
    return g;
}

} // namespace

TfrmTransferencia::TfrmTransferencia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTransferencia"));
    setWindowTitle(QStringLiteral("Transferência"));
    resize(420, 330);
    auto *v = new QVBoxLayout(this);
    v->addWidget(UfrmTransferencia_Grupo(this, QStringLiteral("Origem"), "gbOrigem", cbCaixaOrigem, "cbCaixaOrigem",
                                         cbContaCaixaOrigem, "cbContaCaixaOrigem"));
    v->addWidget(UfrmTransferencia_Grupo(this, QStringLiteral("Destino"), "gbDestino", cbCaixaDestino,
                                         "cbCaixaDestino", cbContaCaixaDestino, "cbContaCaixaDestino"));
    auto *f = new QFormLayout;
    edtValor = new TEditNumericEx(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    // Four decimals here match the rounding to four in BtnOkClick; change both together.
    edtValor->SetDecimais(4);
    f->addRow(QStringLiteral("Valor"), edtValor);
    v->addLayout(f);
    cbTipoPg = CombosFinanceiro_Combo(f, "cbTipoPg", QStringLiteral("Tipo Pagamento"));
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Ok e Sair"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("Sair"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    h->addWidget(BtnOk);
    h->addWidget(BtnCancel);
    v->addLayout(h);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmTransferencia::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Qt sends a show event each time the dialog appears. The flag limits loading to the first one, so
// showing it again keeps the user's choices.
void TfrmTransferencia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmTransferencia::FormShow()
{
    // Set here as well, so that a direct call made before the dialog is shown is not repeated by
    // showEvent.
    m_mostrado = true;
    try {
        const QStringList caixas = CombosFinanceiro_Caixas();
        CombosFinanceiro_Itens(cbCaixaOrigem, caixas);
        CombosFinanceiro_Itens(cbCaixaDestino, caixas);
        // Both register combos share one list, but source and destination accounts are fetched
        // with different codes and cannot be swapped.
        CombosFinanceiro_Itens(cbContaCaixaOrigem, GetListaContasCaixa(QStringLiteral("D"), 1));
        CombosFinanceiro_Itens(cbContaCaixaDestino, GetListaContasCaixa(QStringLiteral("C"), 1));
        CombosFinanceiro_Itens(cbTipoPg, GetListaTipoPg());
    } catch (const Exception &e) {
        ShowMessageBox(QStringLiteral("TfrmTransferencia.FormShow\r") + e.message(), windowTitle(), MsgFlags::Error);
    }
}

// Unfilled fields are sent on as they are, and a refused transfer leaves the dialog open with its
// entries intact.
void TfrmTransferencia::BtnOkClick()
{
    try {
        if (!DM1) {
            // Caught at the end of this same method and shown as a message.
            throw Exception(QStringLiteral("O módulo de dados não foi criado."));
        }
        TPedidoTransferencia p;
        // The editor gives a double, which cannot hold most decimal fractions exactly; rounding
        // makes a typed 0,1 exactly 0.1000.
        p.Valor = Currency::fromDouble(edtValor->Value()).rounded(4);
        // Registers go by their full item text, while accounts and payment type go by key. With
        // nothing selected the text is empty.
        p.CaixaOrigem = cbCaixaOrigem->currentIndex() < 0 ? QString() : cbCaixaOrigem->currentText();
        p.ContaOrigem = CadastrosFinanceiro_Chave(cbContaCaixaOrigem);
        p.CaixaDestino = cbCaixaDestino->currentIndex() < 0 ? QString() : cbCaixaDestino->currentText();
        p.ContaDestino = CadastrosFinanceiro_Chave(cbContaCaixaDestino);
        p.CodTipoPg = CadastrosFinanceiro_Chave(cbTipoPg);
        const TRespostaTransferencia r =
            TTransferencia::Transferir(*DM1, p, IdOperadorLogado.toInt(), windowTitle());
        if (r.Ok) {
            accept();
            return;
        }
        QWidget *foco = nullptr;
        switch (r.Foco) {
        case TFocoTransferencia::CaixaOrigem:
            foco = cbCaixaOrigem;
            break;
        case TFocoTransferencia::ContaOrigem:
            foco = cbContaCaixaOrigem;
            break;
        case TFocoTransferencia::CaixaDestino:
            foco = cbCaixaDestino;
            break;
        case TFocoTransferencia::ContaDestino:
            foco = cbContaCaixaDestino;
            break;
        case TFocoTransferencia::TipoPg:
            foco = cbTipoPg;
            break;
        // No field is to blame, so the focus stays where it is.
        case TFocoTransferencia::Nenhum:
            break;
        }
        if (foco) {
            foco->setFocus(Qt::OtherFocusReason);
        }
    } catch (const Exception &e) {
        // Both handlers keep exceptions inside the slot, because Qt does not support letting them
        // pass through its event loop.
        ShowMessageBox(QStringLiteral("TfrmTransferencia.BtnOkClick\r") + e.message(), windowTitle(), MsgFlags::Error);
    } catch (const std::exception &e) {
        ShowMessageBox(QStringLiteral("TfrmTransferencia.BtnOkClick\r") + QString::fromUtf8(e.what()), windowTitle(),
                       MsgFlags::Error);
    }
}
