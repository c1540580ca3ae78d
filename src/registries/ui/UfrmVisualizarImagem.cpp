#include "registries/ui/UfrmVisualizarImagem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmVisualizarImagem::TfrmVisualizarImagem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVisualizarImagem"));
    setWindowTitle(QStringLiteral("Visualizar imagem"));
    setFixedSize(624, 538);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFixedSize(624, 498);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidget(Image1);
    v->addWidget(ScrollBox1);
    auto *barra = new QHBoxLayout;
    barra->setContentsMargins(4, 4, 4, 4);
    barra->addStretch(1);
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    barra->addWidget(btnSair);
    v->addLayout(barra);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmVisualizarImagem::SetImagem(const QImage &imagem)
{
    m_imagem = imagem;
    if (imagem.isNull()) {
        Image1->clear();
        Image1->resize(0, 0);
        return;
    }
    const QSize caixa = ScrollBox1->viewport()->size().isEmpty() ? QSize(624, 498) : ScrollBox1->viewport()->size();
    const QPixmap p = QPixmap::fromImage(imagem).scaled(caixa, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(p);
    Image1->resize(p.size());
}

void TfrmVisualizarImagem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the window that opened it.
    if (QWidget *dono = parentWidget() ? parentWidget()->window() : nullptr) {
        move(dono->geometry().center() - rect().center());
    }
}
