// The password that opens the system settings ("Configurações"): the shop's own, set by its first
// administrator and kept in the settings table as a salted slow hash like the operators'
// passwords; while none is set, the day's support code stands in (the default).
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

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

// The wrong entries of the settings password on this workstation. The first TentativasLivres
// are free; after them each further entry waits longer than the one before (EsperaInicial
// seconds, doubled each time, up to EsperaMaxima), so the day's code (a million values) cannot
// be guessed by trying. Kept in the installation file: restarting the program does not reset it.
class TTentativasSenhaSuporte
{
public:
    static constexpr int TentativasLivres = 3;
    static constexpr int EsperaInicial = 30;
    static constexpr int EsperaMaxima = 3600;
    // The clock (tests set one of their own); the system's when empty.
    static std::function<QDateTime()> Relogio;

    // Seconds to wait before the next entry may be tried; 0 when it may now.
    int SegundosDeEspera() const;
    int Erros() const;
    // One more wrong entry; the seconds the next one must wait.
    int RegistrarErro();
    // The right password: the count starts again.
    void RegistrarAcerto();
};
