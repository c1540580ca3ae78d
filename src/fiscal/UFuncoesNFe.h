// Small helpers of the NF-e code: a string list that takes no empty lines.
#pragma once

#include <QString>
#include <QStringList>

class TStringListNFe : public QStringList
{
public:
    // Appends `s` and returns its index; an empty string is not added (-1).
    qsizetype Add(const QString &s);
};
