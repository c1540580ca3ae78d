#include "shell/ui/UfrmVersoes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmVersoes::TfrmVersoes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVersoes"));
    setWindowTitle(QStringLiteral("Versões"));
    setModal(true);

    tvVersoes = new QTreeWidget(this);
    tvVersoes->setObjectName(QStringLiteral("tvVersoes"));
    tvVersoes->setHeaderHidden(true);
    auto *v1 = new QTreeWidgetItem(tvVersoes, {QStringLiteral("Versão 1.0.0.1 20/03/2019")});
    new QTreeWidgetItem(v1, {QStringLiteral("Versão Inicial")});
    auto *v2 = new QTreeWidgetItem(tvVersoes, {QStringLiteral("Versão 1.0.0.2 21/05/2019")});
    new QTreeWidgetItem(v2, {QString()});
    v2->setExpanded(true);

    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvVersoes);
    layout->addLayout(botoes);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::accept);
}
