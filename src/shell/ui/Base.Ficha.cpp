/*
 * Lays out the record screen's frame and turns Enter and Esc into presses of BtnOk and BtnCancel,
 * so keyboard and mouse take the same path. Closing runs through Guard, and Exigir gives
 * descendants a ready check for a required field.
 */
#include "shell/ui/Base.Ficha.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TbaseFicha::TbaseFicha(QWidget *parent) : TBaseForm(parent)
{
    resize(612, 317);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    lgCabecalho = CriarAreaCampos(conteudo);
    lgCabecalho->setObjectName(QStringLiteral("lgCabecalho"));
    v->addWidget(lgCabecalho);
    v->addStretch(1);
    MontarTela(conteudo, TBarra::FichaDto);
    connect(BtnCancel, &QPushButton::clicked, this, &TbaseFicha::BtnCancelClick);
}

void TbaseFicha::FormCreate()
{
    BtnOk->setVisible(TemHandler(BtnOk));
}

void TbaseFicha::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] { Fechar(); });
}

bool TbaseFicha::Exigir(QLineEdit *control, const QString &mensagem)
{
    if (!control->text().trimmed().isEmpty()) {
        return true;
    }
    ShowMessageBox(mensagem, windowTitle(), MsgFlags::Warning);
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TbaseFicha::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Memos and these combo boxes keep both keys, so Enter there does not save and Esc does not
    // close the screen.
    if (FocoEm(focused, {"TMemoEx", "TDBMemoEx", "TComboBoxEx2"}) || FocoEmMemo(focused)) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The inner edit of a composite editor (a date or number box) keeps its Enter.
        if (FocoEmEditorComposto(focused)) {
            return false;
        }
        // When BtnOk cannot act, Enter is reported as unhandled and not swallowed.
        if (!PodeAgir(BtnOk)) {
            return false;
        }
        Pressionar(BtnOk);
        return true;
    case Qt::Key_Escape:
        Pressionar(BtnCancel);
        return true;
    default:
        return false;
    }
}
