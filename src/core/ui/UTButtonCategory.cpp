#include "core/ui/UTButtonCategory.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A panel button whose caption always fits the narrow strip: when it is wider than the button,
// the button's letters get smaller (down to a legible minimum) instead of being cut.
class UTButtonCategory_Botao : public QToolButton
{
public:
    explicit UTButtonCategory_Botao(QWidget *parent) : QToolButton(parent), m_pontos(font().pointSizeF()) {}

    void Ajustar()
    {
        // What is drawn: a single "&" marks the shortcut, "&&" is one "&".
        QString visivel = text();
        visivel.replace(QStringLiteral("&&"), QString(QChar(1))).remove(QLatin1Char('&'));
        visivel.replace(QChar(1), QLatin1Char('&'));
        const int largura = contentsRect().width() - 6;
        QFont f = font();
        double pontos = m_pontos > 0 ? m_pontos : 9.0;
        f.setPointSizeF(pontos);
        while (largura > 0 && pontos > 6.0 && QFontMetrics(f).horizontalAdvance(visivel) > largura) {
            pontos -= 0.5;
            f.setPointSizeF(pontos);
        }
        if (f != font()) {
            setFont(f);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QToolButton::resizeEvent(event);
        Ajustar();
    }

private:
    double m_pontos; // the size the style gives, the largest the caption takes
};

} // namespace

TButtonCategoryEx::TButtonCategoryEx(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lblCategoria"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    box->addWidget(title);
    // The buttons flow downwards: the panel is a narrow strip at the window's left edge.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addStretch(1);
    box->addLayout(column);
    m_buttons = column;
}

QToolButton *TButtonCategoryEx::AddItem(const QString &Cap, QAction *act, bool add)
{
    if (!add) {
        return nullptr;
    }
    auto *btn = new UTButtonCategory_Botao(this);
    btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn->setAutoRaise(true);
    btn->setToolTip(Cap);
    btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btn->setMinimumHeight(40);
    if (act) {
        // Not the button's default action: that would put the action's hint over ours.
        const auto sync = [btn, act] {
            btn->setText(act->text());
            btn->setIcon(act->icon());
            btn->setEnabled(act->isEnabled());
            btn->Ajustar();
        };
        sync();
        connect(act, &QAction::changed, btn, sync);
        connect(btn, &QToolButton::clicked, act, [act] {
            if (act->isEnabled()) {
                act->trigger();
            }
        });
    } else {
        btn->setText(Cap);
        btn->Ajustar();
    }
    auto *column = static_cast<QVBoxLayout *>(m_buttons);
    column->insertWidget(column->count() - 1, btn);
    m_items << btn;
    return btn;
}

QToolButton *TButtonCategoryEx::AddItem(QAction *act, bool add)
{
    return AddItem(act ? act->text() : QString(), act, add);
}

void TButtonCategoryEx::SetColor(const QColor &color)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}
