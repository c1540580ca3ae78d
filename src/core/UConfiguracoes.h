// The settings table `configuracoes` that every workstation of a company shares: one text
// value per upper-case group and key. Password settings are stored encrypted and GetConfig
// returns them in plain text.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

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
// SAT/Sat_ChaveAcessoValidador, NFCe/CSC, AvisoArquivos/SenhaEmail).
bool IsSecretConfig(const QString &grupo, const QString &chave);

// Several rows read in one statement and kept while the object lives: GetConfig on the same
// connection answers those rows from it, and SetConfig of one of them drops it, so it is read
// again. For one short unit of work that reads the same few settings (an item entered at the
// counter): a setting changed on another workstation takes effect from the next one. Objects
// nest on one thread; the innermost one that holds the row answers. Raises "Erro GetConfig.\r" +
// the failure's message.
class TConfigLote
{
public:
    // Whether a row that a batch around this one holds is read again (afresh) or answered from
    // there (no exchange at all when every row is held around it).
    enum TAninhado { LerDeNovo, DoLoteDeFora };
    TConfigLote(TConexao &conexao, const QList<std::pair<QString, QString>> &chaves, TAninhado aninhado = LerDeNovo);
    ~TConfigLote();
    TConfigLote(const TConfigLote &) = delete;
    TConfigLote &operator=(const TConfigLote &) = delete;

private:
    friend struct TConfigLoteAcesso;
    TConexao *m_conexao;
    // By group and key in capitals: the stored text, or none when the row is missing or NULL.
    QHash<QString, std::optional<QString>> m_valores;
    TConfigLote *m_anterior;
};
