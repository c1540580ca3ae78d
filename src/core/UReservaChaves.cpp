#include "core/UReservaChaves.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCustomField.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdlib>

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

QHash<QString, QHash<QString, QString>> &UReservaChaves_Funcoes()
{
    static QHash<QString, QHash<QString, QString>> funcoes;
    return funcoes;
}

// The tables that have a key function of their own in the connection's database, each with its
// key column (empty when the catalogue names none), read from the catalogue at the first need and
// kept; an unreadable catalogue counts as none (getId then).
QHash<QString, QString> UReservaChaves_TabelasComFuncao(TConexao &conexao)
{
    const QString banco = UReservaChaves_Banco(conexao);
    {
        QMutexLocker trava(&UReservaChaves_Guarda());
        const auto it = UReservaChaves_Funcoes().constFind(banco);
        if (it != UReservaChaves_Funcoes().constEnd()) {
            return *it;
        }
    }
    QHash<QString, QString> tabelas;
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
            tabelas.insert(nome.mid(prefixo.size()), QString());
        }
    }
    if (q.exec(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                              "DATABASE() AND EXTRA LIKE '%auto_increment%'"))) {
        while (q.next()) {
            const auto t = tabelas.find(q.value(0).toString());
            if (t != tabelas.end()) {
                *t = q.value(1).toString();
            }
        }
    }
    QMutexLocker trava(&UReservaChaves_Guarda());
    UReservaChaves_Funcoes().insert(banco, tabelas);
    return tabelas;
}

// A setting of the key functions, raw as the settings table holds it, as a whole number: NULL is
// `seNulo`; anything but a plain number of up to nine digits is left to the functions (false).
bool UReservaChaves_Numero(const QVariant &valor, int seNulo, int &numero)
{
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]{1,9}$"));
    if (valor.isNull()) {
        numero = seNulo;
        return true;
    }
    const QString texto = valor.toString();
    if (!inteiro.match(texto).hasMatch()) {
        return false;
    }
    numero = texto.toInt();
    return true;
}

// A refusal for an object the kept catalogue named and the database no longer has (a function,
// a sequence or table, a column): the catalogue is read again.
bool UReservaChaves_DoCatalogo(const QSqlError &erro)
{
    const QString codigo = erro.nativeErrorCode();
    return codigo == QLatin1String("1305") || codigo == QLatin1String("1146") || codigo == QLatin1String("1054");
}

// The call of a table's own key function for `quantos` keys with the settings of `DeServidorChaves`.
QString UReservaChaves_Funcao(const QString &tabela, int quantos)
{
    return QStringLiteral("`%1`(%2, s.servidor, s.servidores)").arg(FuncaoChave(tabela)).arg(quantos);
}

// The most values of a sequence one reserve takes for a table in its first exchange; more are the
// key function's to take.
constexpr int UReservaChaves_MaxValores = 1000;

// The number of servers the last reserve found: it only sizes what the next one asks for, which
// checks it against the settings it reads.
std::atomic<int> &UReservaChaves_ServidoresVistos()
{
    static std::atomic<int> servidores{1};
    return servidores;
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

QString SequenciaChave(const QString &tabela)
{
    return tabela + QStringLiteral("_seq");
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
        const QHash<QString, QString> comFuncao = UReservaChaves_TabelasComFuncao(conexao);
        bool algumaPropria = false;
        bool todasProprias = true;
        for (const QString &t : std::as_const(nomes)) {
            algumaPropria = algumaPropria || comFuncao.contains(t);
            todasProprias = todasProprias && !comFuncao.value(t).isEmpty();
        }
        if (todasProprias) {
            QString erro;
            if (reservarPelasSequencias(conexao, nomes, quantos, comFuncao, marcarTiposPg ? marca : QString(), erro)) {
                return;
            }
            // A sequence, table or column the catalogue named and the database no longer has.
            if (!erro.isEmpty()) {
                if (tentativa == 0) {
                    EsquecerFuncoesChave(conexao);
                    continue;
                }
                throw Exception(erro);
            }
        }
        if (algumaPropria) {
            // The server's settings read once for all the tables.
            QStringList colunas{QStringLiteral("getIdPasso(s.servidores)")};
            for (qsizetype i = 0; i < nomes.size(); ++i) {
                colunas << (comFuncao.contains(nomes.at(i)) ? UReservaChaves_Funcao(nomes.at(i), quantos.at(i))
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
            if (tentativa == 0 && UReservaChaves_DoCatalogo(q.lastError())) {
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

// The keys straight from the tables' sequences, in the one exchange that reads the server's
// settings (and the payment types' stamp): for each table as many values as hold its keys on as
// many servers as the last reserve found (the key functions' residue rule: key mod QTDESERV =
// IDSERV mod QTDESERV, with the settings this exchange reads) and the table's highest key; a table
// that needs more values than one exchange lists asks its key function in the same exchange. A
// table whose values do not give its keys above its rows (a row written with a key of its own, or
// more servers than foreseen) takes them from its key function in a second exchange, which moves
// the sequence past its rows; values not used are holes, as the keys of rows rolled back. Settings
// that are not plain numbers are the functions' to read (false, nothing reserved). False with
// `erro` when the server refused the statement for an object the catalogue named.
bool TReservaChaves::reservarPelasSequencias(TConexao &conexao, const QStringList &nomes, const QList<int> &quantos,
                                             const QHash<QString, QString> &colunas, const QString &marca,
                                             QString &erro)
{
    const int previstos = UReservaChaves_ServidoresVistos().load();
    QStringList campos{QStringLiteral("s.servidor"), QStringLiteral("s.servidores")};
    QList<bool> pelaFuncao;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const qint64 valores = qint64(quantos.at(i)) * previstos;
        const QString sequencia = QuoteIdentifier(SequenciaChave(nomes.at(i)));
        pelaFuncao << (valores > UReservaChaves_MaxValores);
        if (pelaFuncao.last()) {
            campos << UReservaChaves_Funcao(nomes.at(i), quantos.at(i)) << QStringLiteral("NULL");
            continue;
        }
        // Several values as their count and bounds: unbroken (no other caller's among them) they
        // are every number between the bounds. The LIMIT keeps the values a table of their own, each
        // taken once: merged into the outer query, each bound would take values of its own.
        campos << (valores == 1 ? QStringLiteral("NEXTVAL(%1)").arg(sequencia)
                                : QStringLiteral("(SELECT CONCAT(COUNT(*), ',', MIN(v), ',', MAX(v)) FROM (SELECT "
                                                 "NEXTVAL(%1) AS v FROM seq_1_to_%2 LIMIT %2) AS valores)")
                                      .arg(sequencia)
                                      .arg(valores));
        campos << QStringLiteral("(SELECT MAX(%1) FROM %2)")
                      .arg(QuoteIdentifier(colunas.value(nomes.at(i))), QuoteIdentifier(nomes.at(i)));
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")) + marca + DeServidorChaves()) ||
        !q.next()) {
        if (UReservaChaves_DoCatalogo(q.lastError())) {
            erro = SQLErrorText(q.lastError());
            return false;
        }
        throw Exception(SQLErrorText(q.lastError()));
    }
    int idServ = 1;
    int qtdeServ = 1;
    if (!UReservaChaves_Numero(q.value(0), 1, idServ) || !UReservaChaves_Numero(q.value(1), 1, qtdeServ)) {
        return false;
    }
    qtdeServ = qtdeServ == 0 ? 1 : std::abs(qtdeServ);
    UReservaChaves_ServidoresVistos().store(qtdeServ);
    QHash<QString, QList<qint64>> chaves;
    QList<qsizetype> faltam;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        QList<qint64> &deste = chaves[nomes.at(i)];
        bool ok = false;
        if (pelaFuncao.at(i)) {
            const qint64 primeira = q.value(int(2 + 2 * i)).toLongLong(&ok);
            for (int n = 0; ok && primeira > 0 && n < quantos.at(i); ++n) {
                deste << primeira + qint64(n) * qtdeServ;
            }
            continue;
        }
        QList<qint64> valores;
        const QStringList partes = q.value(int(2 + 2 * i)).toString().split(QLatin1Char(','));
        const qint64 valoresPedidos = qint64(quantos.at(i)) * previstos;
        if (valoresPedidos == 1 && partes.size() == 1) {
            valores << partes.first().toLongLong(&ok);
        } else if (partes.size() == 3) {
            bool okMenor = false;
            bool okMaior = false;
            const qint64 contados = partes.at(0).toLongLong(&ok);
            const qint64 menor = partes.at(1).toLongLong(&okMenor);
            const qint64 maior = partes.at(2).toLongLong(&okMaior);
            ok = ok && okMenor && okMaior && contados == valoresPedidos && maior - menor == contados - 1;
            for (qint64 v = menor; ok && v <= maior; ++v) {
                valores << v;
            }
        }
        for (const qint64 v : std::as_const(valores)) {
            if (((qint64(idServ) - v) % qtdeServ + qtdeServ) % qtdeServ == 0 && deste.size() < quantos.at(i)) {
                deste << v;
            }
        }
        const QVariant maior = q.value(int(3 + 2 * i));
        ok = ok && deste.size() == quantos.at(i) && deste.first() > 0 &&
             (maior.isNull() || deste.first() > maior.toLongLong());
        if (!ok) {
            deste.clear();
            faltam << i;
        }
    }
    if (!faltam.isEmpty()) {
        QStringList funcoes;
        for (const qsizetype i : std::as_const(faltam)) {
            funcoes << UReservaChaves_Funcao(nomes.at(i), quantos.at(i));
        }
        QSqlQuery f(conexao.Db());
        f.setForwardOnly(true);
        if (!f.exec(QStringLiteral("SELECT ") + funcoes.join(QStringLiteral(", ")) + DeServidorChaves()) || !f.next()) {
            if (UReservaChaves_DoCatalogo(f.lastError())) {
                erro = SQLErrorText(f.lastError());
                return false;
            }
            throw Exception(SQLErrorText(f.lastError()));
        }
        for (qsizetype k = 0; k < faltam.size(); ++k) {
            bool ok = false;
            const qint64 primeira = f.value(int(k)).toLongLong(&ok);
            if (!ok || primeira <= 0) {
                continue;
            }
            QList<qint64> &deste = chaves[nomes.at(faltam.at(k))];
            for (int n = 0; n < quantos.at(faltam.at(k)); ++n) {
                deste << primeira + qint64(n) * qtdeServ;
            }
        }
    }
    if (!marca.isEmpty()) {
        m_marcaTiposPg = q.value(int(2 + 2 * nomes.size())).toByteArray();
    }
    for (auto c = chaves.cbegin(); c != chaves.cend(); ++c) {
        if (!c.value().isEmpty()) {
            m_chaves[c.key()] << c.value();
        }
    }
    return true;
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
