#include "shell/ui/UrptSimples.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

TrptSimples::TrptSimples(const QStringList &sql, QWidget *parent) : TrptBase(sql, false, parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *box = new QHBoxLayout(this);
    box->addStretch(1);
    box->addWidget(BtnPrint);
    box->addStretch(1);
}

void TrptSimples::showEvent(QShowEvent *event)
{
    TrptBase::showEvent(event);
    if (m_centrado || !screen()) {
        return;
    }
    m_centrado = true;
    const QRect tela = screen()->availableGeometry();
    move(tela.center() - QPoint(width() / 2, height() / 2));
}
