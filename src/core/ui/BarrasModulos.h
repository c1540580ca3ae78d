// The bars of a 1-D barcode drawn on a painter: the modules of one row (true for a dark one)
// spread over an area, each run of dark modules one filled rectangle.
#pragma once

#include <QRectF>
#include <vector>

class QPainter;

void DesenharModulos(QPainter &p, const std::vector<bool> &modulos, const QRectF &area);
