#include "core/UReservaChaves.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCustomField.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The reserves alive on this thread, innermost first.
TReservaChaves *&UReservaChaves_Atual()
{
    static thread_local TReservaChaves *atual = nullptr;
    return atual;
}

// The database a connection works on, as the catalogue's cache knows it.
QString UReservaChaves_Banco(const TConexao &conexao)
{
    const QSqlDatabase db = conexao.Db();
    return db.hostName() + QLatin1Char(':') + QString::number(db.port()) + QLatin1Char('/') + conexao.Socket +
           QLatin1Char('/') + (conexao.Database.isEmpty() ? db.databaseName() : conexao.Database);
}

QMutex &UReservaChaves_Guarda()
{
    static QMutex guarda;
    return guarda;
}

QHash<QString, QSet<QString>> &UReservaChaves_Funcoes()
{
    static QHash<QString, QSet<QString>> funcoes;
    return funcoes;
}

// The tables that have a key function of their own in the connection's database, read from the
// catalogue at the first need and kept; an unreadable catalogue counts as none (getId then).
QSet<QString> UReservaChaves_TabelasComFuncao(TConexao &conexao)
{
    const QString banco = UReservaChaves_Banco(conexao);
    {
        QMutexLocker trava(&UReservaChaves_Guarda());
        const auto it = UReservaChaves_Funcoes().constFind(banco);
        if (it != UReservaChaves_Funcoes().constEnd()) {
            return *it;
        }
    }
    QSet<QString> tabelas;
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                               "DATABASE() AND ROUTINE_TYPE = 'FUNCTION' AND ROUTINE_NAME LIKE 'getId\\_%'"))) {
        return tabelas;
    }
    const QString prefixo = FuncaoChave(QString());
    while (q.next()) {
        const QString nome = q.value(0).toString();
        if (nome.startsWith(prefixo)) {
            tabelas.insert(nome.mid(prefixo.size()));
        }
    }
    QMutexLocker trava(&UReservaChaves_Guarda());
    UReservaChaves_Funcoes().insert(banco, tabelas);
    return tabelas;
}

QList<TReservaChaves::TPedido> UReservaChaves_UmaDeCada(const QStringList &tabelas)
{
    QList<TReservaChaves::TPedido> pedidos;
    for (const QString &t : tabelas) {
        pedidos << TReservaChaves::TPedido{t, 1};
    }
    return pedidos;
}

} // namespace

QString FuncaoChave(const QString &tabela)
{
    return QStringLiteral("getId_") + tabela;
}

QString DeServidorChaves()
{
    return QStringLiteral(" FROM (SELECT MAX(IF(chave = 'IDSERV', valor, NULL)) AS servidor, MAX(IF(chave = "
                          "'QTDESERV', valor, NULL)) AS servidores FROM configuracoes WHERE grupo = 'MYSQL' AND chave "
                          "IN ('IDSERV', 'QTDESERV')) AS s");
}

QString ExpressaoChave(TConexao &conexao, const QString &tabela, int quantos)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!nome.match(tabela).hasMatch()) {
        throw Exception(QStringLiteral("TReservaChaves: \"%1\" não é o nome de uma tabela.").arg(tabela));
    }
    if (UReservaChaves_TabelasComFuncao(conexao).contains(tabela)) {
        return QStringLiteral("`%1`(%2, NULL, NULL)").arg(FuncaoChave(tabela)).arg(std::max(quantos, 1));
    }
    if (quantos <= 1) {
        return QStringLiteral("getId(%1)").arg(FieldValues::SqlLiteral(tabela));
    }
    return QStringLiteral("CAST(SUBSTRING_INDEX(getIdLote(%1), ',', -1) AS SIGNED)")
        .arg(FieldValues::SqlLiteral(tabela + QLatin1Char(':') + QString::number(quantos)));
}

void EsquecerFuncoesChave(const TConexao &conexao)
{
    QMutexLocker trava(&UReservaChaves_Guarda());
    UReservaChaves_Funcoes().remove(UReservaChaves_Banco(conexao));
}

TReservaChaves::TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos)
    : TReservaChaves(conexao, pedidos, false)
{
}

TReservaChaves::TReservaChaves(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg)
    : m_conexao(&conexao), m_anterior(nullptr)
{
    reservar(conexao, pedidos, marcarTiposPg);
    m_anterior = UReservaChaves_Atual();
    UReservaChaves_Atual() = this;
}

TReservaChaves::TReservaChaves(TConexao &conexao, const QStringList &tabelas)
    : TReservaChaves(conexao, UReservaChaves_UmaDeCada(tabelas))
{
}

void TReservaChaves::reservar(TConexao &conexao, const QList<TPedido> &pedidos, bool marcarTiposPg)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList partes;
    QStringList nomes;
    QList<int> quantos;
    for (const TPedido &p : pedidos) {
        if (p.Tabela.isEmpty() || p.Quantos < 1 || nomes.contains(p.Tabela)) {
            continue;
        }
        if (!nome.match(p.Tabela).hasMatch()) {
            throw Exception(QStringLiteral("TReservaChaves: \"%1\" não é o nome de uma tabela.").arg(p.Tabela));
        }
        partes << p.Tabela + QLatin1Char(':') + QString::number(p.Quantos);
        nomes << p.Tabela;
        quantos << p.Quantos;
    }
    if (nomes.isEmpty()) {
        return;
    }
    // Every column of every row, each quoted (NULL apart from 'NULL'): the row count and the sum of
    // each row's hash, so no length limit of the server's GROUP_CONCAT (1024 bytes on MySQL) can
    // hide a change in a later row.
    static const QString marca = QStringLiteral(
        ", (SELECT CONCAT(COUNT(*), ':', COALESCE(SUM(CAST(CONV(LEFT(SHA2(CONCAT_WS(',', QUOTE(idTipoPg), "
        "QUOTE(codTipoPg), QUOTE(descricao), QUOTE(idPessoa), QUOTE(parcelado), QUOTE(taxa), QUOTE(tPag)), 256), "
        "15), 16, 10) AS UNSIGNED)), 0)) FROM tipo_pg)");
    // The step (the number of servers) and each table's first key, in one exchange: each table's
    // own key function, which opens its sequence and table alone, with the server's settings read
    // once. A database of the key functions of before (no table has one of its own) is asked by
    // getIdLote.
    QString sql;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const QSet<QString> comFuncao = UReservaChaves_TabelasComFuncao(conexao);
        bool algumaPropria = false;
        for (const QString &t : std::as_const(nomes)) {
            algumaPropria = algumaPropria || comFuncao.contains(t);
        }
        if (algumaPropria) {
            // The server's settings read once for all the tables.
            QStringList colunas{QStringLiteral("getIdPasso(s.servidores)")};
            for (qsizetype i = 0; i < nomes.size(); ++i) {
                colunas << (comFuncao.contains(nomes.at(i)) ? QStringLiteral("`%1`(%2, s.servidor, s.servidores)")
                                                                  .arg(FuncaoChave(nomes.at(i)))
                                                                  .arg(quantos.at(i))
                                                            : ExpressaoChave(conexao, nomes.at(i), quantos.at(i)));
            }
            sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "));
        } else {
            sql = QStringLiteral("SELECT getIdLote(%1)").arg(FieldValues::SqlLiteral(partes.join(QLatin1Char(','))));
        }
        QSqlQuery q(conexao.Db());
        q.setForwardOnly(true);
        const QString servidor = algumaPropria ? DeServidorChaves() : QString();
        if (!q.exec(sql + (marcarTiposPg ? marca : QString()) + servidor) || !q.next()) {
            // A function the catalogue named and the database no longer has (made again under its
            // name): the catalogue is read again, once.
            if (tentativa == 0 && q.lastError().nativeErrorCode() == QLatin1String("1305")) {
                EsquecerFuncoesChave(conexao);
                continue;
            }
            throw Exception(SQLErrorText(q.lastError()));
        }
        QStringList r;
        int colunaMarca = 1;
        if (algumaPropria) {
            for (qsizetype i = 0; i <= nomes.size(); ++i) {
                r << q.value(int(i)).toString();
            }
            colunaMarca = int(nomes.size()) + 1;
        } else {
            // "passo,chave,...": each table's first key, the others following it by the step.
            r = q.value(0).toString().split(QLatin1Char(','));
        }
        if (marcarTiposPg) {
            m_marcaTiposPg = q.value(colunaMarca).toByteArray();
        }
        bool ok = r.size() == nomes.size() + 1;
        const qint64 passo = ok ? r.first().toLongLong(&ok) : 0;
        if (!ok || passo < 1) {
            throw Exception(QStringLiteral("TReservaChaves: \rA função de chaves não devolveu as chaves pedidas."));
        }
        for (qsizetype i = 0; i < nomes.size(); ++i) {
            const qint64 primeira = r.at(i + 1).toLongLong(&ok);
            if (!ok || primeira <= 0) {
                continue;
            }
            QList<qint64> &chaves = m_chaves[nomes.at(i)];
            for (int k = 0; k < quantos.at(i); ++k) {
                chaves << primeira + k * passo;
            }
        }
        return;
    }
}

TReservaChaves::~TReservaChaves()
{
    // Unlinked wherever it stands, should reserves end out of order.
    for (TReservaChaves **r = &UReservaChaves_Atual(); *r; r = &(*r)->m_anterior) {
        if (*r == this) {
            *r = m_anterior;
            break;
        }
    }
}

qint64 TReservaChaves::Tomar(const TConexao &conexao, const QString &tabela)
{
    const QList<qint64> chave = TomarBloco(conexao, tabela, 1);
    return chave.isEmpty() ? 0 : chave.first();
}

QList<qint64> TReservaChaves::Chaves(TConexao &conexao, const QString &tabela, qsizetype quantos)
{
    if (quantos < 1) {
        return {};
    }
    QList<qint64> chaves = TomarBloco(conexao, tabela, quantos);
    if (chaves.isEmpty()) {
        TReservaChaves agora(conexao, {TPedido{tabela, int(quantos)}});
        chaves = TomarBloco(conexao, tabela, quantos);
    }
    if (chaves.size() != quantos) {
        throw Exception(
            QStringLiteral("TReservaChaves: \rA função de chaves não devolveu um código para %1.").arg(tabela));
    }
    return chaves;
}

qint64 TReservaChaves::Chave(TConexao &conexao, const QString &tabela)
{
    return Chaves(conexao, tabela, 1).constFirst();
}

QByteArray TReservaChaves::MarcaTiposPg(const TConexao &conexao)
{
    for (TReservaChaves *r = UReservaChaves_Atual(); r; r = r->m_anterior) {
        if (r->m_conexao == &conexao && !r->m_marcaTiposPg.isEmpty()) {
            return r->m_marcaTiposPg;
        }
    }
    return {};
}

QList<qint64> TReservaChaves::TomarBloco(const TConexao &conexao, const QString &tabela, qsizetype quantos)
{
    if (quantos < 1) {
        return {};
    }
    for (TReservaChaves *r = UReservaChaves_Atual(); r; r = r->m_anterior) {
        if (r->m_conexao != &conexao) {
            continue;
        }
        const auto i = r->m_chaves.find(tabela);
        if (i != r->m_chaves.end() && i->size() >= quantos) {
            QList<qint64> chaves = i->mid(0, quantos);
            i->remove(0, quantos);
            return chaves;
        }
    }
    return {};
}
