#include "core/ui/ButtonEditEx.h"

#include <QAction>
#include <QStyle>

TButtonEditEx::TButtonEditEx(QWidget *parent) : TTextEditBaseEx(parent)
{
    m_button = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_button->setObjectName(QStringLiteral("Button"));
    connect(m_button, &QAction::triggered, this, &TButtonEditEx::ButtonClick);
}
