// A size in which a product is sold (TTamanhoDto); the prices of its add-ons may differ by size.
#pragma once

#include <QString>
#include <QtGlobal>

class TTamanhoDto
{
public:
    qint32 ID = -1; // -1: no size
    QString Nome;
    qint32 QtdeFatias = 0;  // number of slices
    qint32 QtdeSabores = 0; // number of flavours
};
