// Operators' passwords as they are stored: a salted, slow hash (PBKDF2-HMAC-SHA256 with a random
// salt per password and the work factor kept beside it), never the password itself. One check
// function serves the login, the password change and the authorisation prompt.
#pragma once

#include <QByteArray>
#include <QString>

namespace SenhaHash {
// The work factor of new hashes; stored hashes keep their own.
constexpr int IteracoesPadrao = 600000;
// Fewer is refused when reading a stored hash, so a tampered row cannot make the check cheap.
constexpr int IteracoesMinimas = 1000;
constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;
} // namespace SenhaHash

// "pbkdf2$<iterations>$<salt in Base64>$<hash in Base64>" of the password (its UTF-8 bytes).
// Raises Exception when the random source or the key derivation fails.
QString HashSenha(const QString &senha, int iteracoes = SenhaHash::IteracoesPadrao);
// True when `senha` gives `armazenada`; a malformed, empty or foreign stored text gives false.
// The hashes are compared in constant time.
bool VerificaSenha(const QString &senha, const QString &armazenada);
// True when the stored text is one of our hashes (any work factor).
bool SenhaEhHash(const QString &armazenada);

// Random bytes from the system's secure source; raises Exception when it fails.
QByteArray BytesAleatorios(int quantidade);
// A one-time code to be mailed: 8 random characters from an alphabet without look-alikes
// (about 40 bits), easy to type from a mail.
QString NovoCodigoSeguro();
// SHA-256 of a one-time code in Base64, so the code itself is never stored.
QString HashCodigo(const QString &codigo);
// Constant-time equality of two texts of hashes.
bool ComparaConstante(const QByteArray &a, const QByteArray &b);
