/*
 * Adds the expense fields to the shared posting dialog, loads both lists from the database on the
 * first show, and on OK packs the chosen texts and the logged-in operator's globals into one
 * request. The request goes to CaixaBalcao::ConfirmarDespesa through the base class's Confirmar,
 * which turns the answer into focus, closing or an error message. The amount travels as typed
 * text, since nothing is converted or checked here.
 */
#include "sales/ui/UfrmLancaDespesa.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "database/UDM1.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QShowEvent>

TfrmLancaDespesa::TfrmLancaDespesa(TConexao &conexao, QWidget *parent)
    : TfrmLancamentoCaixa(conexao, QStringLiteral("Lançamento de Despesas"), parent)
{
    setObjectName(QStringLiteral("frmLancaDespesa"));
    cbContaCaixa = new TComboBoxEx2(this);
    cbContaCaixa->setObjectName(QStringLiteral("cbContaCaixa"));
    cbContaCaixa->SetAutoDrop(false);
    Campos()->addRow(QStringLiteral("Conta Caixa"), cbContaCaixa);
    cbTipoDespesa = new TComboBoxEx2(this);
    cbTipoDespesa->setObjectName(QStringLiteral("cbTipoDespesa"));
    cbTipoDespesa->SetAutoDrop(false);
    Campos()->addRow(QStringLiteral("Forma da Despesa"), cbTipoDespesa);
    edtDescricao = new QLineEdit(this);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setMaxLength(100);
    EditEx_MakeUpperCase(edtDescricao);
    Campos()->addRow(QStringLiteral("Descrição"), edtDescricao);
    // The casts give the braced list one common type, without which the loop would not compile.
    // The amount box is missing because CampoValor already watches it.
    for (QWidget *w : {static_cast<QWidget *>(cbContaCaixa), static_cast<QWidget *>(cbTipoDespesa),
                       static_cast<QWidget *>(edtDescricao)}) {
        Observar(w);
    }
    edtValor = CampoValor("edtValor", QStringLiteral("Valor da Despesa"));
    edtValor->setText(QStringLiteral("0"));
}

void TfrmLancaDespesa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; reloading
    // then would wipe what was typed. The flag is set before the queries, so a failed load is not
    // repeated on this object.
    if (m_mostrado || event->spontaneous()) {
        return;
    }
    m_mostrado = true;
    try {
        // The items must be in place before SetIndexByCode, which looks for the saved account
        // among them. Both lists share one try: if this load throws, the payment types stay
        // unloaded too.
        cbContaCaixa->SetItems(GetListaContasCaixa(QStringLiteral("D"), 2, m_conexao));
        cbContaCaixa->SetIndexByCode(CfgCode(m_conexao, Cfg::InfoGeral_codContasCaixaDespesa), -1);
        cbTipoDespesa->SetItems(ListFromQuery(m_conexao.Db(), QStringLiteral("SELECT * FROM tipo_pg"),
                                              QStringLiteral("codTipoPg"), false, QString(),
                                              QStringLiteral("descricao")));
        cbTipoDespesa->setCurrentIndex(cbTipoDespesa->count() > 0 ? 0 : -1);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    // Runs after a failed load as well, so the dialog opens with an amount of 0 and the cursor in
    // the description either way.
    edtDescricao->clear();
    edtValor->setText(QStringLiteral("0"));
    edtDescricao->setFocus(Qt::OtherFocusReason);
}

void TfrmLancaDespesa::BtnOkClick()
{
    CaixaBalcao::TPedidoDespesa pedido;
    // Index -1 means that no item is selected; the request then carries an empty text and not what
    // the combo happens to display.
    pedido.Conta = cbContaCaixa->currentIndex() >= 0 ? cbContaCaixa->currentText() : QString();
    pedido.Item = cbTipoDespesa->currentIndex() >= 0 ? cbTipoDespesa->currentText() : QString();
    pedido.Descricao = edtDescricao->text();
    pedido.Valor = edtValor->text();
    pedido.Caixa = IdCaixaAtual;
    pedido.Operador = IdOperadorLogado.toInt();
    pedido.Login = NomeOperadorLogado;
    // Capturing the local request by reference works because Confirmar runs the rules before it
    // returns.
    Confirmar([&] { return CaixaBalcao::ConfirmarDespesa(m_conexao, pedido, windowTitle(), vLimiteDespesa); },
              [this](CaixaBalcao::TFocoCaixa f) -> QWidget * {
                  switch (f) {
                  case CaixaBalcao::TFocoCaixa::Valor:
                      return edtValor;
                  case CaixaBalcao::TFocoCaixa::Forma:
                      return cbTipoDespesa;
                  case CaixaBalcao::TFocoCaixa::Descricao:
                      return edtDescricao;
                  // Null leaves the focus where it is.
                  default:
                      return nullptr;
                  }
              });
}
