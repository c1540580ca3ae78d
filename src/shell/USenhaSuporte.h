// The password that opens the system settings ("Configurações"): the shop's own, set by its first
// administrator and kept in the settings table as a salted slow hash like the operators'
// passwords; while none is set, the day's support code stands in (the default).
#pragma once

#include <QString>

class TConexao;

namespace SenhaSuporte {
// Where the shop's password is kept (group and key of the settings table).
inline const QString Grupo = QStringLiteral("Sistema");
inline const QString Chave = QStringLiteral("SenhaSuporte");
} // namespace SenhaSuporte

// True when the shop has set a password of its own. A settings table that cannot be read
// (no connection yet) counts as none.
bool SenhaSuporteDefinida(TConexao &conexao);
// True when `senha` opens the settings: the shop's password when one is set, else the day's
// support code. An empty entry never does.
bool SenhaSuporteConfere(TConexao &conexao, const QString &senha);
// Stores the hash of `senha` on the connection, inside the caller's unit of work (not committed
// here). Raises Exception when the password is empty or the row cannot be written.
void GravarSenhaSuporte(TConexao &conexao, const QString &senha);
