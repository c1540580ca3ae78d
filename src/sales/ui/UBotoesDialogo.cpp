#include "sales/ui/UBotoesDialogo.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TBotoesDialogo CriarBotoesDialogo(QWidget *dialogo, QBoxLayout *layout)
{
    TBotoesDialogo b;
    auto *linha = new QHBoxLayout;
    b.Ok = new QPushButton(QStringLiteral("OK"), dialogo);
    b.Ok->setObjectName(QStringLiteral("BtnOk"));
    b.Ok->setAutoDefault(false);
    b.Cancelar = new QPushButton(QStringLiteral("Cancelar"), dialogo);
    b.Cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    b.Cancelar->setAutoDefault(false);
    linha->addStretch();
    linha->addWidget(b.Ok);
    linha->addWidget(b.Cancelar);
    layout->addLayout(linha);
    return b;
}

bool TeclaDialogo(const QKeyEvent *tecla, const TBotoesDialogo &botoes, const std::function<void()> &ok,
                  const std::function<void()> &cancelar)
{
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (botoes.Ok->isEnabled()) {
            ok();
        }
        return true;
    case Qt::Key_Escape:
        if (botoes.Cancelar->isEnabled()) {
            cancelar();
        }
        return true;
    default:
        return false;
    }
}

bool TeclaDialogoEmControle(QEvent *event, const std::function<void(QKeyEvent *)> &dialogo)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto *tecla = static_cast<QKeyEvent *>(event);
    const int k = tecla->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape) {
        return false;
    }
    dialogo(tecla);
    return true;
}

void DisporDialogoImpressao(QDialog *dialogo, QWidget *tipo, QWidget *copias, QWidget *rotuloPorta, QWidget *porta,
                            QWidget *imprimir, QWidget *cancelar)
{
    auto *box = new QVBoxLayout(dialogo);
    auto *linha = new QHBoxLayout;
    auto *colunaTipo = new QVBoxLayout;
    colunaTipo->addWidget(new QLabel(QStringLiteral("Tipo de Impressão"), dialogo));
    colunaTipo->addWidget(tipo);
    auto *colunaCopias = new QVBoxLayout;
    colunaCopias->addWidget(new QLabel(QStringLiteral("Qtde."), dialogo));
    colunaCopias->addWidget(copias);
    linha->addLayout(colunaTipo, 1);
    linha->addLayout(colunaCopias);
    box->addLayout(linha);
    box->addWidget(rotuloPorta);
    box->addWidget(porta);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(imprimir);
    botoes->addWidget(cancelar);
    box->addLayout(botoes);
}
