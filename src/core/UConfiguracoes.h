// The settings table `configuracoes` that every workstation of a company shares: one text
// value per upper-case group and key. Password settings are stored encrypted and GetConfig
// returns them in plain text.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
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

// Rows of the settings table by group and key in capitals: the stored text, or none when the row
// is missing or NULL.
using TConfigValores = QHash<QString, std::optional<QString>>;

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

protected:
    // Rows already read (a kept batch's), answered while the object lives: no exchange.
    enum TJaLidas { JaLidas };
    TConfigLote(TJaLidas, TConexao &conexao, TConfigValores valores);

private:
    friend struct TConfigLoteAcesso;
    TConexao *m_conexao;
    TConfigValores m_valores;
    TConfigLote *m_anterior;
};

// Rows kept between units of work on one connection, for speed (the close of a counter sale reads
// the same settings on every sale). Nothing is answered from them outside a use: a use (`TUso`)
// starts by comparing the stamp of the rows (their count and a digest of each row) with the stamp
// they were read under, and reads them again, in the same exchange, when it differs. A setting
// saved on any workstation is so the setting of the next use.
class TConfigGuardada
{
public:
    explicit TConfigGuardada(const QList<std::pair<QString, QString>> &chaves);

    // While it lives, GetConfig on the connection answers the kept rows, as a TConfigLote does
    // (batches inside it with DoLoteDeFora take them without an exchange). A use inside another
    // use of the same rows and connection on this thread costs no exchange. Raises
    // "Erro GetConfig.\r" + the failure's message; the kept rows are then dropped.
    class TUso : public TConfigLote
    {
    public:
        TUso(TConfigGuardada &guardada, TConexao &conexao);
        // `marca`: the stamp the caller read by SqlMarca in an exchange of its own, just before;
        // an empty one is read here.
        TUso(TConfigGuardada &guardada, TConexao &conexao, const QByteArray &marca);
        ~TUso();

    private:
        TConfigGuardada *m_guardada;
    };

    // The stamp as a scalar subquery, for a caller's exchange that goes to the server anyway.
    const QString &SqlMarca() const { return m_sqlMarca; }
    // Exchanges that read the stamp or the rows, since this object was made.
    int Leituras() const { return m_leituras; }

private:
    // The stamp alone, or (`linhas`) the stamp and the rows in one statement.
    QByteArray ler(TConexao &conexao, bool linhas);
    // The rows a use answers: the kept ones while their stamp holds, read again otherwise.
    TConfigValores valoresDoUso(TConexao &conexao, const QByteArray &marcaLida);

    QList<std::pair<QString, QString>> m_chaves;
    // The rows' names in the order of the statement's row numbers.
    QStringList m_nomes;
    QString m_sqlMarca;
    QString m_sqlLinhas;
    const TConexao *m_conexao = nullptr;
    QByteArray m_marca;
    TConfigValores m_valores;
    int m_usos = 0;
    int m_leituras = 0;
};
