#include "sales/ui/uFrmPagamento.h"

#include "core/UMensagens.h"
#include "sales/RegrasPedidos.h"
#include "sales/ui/UBotoesDialogo.h"
#include "sales/ui/UFiltroTeclas.h"

#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPagamento::TfrmPagamento(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPagamento"));
    setWindowTitle(QStringLiteral("Pagamento"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *campos = new QFormLayout;
    edtEntrada = new QLineEdit(this);
    edtEntrada->setObjectName(QStringLiteral("edtEntrada"));
    edtEntrada->setReadOnly(true);
    edtValorPago = new QLineEdit(this);
    edtValorPago->setObjectName(QStringLiteral("edtValorPago"));
    edtTroco = new QLineEdit(this);
    edtTroco->setObjectName(QStringLiteral("edtTroco"));
    edtTroco->setReadOnly(true);
    for (QLineEdit *e : {edtEntrada, edtValorPago, edtTroco}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    campos->addRow(QStringLiteral("Entrada"), edtEntrada);
    campos->addRow(QStringLiteral("Valor Pago"), edtValorPago);
    campos->addRow(QStringLiteral("Troco"), edtTroco);
    layout->addLayout(campos);
    auto *barra = new QHBoxLayout;
    barra->addStretch();
    BtnOk = new QPushButton(QStringLiteral("Pagar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);
    barra->addWidget(BtnOk);
    barra->addWidget(BtnCancel);
    layout->addLayout(barra);

    FiltrarTeclas(edtValorPago, TeclaDeValor);
    connect(edtValorPago, &QLineEdit::textEdited, this, [this] { edtValorPagoKeyUp(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPagamento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edtEntrada->setText(fEntrada.toFixed(2, QLatin1Char(',')));
    edtValorPago->setText(fEntrada.toFixed(2, QLatin1Char(',')));
    edtTroco->setText(QStringLiteral("0,00"));
    edtValorPago->setFocus(Qt::OtherFocusReason);
    edtValorPago->selectAll();
}

void TfrmPagamento::edtValorPagoKeyUp()
{
    fValorPago = RegrasPedidos::ValorDigitado(edtValorPago->text());
    fTroco = fValorPago - fEntrada;
    edtTroco->setText(fTroco.toFixed(2, QLatin1Char(',')));
    QPalette pal = edtTroco->palette();
    switch (RegrasPedidos::SinalTroco(fTroco)) {
    case RegrasPedidos::TSinalTroco::Negativo:
        pal.setColor(QPalette::Text, QColor(Qt::red));
        break;
    case RegrasPedidos::TSinalTroco::Positivo:
        pal.setColor(QPalette::Text, QColor(Qt::blue));
        break;
    case RegrasPedidos::TSinalTroco::Zero:
        pal.setColor(QPalette::Text, palette().color(QPalette::Text));
        break;
    }
    edtTroco->setPalette(pal);
}

void TfrmPagamento::BtnOkClick()
{
    if (fTroco >= Currency()) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("O valor pago esta inferior a entrada"), windowTitle(), MsgFlags::Information);
}

void TfrmPagamento::keyPressEvent(QKeyEvent *event)
{
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancel}, [this] { BtnOk->click(); }, [this] { BtnCancel->click(); })) {
        QDialog::keyPressEvent(event);
    }
}
