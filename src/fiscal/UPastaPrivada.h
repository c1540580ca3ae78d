// The private work folder of the user for fiscal files not yet signed: only its owner may read it.
#pragma once

#include <QString>

// `base` (or TEMP, or the system's temporary folder when empty) joined with `nome` and the user's
// id, created with mode 0700 and checked to be a real folder of this user; raises otherwise.
QString PastaPrivadaDoUsuario(const QString &base, const QString &nome);
