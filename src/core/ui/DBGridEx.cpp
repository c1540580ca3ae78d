#include "core/ui/DBGridEx.h"
#include "core/uObjListModel.h"

#include <QFont>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class DBGridEx_Delegate : public QStyledItemDelegate
{
public:
    explicit DBGridEx_Delegate(TDBGridEx *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (option.state & QStyle::State_Selected) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        try {
            // Record numbers count from 1: the first row is record 1, an odd one.
            const bool odd = index.row() % 2 == 0;
            const std::optional<TEstiloLinha> estilo =
                m_grid->EstiloLinha ? m_grid->EstiloLinha(index.row()) : std::optional<TEstiloLinha>();
            QColor fundo = odd ? m_grid->CorZebrado() : m_grid->palette().color(QPalette::Base);
            QFont fonte = option.font;
            if (estilo) {
                if (estilo->Fundo.isValid()) {
                    fundo = estilo->Fundo;
                }
                fonte.setStrikeOut(estilo->Riscado);
            }
            painter->save();
            painter->fillRect(option.rect, fundo);
            painter->setPen(m_grid->palette().color(QPalette::ButtonText));
            painter->setFont(fonte);
            const QString text = index.data(Qt::DisplayRole).toString();
            painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            painter->restore();
        } catch (...) {
            // A cell that cannot be drawn stays as the platform left it.
        }
    }

private:
    TDBGridEx *m_grid;
};

} // namespace

TDBGridEx::TDBGridEx(QWidget *parent) : QTableView(parent), FCorZebrado(palette().color(QPalette::ToolTipBase))
{
    setItemDelegate(new DBGridEx_Delegate(this));
}

void TDBGridEx::SetCorZebrado(const QColor &color)
{
    FCorZebrado = color;
    viewport()->update();
}

void ApplyLayout(QTableView *aView, const TObjLstModel *aModel)
{
    auto *model = const_cast<TObjLstModel *>(aModel);
    if (aView->model() != model) {
        aView->setModel(model);
    }
    aView->setSelectionModel(model->DataSource());
    const int charWidth = aView->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QList<TObjLstColumn> &columns = model->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        const TObjLstColumn &c = columns.at(i);
        aView->setColumnHidden(i, !c.Visible);
        if (c.Visible) {
            aView->setColumnWidth(i, c.Width * charWidth + 12);
        }
    }
}
