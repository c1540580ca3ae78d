/*
 * Shows the lines it is given, joined into one text, in a read-only memo. The text is set once in
 * the constructor, and the button closes the dialog as accepted.
 */
#include "devices/ui/UfrmVisualizarCaixa.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVisualizarCaixa::TfrmVisualizarCaixa(const QStringList &linhas, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVisualizarCaixa"));
    setWindowTitle(QStringLiteral("Visualizar Caixa"));
    setFixedWidth(427);
    setMinimumHeight(550);
    setMaximumHeight(830);
    resize(427, 700);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // A wrapped line would break the alignment of the report's columns.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte;
    // The second family is used where the first is not installed, and the style hint asks for a
    // typewriter face when neither is, so the columns still line up.
    fonte.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setPixelSize(13);
    Memo1->setFont(fonte);
    Memo1->setPlainText(linhas.join(QLatin1Char('\n')));

    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::accept);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnSair);
    auto *box = new QVBoxLayout(this);
    box->addWidget(Memo1);
    box->addLayout(botoes);
}
