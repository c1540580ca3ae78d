// Which characters an edit of the sale-order screens accepts: every printable key is passed to
// a rule (the edit's text and the character) and dropped when the rule refuses it; Backspace,
// navigation and control keys always pass.
#pragma once

#include <QChar>
#include <QString>
#include <functional>

class QLineEdit;

using TRegraTecla = std::function<bool(const QString &texto, QChar c)>;

// Installs the rule on the edit (the filter lives as long as the edit).
void FiltrarTeclas(QLineEdit *edit, TRegraTecla regra);
// The money and percentage boxes: digits and the comma.
bool TeclaDeValor(const QString &texto, QChar c);
// Whole numbers: digits only.
bool TeclaDeDigito(const QString &texto, QChar c);
