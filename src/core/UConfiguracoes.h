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
// Creates or updates the row (an empty text removes it: it reads as the default); commits the
// connection when `commit` is set. Booleans are
// stored as "True"/"False", numbers with the workstation's decimal separator. Raises
// "Erro SetConfig.\r" + the failure's message.
void SetConfig(const QString &grupo, const QString &chave, const QVariant &valor, bool commit, TConexao &conexao);

// The text SetConfig stores for a value.
QString ConfigValueText(const QVariant &valor);
// True for the settings kept in protected form: the password entries of the settings
// catalogue (NFe/SenhaCertificado, Email/SenhaEmail, Regarga/SenhaPrimaria, CEP/Senha,
// SAT/Sat_ChaveAcessoValidador).
bool IsSecretConfig(const QString &grupo, const QString &chave);
