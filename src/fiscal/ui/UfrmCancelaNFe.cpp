#include "fiscal/ui/UfrmCancelaNFe.h"

#include "fiscal/UEventosNota.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmCancelaNFe::TfrmCancelaNFe(QWidget *parent, TConexao &conexao, qint64 idMovimentacao)
    : QDialog(parent), m_conexao(conexao), m_id(idMovimentacao)
{
    setObjectName(QStringLiteral("frmCancelaNFe"));
    setWindowTitle(QStringLiteral("Cancelamento de NFe"));
    auto *g = new QGridLayout(this);
    edtChave = new QLineEdit(this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    edtMotivo = new QLineEdit(this);
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    btnGerar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setToolTip(QStringLiteral("Cancelamento de NFe"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    g->addWidget(new QLabel(QStringLiteral("Chave da NF-e"), this), 0, 0, 1, 2);
    g->addWidget(edtChave, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), this), 2, 0, 1, 2);
    g->addWidget(edtMotivo, 3, 0, 1, 2);
    g->addWidget(btnGerar, 4, 0);
    g->addWidget(btnSair, 4, 1);
    resize(520, 160);
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCancelaNFe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfrmCancelaNFe::FormShow()
{
    GuardHandler(this, "FormShow", [this] {
        edtChave->setText(EventosNota::Ler(m_conexao, m_id).Chave);
        edtMotivo->clear();
        btnGerar->setEnabled(true);
    });
}

void TfrmCancelaNFe::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        EventosNota::TAmbiente a;
        a.Titulo = windowTitle();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        EventosNota::TResultado r;
        try {
            r = EventosNota::Cancelar(m_conexao, m_id, edtMotivo->text(), a);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // Cancelled at the authority and committed, also when its accounts are still to be done.
        if (r.Fim != EventosNota::TFim::Parada) {
            accept();
        }
    });
}
