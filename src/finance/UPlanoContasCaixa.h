// The code rules of the chart of cash accounts: the characters a code is typed with, its level,
// and where an account stands in the hierarchy. The hierarchy goes by whole segments between
// the points, so that 1.10.001 is under 1.10 and 1 but not under 1.1, and 10 is not under 1;
// every total of the chart and of the statements asks here (or through the SQL condition).
#pragma once

#include <QChar>
#include <QString>

// A character a code may hold: a digit or ".".
bool CaractereCodigoConta(QChar c);
// The code as it would be left by typing `texto` key by key: only the accepted characters.
QString FiltrarCodigoConta(const QString &texto);
// The number of "." in the code: 0 for a top-level group.
int NivelConta(const QString &codigo);
// Whether the account `codigo` is `grupo` itself or lies below it: equal codes, or `codigo`
// beginning with `grupo` followed by ".". Blanks around either are ignored; an empty group holds
// nothing.
bool ContaPertence(const QString &codigo, const QString &grupo);
// The same test as an SQL condition on `coluna` against the bound parameter `parametro`
// (":grupo"): "(coluna = :grupo OR coluna LIKE CONCAT(:grupo, '.%'))". Codes hold only digits and
// ".", so the pattern has no other wildcard. A driver that cannot bind one name twice takes
// SQLContaPertence2 with two names bound to the same group.
QString SQLContaPertence(const QString &coluna, const QString &parametro);
QString SQLContaPertence2(const QString &coluna, const QString &parametro1, const QString &parametro2);
