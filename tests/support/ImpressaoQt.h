// Readable GoogleTest failures for Qt texts, text lists and amounts: one definition for every test
// file (the files of a folder share one program).
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}
inline void PrintTo(const Currency &c, std::ostream *os)
{
    *os << c.toPlain().toStdString();
}
