#include "sales/ui/UBotoesDialogo.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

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
