// What a screen says when the table of screens left one of the hooks it calls unbound (a screen
// of another folder, a printout): the user is told that the function is missing, nothing fails.
#pragma once

#include <QString>

// "<funcao> não está disponível." in a warning box; `titulo` is the box's caption.
void AvisarGanchoAusente(const QString &funcao, const QString &titulo = QString());
