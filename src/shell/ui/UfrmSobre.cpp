#include "shell/ui/UfrmSobre.h"

#include "core/FileUtils.h"
#include "shell/ui/UfrmVersoes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmSobre::TfrmSobre(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    setModal(true);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    const QIcon icone = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                            : QApplication::windowIcon();
    imgLogo->setPixmap(icone.pixmap(64, 64));
    lblProduto = new QLabel(QStringLiteral("Kelmora"), this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    QFont f = lblProduto->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblProduto->setFont(f);
    lblVersao = new QLabel(QStringLiteral("Versão Atual: ") + GetFileVersion(), this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));

    btnVersoes = new QPushButton(QStringLiteral("Versões"), this);
    btnVersoes->setObjectName(QStringLiteral("btnVersoes"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));

    auto *textos = new QVBoxLayout;
    textos->addWidget(lblProduto);
    textos->addWidget(lblVersao);
    textos->addStretch(1);
    auto *topo = new QHBoxLayout;
    topo->addWidget(imgLogo);
    topo->addLayout(textos, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnVersoes);
    botoes->addWidget(btnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(botoes);

    connect(btnSair, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnVersoes, &QPushButton::clicked, this, &TfrmSobre::Versoes);
}

void TfrmSobre::Versoes()
{
    TfrmVersoes versoes(this);
    versoes.exec();
}
