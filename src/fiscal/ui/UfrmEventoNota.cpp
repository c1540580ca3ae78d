/*
 * Gives the note-event dialogs their common parts in two steps: the constructor makes the key
 * field and the buttons, then the derived class calls Montar with its own text widget to lay them
 * out. Showing the dialog and pressing the send button lead to the derived FormShow and
 * btnGerarClick, and the latter can run its event through Enviar.
 */
#include "fiscal/ui/UfrmEventoNota.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmEventoNota::TfrmEventoNota(QWidget *parent, TConexao &conexao, qint64 idMovimentacao, const QString &nome,
                               const QString &titulo, const QString &botao)
    : QDialog(parent), m_conexao(conexao), m_id(idMovimentacao)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    edtChave = new QLineEdit(this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    btnGerar = new QPushButton(botao, this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it once per dialog: it installs the layout, and Qt refuses a second one on the same widget.
void TfrmEventoNota::Montar(const QString &rotulo, QWidget *texto, int altura)
{
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Chave da NF-e"), this), 0, 0, 1, 2);
    g->addWidget(edtChave, 1, 0, 1, 2);
    g->addWidget(new QLabel(rotulo, this), 2, 0, 1, 2);
    g->addWidget(texto, 3, 0, 1, 2);
    g->addWidget(btnGerar, 4, 0);
    g->addWidget(btnSair, 4, 1);
    resize(520, altura);
    // The text is made after the buttons: the order of the keyboard's tabs is the form's.
    setTabOrder(edtChave, texto);
    setTabOrder(texto, btnGerar);
    setTabOrder(btnGerar, btnSair);
}

void TfrmEventoNota::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // must not run FormShow again.
    if (!event->spontaneous()) {
        FormShow();
    }
}

EventosNota::TResultado
TfrmEventoNota::Enviar(const std::function<EventosNota::TResultado(const EventosNota::TAmbiente &)> &evento)
{
    EventosNota::TAmbiente a;
    a.Titulo = windowTitle();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EventosNota::TResultado r;
    try {
        r = evento(a);
    } catch (...) {
        // Restored on the failing path too, or the wait cursor would stay on after the exception.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return r;
}
