#include "core/ui/CategoryButtonsEx.h"

#include "core/ui/UTButtonCategory.h"

#include <QVBoxLayout>

QColor ColorFromBGR(int cor)
{
    return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
}

TCategoryButtonsEx::TCategoryButtonsEx(QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addStretch(1);
}

TButtonCategoryEx *TCategoryButtonsEx::AddCategoria(const QString &cap, int cor, bool add)
{
    if (!add) {
        return nullptr;
    }
    auto *cat = new TButtonCategoryEx(cap, this);
    if (cor > 0) {
        cat->SetColor(ColorFromBGR(cor));
    }
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(box->count() - 1, cat);
    m_categorias << cat;
    return cat;
}

TButtonCategoryEx *TCategoryButtonsEx::AddCategoria(const QString &cap, bool add)
{
    return AddCategoria(cap, 0, add);
}

void TCategoryButtonsEx::Clear()
{
    for (TButtonCategoryEx *cat : std::as_const(m_categorias)) {
        delete cat;
    }
    m_categorias.clear();
}
