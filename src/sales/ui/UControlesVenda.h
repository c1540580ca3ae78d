// Small control makers the sale screens share: a read-only field out of the tab order and a
// button that never takes Enter for itself, both named for the rights and the tests.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>

inline QLineEdit *CampoLeituraVenda(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

inline QPushButton *BotaoVenda(QWidget *pai, const char *nome, const QString &texto, const QString &dica = {})
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    if (!dica.isEmpty()) {
        b->setToolTip(dica);
    }
    b->setAutoDefault(false);
    return b;
}
