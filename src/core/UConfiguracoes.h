// The settings table `configuracoes` that every workstation of a company shares: one text
// value per upper-case group and key. Password settings are stored encrypted and GetConfig
// returns them in plain text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class TConexao;

// The stored text, or `padrao` when there is no row or the value is NULL. Raises
// "Erro GetConfig.\r" + the failure's message.
QVariant GetConfig(const QString &grupo, const QString &chave, const QVariant &padrao, TConexao &conexao);
// Creates or updates the row; commits the connection when `commit` is set. Booleans are
// stored as "True"/"False", numbers with the workstation's decimal separator. Raises
// "Erro SetConfig.\r" + the failure's message.
void SetConfig(const QString &grupo, const QString &chave, const QVariant &valor, bool commit, TConexao &conexao);

// The text SetConfig stores for a value.
QString ConfigValueText(const QVariant &valor);
// True for the settings kept in protected form (NFe/SenhaCertificado, Email/SenhaEmail,
// Regarga/SenhaPrimaria).
bool IsSecretConfig(const QString &grupo, const QString &chave);

// The 32-byte key of the protected settings. By default it is read from the environment
// variable KELMORA_CONFIG_KEY (base64) or from the file "configuracoes.key" in the program
// folder, which is created at random (mode 0600) on first use. Every workstation of a company
// must use the same key: the installer copies that file to each workstation. Setting a key
// here (tests, or an installation that keeps it elsewhere) overrides both; an empty one
// restores the default lookup.
void SetConfigProtectionKey(const QByteArray &key);
