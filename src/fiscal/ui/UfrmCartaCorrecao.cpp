#include "fiscal/ui/UfrmCartaCorrecao.h"

#include "fiscal/UEventosNota.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmCartaCorrecao::TfrmCartaCorrecao(QWidget *parent, TConexao &conexao, qint64 idMovimentacao)
    : QDialog(parent), m_conexao(conexao), m_id(idMovimentacao)
{
    setObjectName(QStringLiteral("frmCartaCorrecao"));
    setWindowTitle(QStringLiteral("Carta de Correção Eletrônica"));
    auto *g = new QGridLayout(this);
    edtChave = new QLineEdit(this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    mTexto = new QPlainTextEdit(this);
    mTexto->setObjectName(QStringLiteral("mTexto"));
    btnGerar = new QPushButton(QStringLiteral("Gerar CCe"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    g->addWidget(new QLabel(QStringLiteral("Chave da NF-e"), this), 0, 0, 1, 2);
    g->addWidget(edtChave, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Justificativa"), this), 2, 0, 1, 2);
    g->addWidget(mTexto, 3, 0, 1, 2);
    g->addWidget(btnGerar, 4, 0);
    g->addWidget(btnSair, 4, 1);
    resize(520, 320);
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCartaCorrecao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmCartaCorrecao::FormShow()
{
    GuardHandler(this, "FormShow", [this] {
        const EventosNota::TDadosNota d = EventosNota::Ler(m_conexao, m_id);
        edtChave->setText(d.Chave);
        mTexto->setPlainText(d.TextoCCe);
        btnGerar->setEnabled(true);
    });
}

void TfrmCartaCorrecao::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        EventosNota::TAmbiente a;
        a.Titulo = windowTitle();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        EventosNota::TResultado r;
        try {
            r = EventosNota::CartaCorrecao(m_conexao, m_id, mTexto->toPlainText(), a);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        if (r.Fim == EventosNota::TFim::Feita) {
            accept();
        }
    });
}
