/*
 * Asks whether to print a card receipt again and returns the answer as a bool. Perguntar builds
 * the dialog on the stack, runs it modally and reads the result; InstalarReimprimir hands that
 * function to the receipts code.
 */
#include "sales/ui/UfrmReimprimir.h"

#include "sales/URecibosVenda.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmReimprimir::TfrmReimprimir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReimprimir"));
    setWindowTitle(QStringLiteral("Impressão TEF"));
    setFixedSize(353, 80);
    auto *layout = new QVBoxLayout(this);
    lMensagem = new QLabel(this);
    lMensagem->setObjectName(QStringLiteral("lMensagem"));
    lMensagem->setAlignment(Qt::AlignCenter);
    layout->addWidget(lMensagem);
    auto *botoes = new QHBoxLayout;
    btnSim = new QPushButton(QStringLiteral("Sim"), this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnSim->setDefault(true);
    btnNao = new QPushButton(QStringLiteral("Não"), this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    botoes->addStretch();
    botoes->addWidget(btnSim);
    botoes->addWidget(btnNao);
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(btnSim, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNao, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReimprimir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Puts the focus on "Sim", so Enter or Space tries the printing again.
    btnSim->setFocus();
}

// Qt also sends the window's close button through here, so with "Não" disabled the question can be
// left only by "Sim".
void TfrmReimprimir::reject()
{
    if (btnNao->isEnabled()) {
        QDialog::reject();
    }
}

bool TfrmReimprimir::Perguntar(const QString &mensagem, bool naoHabilitado)
{
    TfrmReimprimir dlg(QApplication::activeWindow());
    dlg.lMensagem->setText(mensagem);
    dlg.btnNao->setEnabled(naoHabilitado);
    return dlg.exec() == QDialog::Accepted;
}

void InstalarReimprimir()
{
    // Perguntar is static, so no dialog has to exist when the hook is set; each question creates
    // its own.
    SetPerguntaReimprimir(&TfrmReimprimir::Perguntar);
}
