#include "core/ui/BarrasModulos.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

void DesenharModulos(QPainter &p, const std::vector<bool> &modulos, const QRectF &area)
{
    const int n = int(modulos.size());
    if (n <= 0) {
        return;
    }
    const double modulo = area.width() / n;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    int x = 0;
    while (x < n) {
        if (!modulos[std::size_t(x)]) {
            ++x;
            continue;
        }
        const int inicio = x;
        while (x < n && modulos[std::size_t(x)]) {
            ++x;
        }
        p.drawRect(QRectF(area.left() + inicio * modulo, area.top(), (x - inicio) * modulo, area.height()));
    }
    p.restore();
}
