/*
 * Collects a note and an optional file path and hands both to TProcessos::InserirNoHistorico for
 * one process. Executar is the usual way in: it builds the dialog, runs it modally and turns the
 * outcome into a bool. The chosen path is held only in edtArquivo, from where btnSalvarClick reads
 * it.
 */
#include "relations/ui/UfrmInserirNoHistorico.h"

#include "relations/UProcessos.h"
#include "shell/ui/UBaseForm.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to processos, not a copy, so that object must outlive the dialog.
TfrmInserirNoHistorico::TfrmInserirNoHistorico(TProcessos &processos, qint64 idProcesso, QWidget *parent)
    : QDialog(parent), m_processos(processos), m_idProcesso(idProcesso)
{
    setObjectName(QStringLiteral("frmInserirNoHistorico"));
    setWindowTitle(QStringLiteral("Inserir no Histórico"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Observações"), this));
    mmObservacoes = new QPlainTextEdit(this);
    mmObservacoes->setObjectName(QStringLiteral("mmObservacoes"));
    l->addWidget(mmObservacoes, 1);
    l->addWidget(new QLabel(QStringLiteral("Arquivo"), this));
    auto *la = new QHBoxLayout;
    edtArquivo = new QLineEdit(this);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    btnSelecionarArquivo = new QPushButton(QStringLiteral("Selecionar Arquivo"), this);
    btnSelecionarArquivo->setObjectName(QStringLiteral("btnSelecionarArquivo"));
    la->addWidget(edtArquivo, 1);
    la->addWidget(btnSelecionarArquivo);
    l->addLayout(la);
    auto *lb = new QHBoxLayout;
    lb->addStretch(1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Without this, Enter in the dialog could press one of these buttons.
    for (QPushButton *b : {btnSelecionarArquivo, btnSalvar, btnCancelar}) {
        b->setAutoDefault(false);
    }
    lb->addWidget(btnSalvar);
    lb->addWidget(btnCancelar);
    l->addLayout(lb);
    resize(460, 300);
    mmObservacoes->clear();

    connect(btnSelecionarArquivo, &QPushButton::clicked, this,
            Protegido(this, "btnSelecionarArquivoClick", [this] { btnSelecionarArquivoClick(); }));
    connect(btnSalvar, &QPushButton::clicked, this, Protegido(this, "btnSalvarClick", [this] { btnSalvarClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmInserirNoHistorico::Executar(QWidget *pai, TProcessos &processos, qint64 idProcesso)
{
    TfrmInserirNoHistorico d(processos, idProcesso, pai);
    return d.exec() == QDialog::Accepted;
}

// Asks for a file through EscolherArquivo when it is set, otherwise through Qt's dialog. An empty
// answer means cancelled and keeps the path chosen earlier.
void TfrmInserirNoHistorico::btnSelecionarArquivoClick()
{
    const QString titulo = QStringLiteral("Adicionar Arquivo");
    const QString filtro = QStringLiteral("Todos (*.*)");
    const QString arquivo = EscolherArquivo ? EscolherArquivo(this, titulo, filtro)
                                            : QFileDialog::getOpenFileName(this, titulo, QString(), filtro);
    if (!arquivo.isEmpty()) {
        edtArquivo->setText(arquivo);
    }
}

// Passes the note and the path as they stand, even when empty; the file itself is not opened here.
// If InserirNoHistorico throws, accept() is not reached, so the dialog stays open and Executar
// does not report success.
void TfrmInserirNoHistorico::btnSalvarClick()
{
    m_processos.InserirNoHistorico(m_idProcesso, mmObservacoes->toPlainText(), edtArquivo->text());
    accept();
}
