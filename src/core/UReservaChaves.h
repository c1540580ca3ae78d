// Keys taken ahead on a connection for the rows one job is about to insert into a few tables (a
// counter sale: the sale, its items, its movement and the movement's items, its receivable and
// its cash-book row): one call of the key function takes them all, and while the reserve lives
// the first keys asked of such a table on that connection are the ones taken. A key left over
// when the reserve ends is dropped, a hole like the key of a row rolled back: it is never handed
// to anyone.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TConexao;

// The key function of one table of the schema: `getId_vendas(quantos, servidor, servidores)` gives
// the first of `quantos` keys of `vendas`, the others following it by the number of servers
// (`getIdPasso(servidores)`); the last two are the raw settings MYSQL/IDSERV and MYSQL/QTDESERV
// when the caller read them, NULL to have them read.
// The key function `getId` with a table's name gives the same keys, but a statement that calls
// it opens every table it knows: the program calls each table's own.
QString FuncaoChave(const QString &tabela);
// The sequence of a table's keys: `vendas_seq` for `vendas`.
QString SequenciaChave(const QString &tabela);
// The FROM clause of a statement that calls key functions with the server's settings read once:
// a row `s` of `s.servidor` (MYSQL/IDSERV) and `s.servidores` (MYSQL/QTDESERV), raw.
QString DeServidorChaves();
// The SQL that takes the first of `quantos` keys of `tabela` on `conexao`'s database: the table's
// key function where the database has one (every table of the schema; the catalogue is read once
// per database), else the key function `getId` with the table's name (a table outside the schema,
// asked for one key).
QString ExpressaoChave(TConexao &conexao, const QString &tabela, int quantos = 1);
// Forgets what the catalogue said of `conexao`'s database (a database made again under its name).
void EsquecerFuncoesChave(const TConexao &conexao);

class TReservaChaves
{
public:
    struct TPedido
    {
        QString Tabela;
        int Quantos = 1;
    };

    // Takes `Quantos` keys of each table by the key function (a table asked twice, or for no
    // key, is asked once or not at all). Raises Exception with the server's message when it
    // refuses them, or for a name that is no table's (nothing is reserved then).
    TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos);
    // The same, and in the same exchange the payment types' stamp (a digest of every row of
    // tipo_pg as the transaction sees it): a store that reads the types while the reserve lives
    // answers them from the rows kept under that stamp, and reads them only when it changed.
    TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg);
    // One key of each table.
    TReservaChaves(TConexao &conexao, const QStringList &tabelas);
    ~TReservaChaves();
    TReservaChaves(const TReservaChaves &) = delete;
    TReservaChaves &operator=(const TReservaChaves &) = delete;

    // The next key reserved for `tabela` on `conexao` by a reserve alive on this thread, taken
    // out of it; 0 when none is left.
    static qint64 Tomar(const TConexao &conexao, const QString &tabela);
    // The next `quantos` keys reserved for `tabela`, in order, taken out of the reserve; empty
    // (and nothing taken) when fewer are left.
    static QList<qint64> TomarBloco(const TConexao &conexao, const QString &tabela, qsizetype quantos);
    // `quantos` keys of `tabela`: those a reserve alive holds, else taken now in one exchange (the
    // table's key function). Raises Exception when the server gives none.
    static QList<qint64> Chaves(TConexao &conexao, const QString &tabela, qsizetype quantos);
    // One key of `tabela`, as Chaves.
    static qint64 Chave(TConexao &conexao, const QString &tabela);
    // The payment types' stamp the innermost reserve alive on this thread for `conexao` read;
    // empty when none read one.
    static QByteArray MarcaTiposPg(const TConexao &conexao);

private:
    void reservar(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg);
    bool reservarPelasSequencias(TConexao &conexao, const QStringList &nomes, const QList<int> &quantos,
                                 const QHash<QString, QString> &colunas, const QString &marca, QString &erro);

    const TConexao *m_conexao;
    QHash<QString, QList<qint64>> m_chaves;
    QByteArray m_marcaTiposPg;
    TReservaChaves *m_anterior;
};
