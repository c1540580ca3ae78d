// One index of the schema model: a name, its kind and its columns in index order.
#pragma once

#include <QString>
#include <QStringList>

enum TIndexKind { ikIndex, ikUnique };

struct TIndice
{
    QString Nome{};
    TIndexKind IndexKind = ikIndex;
    QStringList Campos{};
    // The table the driver puts the index on; left empty in a definition, it becomes the name
    // of the table that holds the index when the table is added to the model.
    QString Tabela{};

    void AddCampo(const QString &campo) { Campos << campo; }
    // The column added last.
    QString Campo() const { return Campos.isEmpty() ? QString() : Campos.last(); }
};
