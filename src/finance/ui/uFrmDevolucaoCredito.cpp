/*
 * Drives the dialog that refunds a customer's credit. The search hands the picked row to
 * SelecionarCliente, which stores the id in m_idCliente and the balance both as text and as a raw
 * number on edtCredito. btnLancarClick gathers those and the chosen codes into one request for
 * TDevolucaoCredito::Lancar, then follows its answer: which field gets the focus, and whether the
 * form is emptied for another refund. A customer must therefore be selected before the request
 * carries an id or a credit. Exceptions caught in the constructor and the handlers end in a
 * message box, leaving the dialog open.
 */
#include "finance/ui/uFrmDevolucaoCredito.h"

#include "core/Blo.Diferenca.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/UBaixaConta.h"
#include "finance/UDevolucaoCredito.h"
#include "finance/UFinanceiro.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// For display only: the credit that goes into the request comes from the raw property, not from
// this text.
QString uFrmDevolucaoCredito_Moeda(Currency v)
{
    return CurrencyToTextF(v, ffCurrency, 2);
}

} // namespace

TfrmDevolucaoCredito::TfrmDevolucaoCredito(QWidget *parent, TDM1 *dm) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDevolucaoCredito"));
    setWindowTitle(QStringLiteral("Devolução de Crédito"));
    setWindowFlag(Qt::Tool, true);

    edtCliente = new TButtonEditEx(this);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    cbCaixa = new TComboBoxEx2(this);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    cbContasCaixa = new TComboBoxEx2(this);
    cbContasCaixa->setObjectName(QStringLiteral("cbContasCaixa"));
    cbTipoPg = new TComboBoxEx2(this);
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    for (TComboBoxEx2 *cb : {cbCaixa, cbContasCaixa, cbTipoPg}) {
        cb->SetAutoDrop(false);
    }
    edtCredito = new TEditNumericEx(this);
    edtCredito->setObjectName(QStringLiteral("edtCredito"));
    edtCredito->SetReadOnlyEx(true);
    edtValor = new TEditNumericEx(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    btnLancar = new QPushButton(QStringLiteral("Lançar"), this);
    btnLancar->setObjectName(QStringLiteral("btnLancar"));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could press
    // this one. Enter in edtCliente has to open the search without also posting the refund.
    btnLancar->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), edtCliente);
    campos->addRow(QStringLiteral("Caixa"), cbCaixa);
    campos->addRow(QStringLiteral("Contas Caixa"), cbContasCaixa);
    campos->addRow(QStringLiteral("Tipo Pg."), cbTipoPg);
    campos->addRow(QStringLiteral("Crédito disponível"), edtCredito);
    campos->addRow(QStringLiteral("Valor"), edtValor);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnLancar);
    botoes->addWidget(BtnCancel);
    auto *box = new QVBoxLayout(this);
    box->addLayout(campos);
    box->addLayout(botoes);

    connect(edtCliente, &TButtonEditEx::ButtonClick, this, &TfrmDevolucaoCredito::edtClienteButtonClick);
    connect(edtCliente, &QLineEdit::returnPressed, this, &TfrmDevolucaoCredito::edtClienteButtonClick);
    connect(btnLancar, &QPushButton::clicked, this, &TfrmDevolucaoCredito::btnLancarClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Both amounts are set before the lists load, so they read zero even when loading fails.
    // edtValor gets the plain fixed format because btnLancarClick parses its text back.
    edtCredito->setText(uFrmDevolucaoCredito_Moeda(Currency()));
    edtValor->setText(CurrencyToTextF(Currency(), ffFixed, 2));
    // The lists load in sequence inside one try: if the cash accounts fail, the registers stay
    // filled and the payment types stay empty.
    try {
        const QStringList caixas = TBaixaConta::CaixasDoOperador();
        cbCaixa->SetItems(caixas);
        cbCaixa->setCurrentIndex(caixas.isEmpty() ? -1 : 0);
        // The constructor's parameter hides the method of the same name, hence this->; the
        // parameter itself may be null.
        cbContasCaixa->SetItems(GetListaContasCaixa(QStringLiteral("D"), 2, *this->dm().ZConnection));
        // Unlike the register and the payment type, which start on their first entry, the cash
        // account starts unselected, so the operator has to choose it.
        cbContasCaixa->setCurrentIndex(-1);
        const QStringList tipos = GetListaTipoPg();
        cbTipoPg->SetItems(tipos);
        cbTipoPg->setCurrentIndex(tipos.isEmpty() ? -1 : 0);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

TDM1 &TfrmDevolucaoCredito::dm() const
{
    // The module given to the constructor wins over the global DM1. The choice is made on each
    // call, so a dialog built without one uses whatever DM1 is at that moment.
    TDM1 *d = m_dm ? m_dm : DM1;
    if (!d) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *d;
}

void TfrmDevolucaoCredito::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape takes the same path as the button, and returning here keeps QDialog from handling
        // the key a second time.
        BtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDevolucaoCredito::SelecionarCliente(qint32 idPessoa, const QString &nome)
{
    try {
        TDiferencaBlo blo(dm().ZConnection);
        // The balance is read before anything is changed: if the read throws, the former customer,
        // name and balance remain together.
        const Currency saldo = blo.GetSaldo(idPessoa);
        m_idCliente = idPessoa;
        edtCliente->setText(QStringLiteral("[%1] %2").arg(idPessoa).arg(nome));
        edtCredito->setText(uFrmDevolucaoCredito_Moeda(saldo));
        // Keeps the exact amount beside the formatted text, so that btnLancarClick can rebuild it
        // without parsing a currency string.
        edtCredito->setProperty("credito", QVariant::fromValue(saldo.raw()));
        cbCaixa->setFocus(Qt::OtherFocusReason);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmDevolucaoCredito::edtClienteButtonClick()
{
    try {
        TlstAuxiliar lst(this, *dm().ZConnection);
        lst.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
        // The LEFT JOIN keeps customers without a matching city, with Cidade and UF null; they
        // still pass the filter through idPessoa. The aliases ID and Nome are read back below by
        // name.
        lst.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS Nome, p.cpfCnpj AS CPF, c.cidade AS Cidade,"),
            QStringLiteral("  c.uf AS UF"),
            QStringLiteral("FROM pessoas AS p LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)"),
            QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR"),
            QStringLiteral("  p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%')"),
            QStringLiteral("ORDER BY p.razaoSocial")});
        lst.Open();
        // An accepted dialog may still hold an empty result, which has no row to read the customer
        // from.
        if (lst.exec() == QDialog::Accepted && !lst.zrqAuxiliar->IsEmpty()) {
            SelecionarCliente(lst.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger(),
                              lst.zrqAuxiliar->FieldByName(QStringLiteral("Nome"))->AsString());
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmDevolucaoCredito::btnLancarClick()
{
    try {
        TPedidoDevolucao pedido;
        pedido.IdPessoa = m_idCliente;
        // Missing choices are not refused here: they travel as 0 or an empty string, and the
        // answer's Foco says which field to return to.
        pedido.IdCaixa = cbCaixa->currentIndex() >= 0 ? cbCaixa->GetCode().toInt() : 0;
        pedido.CodContasCaixa = cbContasCaixa->currentIndex() >= 0 ? cbContasCaixa->GetCode().toString() : QString();
        pedido.CodTipoPg = cbTipoPg->currentIndex() >= 0 ? cbTipoPg->GetCode().toString() : QString();
        // This is the balance as read when the customer was selected; it is not queried again
        // here. Without a customer the credit is zero.
        pedido.Credito = m_idCliente > 0 ? Currency::fromRaw(edtCredito->property("credito").toLongLong()) : Currency();
        pedido.Valor = TextToCurrency(edtValor->text());
        const TRespostaDevolucao r = TDevolucaoCredito::Lancar(dm(), pedido, windowTitle());
        switch (r.Foco) {
        case TFocoDevolucao::Cliente:
            edtCliente->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoDevolucao::Caixa:
            cbCaixa->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoDevolucao::ContaCaixa:
            cbContasCaixa->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoDevolucao::TipoPg:
            cbTipoPg->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoDevolucao::Valor:
            edtValor->setFocus(Qt::OtherFocusReason);
            break;
        case TFocoDevolucao::Nenhum:
            break;
        }
        // Only a successful posting empties the form; otherwise the input stays for correction. Id
        // and raw credit are cleared together, so another click sends IdPessoa 0 and zero credit
        // instead of repeating the refund. Register, cash account and payment type keep their
        // selection.
        if (r.Ok) {
            m_idCliente = 0;
            edtCliente->clear();
            edtCredito->setProperty("credito", QVariant::fromValue(qint64(0)));
            edtCredito->setText(uFrmDevolucaoCredito_Moeda(Currency()));
            edtValor->setText(CurrencyToTextF(Currency(), ffFixed, 2));
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}
