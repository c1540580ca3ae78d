/*
 * Collects a payment type and an amount for a register supply and passes them to
 * CaixaBalcao::ConfirmarSuprimento. The constructor adds its two inputs to the form of the base
 * class, the first show fills them from tipo_pg and the settings, and BtnOkClick builds the
 * request from them and the logged-in operator. The base's Confirmar receives the posting as a
 * callback, with a second one that turns a TFocoCaixa into the widget concerned.
 */
#include "sales/ui/UfrmSuprimento.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QShowEvent>

TfrmSuprimento::TfrmSuprimento(TConexao &conexao, QWidget *parent)
    : TfrmLancamentoCaixa(conexao, QStringLiteral("Suprimento"), parent)
{
    setObjectName(QStringLiteral("frmSuprimento"));
    cbTipoSuprimento = new TComboBoxEx2(this);
    cbTipoSuprimento->setObjectName(QStringLiteral("cbTipoSuprimento"));
    cbTipoSuprimento->SetAutoDrop(false);
    Campos()->addRow(QStringLiteral("Forma do suprimento"), cbTipoSuprimento);
    Observar(cbTipoSuprimento);
    edtValor = CampoValor("edtValor", QStringLiteral("Valor do Suprimento"));
    edtValor->setText(QStringLiteral("0"));
}

void TfrmSuprimento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window also sends a show event; the test keeps it from overwriting
    // what was typed.
    if (m_mostrado || event->spontaneous()) {
        return;
    }
    m_mostrado = true;
    try {
        cbTipoSuprimento->SetItems(ListFromQuery(m_conexao.Db(), QStringLiteral("SELECT * FROM tipo_pg"),
                                                 QStringLiteral("codTipoPg"), false, QString(),
                                                 QStringLiteral("descricao")));
        cbTipoSuprimento->setCurrentIndex(cbTipoSuprimento->count() > 0 ? 0 : -1);
        edtValor->setText(CfgText(m_conexao, Cfg::InfoGeral_valorCaixaSuprimento));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    edtValor->setFocus(Qt::OtherFocusReason);
    edtValor->selectAll();
}

void TfrmSuprimento::BtnOkClick()
{
    CaixaBalcao::TPedidoSuprimento pedido;
    // With no type selected the item is an empty text, so whatever the combo displays is not taken
    // for a choice.
    pedido.Item = cbTipoSuprimento->currentIndex() >= 0 ? cbTipoSuprimento->currentText() : QString();
    pedido.Valor = edtValor->text();
    pedido.Caixa = IdCaixaAtual;
    pedido.Operador = IdOperadorLogado.toInt();
    pedido.Login = NomeOperadorLogado;
    // The first callback captures the local pedido by reference, so it may run only while this
    // method has not returned.
    Confirmar([&] { return CaixaBalcao::ConfirmarSuprimento(m_conexao, pedido, windowTitle()); },
              [this](CaixaBalcao::TFocoCaixa f) -> QWidget * {
                  switch (f) {
                  case CaixaBalcao::TFocoCaixa::Valor:
                      return edtValor;
                  case CaixaBalcao::TFocoCaixa::Forma:
                      return cbTipoSuprimento;
                  default:
                      return nullptr;
                  }
              });
}
