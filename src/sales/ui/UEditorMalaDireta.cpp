/*
 * Lays out the field list beside the text and turns a double click on a field into an insertion at
 * the caret place saved when the text last lost the focus. The event filter saves that place and
 * InserirCampo reads it. Changes of the text are passed on as TextoAlterado, except those that
 * SetTexto makes itself.
 */
#include "sales/ui/UEditorMalaDireta.h"

#include "sales/UMalaDireta.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TEditorMalaDireta::TEditorMalaDireta(const QStringList &campos, QWidget *parent) : QWidget(parent)
{
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Campos"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Texto"), this), 0, 1);
    lbCampos = new QListWidget(this);
    lbCampos->setObjectName(QStringLiteral("lbCampos"));
    lbCampos->addItems(campos);
    lbCampos->setMaximumWidth(180);
    mmTexto = new QPlainTextEdit(this);
    mmTexto->setObjectName(QStringLiteral("mmTexto"));
    mmTexto->installEventFilter(this);
    g->addWidget(lbCampos, 1, 0);
    g->addWidget(mmTexto, 1, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(1, 1);
    connect(lbCampos, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (item) {
            InserirCampo(item->text());
        }
    });
    connect(mmTexto, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_definindo) {
            emit TextoAlterado();
        }
    });
}

QString TEditorMalaDireta::Texto() const
{
    return mmTexto->toPlainText();
}

void TEditorMalaDireta::SetTexto(const QString &texto)
{
    // setPlainText resets the caret and the undo history, so an owner that hands back the text
    // just typed must not get that far.
    if (texto == mmTexto->toPlainText()) {
        return;
    }
    // textChanged is emitted during setPlainText, so the flag has to be up around the call to keep
    // TextoAlterado for the user's changes.
    m_definindo = true;
    mmTexto->setPlainText(texto);
    m_definindo = false;
}

void TEditorMalaDireta::InserirCampo(const QString &campo)
{
    QTextDocument *doc = mmTexto->document();
    // A line that is no longer there (the text was shortened) is the last one; an empty text's
    // first line is the only one.
    QTextBlock bloco = doc->findBlockByNumber(m_linha);
    if (!bloco.isValid()) {
        bloco = doc->lastBlock();
    }
    QTextCursor c(bloco);
    // A block's length counts its separator, so length() - 1 is the last caret position in the
    // line: with "abc" (length 4) a remembered column of 10 becomes 3.
    c.setPosition(bloco.position() + std::min(m_coluna, bloco.length() - 1));
    c.insertText(MarcadorMalaDireta(campo));
}

bool TEditorMalaDireta::eventFilter(QObject *watched, QEvent *event)
{
    // The click on the list takes the focus from the text first, so the place is saved before the
    // double click inserts. Until a first loss of focus both values are 0, the start of the text.
    if (watched == mmTexto && event->type() == QEvent::FocusOut) {
        const QTextCursor c = mmTexto->textCursor();
        m_linha = c.blockNumber();
        m_coluna = c.positionInBlock();
    }
    return QWidget::eventFilter(watched, event);
}
