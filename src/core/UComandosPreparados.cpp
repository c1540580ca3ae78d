#include "core/UComandosPreparados.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include "core/uCustomField.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <mysql.h>

namespace {

// The text of a value the statement carries as quoted text (text, dates and times, keys, any
// other type by its text); none when the driver would send NULL.
std::optional<QString> UComandosPreparados_TextoDoValor(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull() ? std::nullopt : std::optional<QString>(v.toString());
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isNull() ? std::nullopt : std::optional<QString>(d.toString(Qt::ISODate));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? std::optional<QString>(t.toString(Qt::ISODateWithMs)) : std::nullopt;
    }
    case QMetaType::QDateTime: {
        // The clock time as written, as the driver's own binding sends it.
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? std::optional<QString>(dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
                                                     dt.time().toString(Qt::ISODateWithMs))
                            : std::nullopt;
    }
    case QMetaType::QUuid:
        return v.toUuid().isNull() ? std::nullopt : std::optional<QString>(v.toString());
    default:
        return v.toString();
    }
}

// A finite double as the text writes it, its shortest exact form; none for NaN or infinity (NULL).
std::optional<QString> UComandosPreparados_Numero(double d)
{
    return std::isfinite(d) ? std::optional<QString>(QString::number(d, 'g', QLocale::FloatingPointShortest))
                            : std::nullopt;
}

// A value as the server reads it in a statement's text: NULL where the driver would send NULL,
// numbers as numbers, the rest as quoted text (the session never runs with NO_BACKSLASH_ESCAPES).
QString UComandosPreparados_Literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("NULL");
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        return UComandosPreparados_Numero(v.toDouble()).value_or(QStringLiteral("NULL"));
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QStringLiteral("NULL") : QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
    }
    default: {
        const std::optional<QString> texto = UComandosPreparados_TextoDoValor(v);
        return texto ? FieldValues::SqlLiteral(*texto) : QStringLiteral("NULL");
    }
    }
}

// The statement with each "?" marker outside quotes and comments replaced by the literal of its
// value, in order; empty when markers and values do not pair up.
QString UComandosPreparados_Texto(const QString &sql, const QVariantList &valores, QString &erro)
{
    QString r;
    r.reserve(sql.size() + valores.size() * 8);
    qsizetype k = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted text or name, copied whole (a doubled quote or an escaped one stays inside).
            r += c;
            for (++i; i < n; ++i) {
                r += sql[i];
                if (sql[i] == QLatin1Char('\\') && c != QLatin1Char('`') && i + 1 < n) {
                    r += sql[++i];
                } else if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        r += sql[++i];
                    } else {
                        break;
                    }
                }
            }
        } else if (c == QLatin1Char('#') ||
                   (c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-') && sql[i + 2].isSpace())) {
            for (; i < n && sql[i] != QLatin1Char('\n'); ++i) {
                r += sql[i];
            }
            if (i < n) {
                r += sql[i];
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype ate = fim < 0 ? n : fim + 2;
            r += QStringView(sql).mid(i, ate - i);
            i = ate - 1;
        } else if (c == QLatin1Char('?')) {
            if (k >= valores.size()) {
                erro = QStringLiteral("O comando tem mais marcadores do que valores.");
                return QString();
            }
            r += UComandosPreparados_Literal(valores[k++]);
        } else {
            r += c;
        }
    }
    if (k != valores.size()) {
        erro = QStringLiteral("O comando tem menos marcadores do que valores.");
        return QString();
    }
    return r;
}

// The values of one run of a statement prepared on the server, each as the kind of literal the
// text would carry (so the server reads them alike): NULL, an integer, a decimal number (a double
// in exponent form as a double), a binary string, or text in the connection's character set.
class UComandosPreparados_Parametros
{
public:
    explicit UComandosPreparados_Parametros(const QVariantList &valores)
        : m_binds(size_t(valores.size())), m_inteiros(size_t(valores.size())), m_reais(size_t(valores.size())),
          m_textos(size_t(valores.size())), m_tamanhos(size_t(valores.size()))
    {
        for (size_t i = 0; i < size_t(valores.size()); ++i) {
            ligar(i, valores[qsizetype(i)]);
        }
    }
    MYSQL_BIND *Binds() { return m_binds.empty() ? nullptr : m_binds.data(); }

private:
    void ligar(size_t i, const QVariant &v)
    {
        MYSQL_BIND &b = m_binds[i];
        if (!v.isValid() || v.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            inteiro(i, v.toBool() ? 1 : 0, false);
            return;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
            inteiro(i, v.toLongLong(), false);
            return;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            inteiro(i, qint64(v.toULongLong()), true);
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            const std::optional<QString> texto = UComandosPreparados_Numero(d);
            if (!texto) {
                b.buffer_type = MYSQL_TYPE_NULL;
                return;
            }
            if (texto->contains(QLatin1Char('e'))) {
                m_reais[i] = d;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &m_reais[i];
                return;
            }
            texto_(i, texto->toLatin1(), MYSQL_TYPE_NEWDECIMAL);
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            if (bytes.isNull()) {
                b.buffer_type = MYSQL_TYPE_NULL;
                return;
            }
            texto_(i, bytes, MYSQL_TYPE_BLOB);
            return;
        }
        default: {
            const std::optional<QString> texto = UComandosPreparados_TextoDoValor(v);
            if (!texto) {
                b.buffer_type = MYSQL_TYPE_NULL;
                return;
            }
            texto_(i, texto->toUtf8(), MYSQL_TYPE_STRING);
            return;
        }
        }
    }
    void inteiro(size_t i, qint64 n, bool semSinal)
    {
        m_inteiros[i] = n;
        MYSQL_BIND &b = m_binds[i];
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &m_inteiros[i];
        b.is_unsigned = semSinal;
    }
    void texto_(size_t i, const QByteArray &bytes, enum_field_types tipo)
    {
        m_textos[i] = bytes;
        m_tamanhos[i] = static_cast<unsigned long>(m_textos[i].size());
        MYSQL_BIND &b = m_binds[i];
        b.buffer_type = tipo;
        b.buffer = const_cast<char *>(m_textos[i].constData());
        b.buffer_length = m_tamanhos[i];
        b.length = &m_tamanhos[i];
    }

    std::vector<MYSQL_BIND> m_binds;
    std::vector<long long> m_inteiros;
    std::vector<double> m_reais;
    std::vector<QByteArray> m_textos;
    std::vector<unsigned long> m_tamanhos;
};

// Binary values up to this size go into the text; larger ones as themselves.
constexpr qsizetype UComandosPreparados_BinarioNoTexto = 256 * 1024;

// A statement prepared in the program: the values go into its text at each run, which the
// server reads as one plain query. A statement prepared on the server through the driver costs a
// round trip to reset it before every run besides the run itself, and a sale runs a dozen of
// them; the text costs the server a parse instead, far cheaper than the exchange. A statement
// kept on its connection (`mantido`) that returns no rows (an insert, an update) is prepared once
// on the server through the client library and then runs there with its values alone, with no
// reset and no parse per run; the values go as the literals of the text would.
class UComandosPreparados_Resultado : public QSqlResult
{
public:
    UComandosPreparados_Resultado(const QSqlDatabase &db, bool mantido)
        : QSqlResult(db.driver()), m_consulta(db), m_mantido(mantido)
    {
    }
    ~UComandosPreparados_Resultado() override { fecharComando(); }
    UComandosPreparados_Resultado(const UComandosPreparados_Resultado &) = delete;
    UComandosPreparados_Resultado &operator=(const UComandosPreparados_Resultado &) = delete;

protected:
    bool prepare(const QString &sql) override
    {
        fecharComando();
        m_soTexto = false;
        m_sql = sql;
        return true;
    }
    bool exec() override
    {
        m_noComando = false;
        // A large binary value (a picture, a stored file) goes as itself on a statement prepared
        // on the server: in the text it would take twice its size, near the server's packet limit.
        const QVariantList valores = boundValues();
        for (const QVariant &v : valores) {
            if (v.typeId() == QMetaType::QByteArray && v.toByteArray().size() > UComandosPreparados_BinarioNoTexto) {
                return executarNoServidor(valores);
            }
        }
        if (m_mantido && !m_soTexto) {
            if (const std::optional<bool> r = executarComando(valores)) {
                return *r;
            }
        }
        QString erro;
        const QString texto = UComandosPreparados_Texto(m_sql, valores, erro);
        if (!erro.isEmpty()) {
            setLastError(QSqlError(erro, erro, QSqlError::StatementError));
            setActive(false);
            return false;
        }
        return executar(texto);
    }
    bool reset(const QString &sql) override { return executar(sql); }
    // A position bound again takes its new value alone: Qt's own binding also files a name for
    // the position each time, a text made and looked up per value, which a multi-row insert of
    // hundreds of values pays at every run. Only the values are read here.
    void bindValue(int pos, const QVariant &val, QSql::ParamType type) override
    {
        QList<QVariant> &valores = boundValues();
        if (type == QSql::In && pos >= 0 && pos < valores.size() && bindValueType(pos) == QSql::In) {
            valores[pos] = val;
            return;
        }
        QSqlResult::bindValue(pos, val, type);
    }
    using QSqlResult::bindValue;
    QVariant data(int i) override { return m_noComando ? QVariant() : m_consulta.value(i); }
    bool isNull(int i) override { return m_noComando || m_consulta.isNull(i); }
    bool fetch(int i) override
    {
        if (m_noComando) {
            return false;
        }
        if (i == m_consulta.at()) {
            return true;
        }
        return posicionar(m_consulta.seek(i));
    }
    bool fetchNext() override { return !m_noComando && posicionar(m_consulta.next()); }
    bool fetchPrevious() override { return !m_noComando && posicionar(m_consulta.previous()); }
    bool fetchFirst() override { return !m_noComando && posicionar(m_consulta.at() == 0 || m_consulta.first()); }
    bool fetchLast() override { return !m_noComando && posicionar(m_consulta.last()); }
    int size() override { return m_noComando ? -1 : m_consulta.size(); }
    int numRowsAffected() override { return m_noComando ? int(m_afetadas) : m_consulta.numRowsAffected(); }
    QSqlRecord record() const override { return m_noComando ? QSqlRecord() : m_consulta.record(); }
    QVariant lastInsertId() const override
    {
        if (m_noComando) {
            return m_ultimoId ? QVariant(m_ultimoId) : QVariant();
        }
        return m_consulta.lastInsertId();
    }
    void setForwardOnly(bool f) override
    {
        QSqlResult::setForwardOnly(f);
        m_consulta.setForwardOnly(f);
    }
    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy p) override
    {
        QSqlResult::setNumericalPrecisionPolicy(p);
        m_consulta.setNumericalPrecisionPolicy(p);
    }
    void detachFromResultSet() override { m_consulta.finish(); }

private:
    // The run on the statement of the server kept for this text; none when the text is no
    // statement of that kind (it returns rows, the server refuses it, its markers and values do
    // not pair up: the text then runs and reports what the server says of it).
    std::optional<bool> executarComando(const QVariantList &valores)
    {
        MYSQL *mysql = ClienteMariaDB(driver());
        if (!mysql) {
            return std::nullopt;
        }
        // A statement of a session that ended (a reconnect) is prepared again on the new one.
        if (m_comando && (m_comandoMysql != mysql || m_comando->mysql != mysql)) {
            fecharComando();
        }
        if (!m_comando) {
            MYSQL_STMT *stmt = mysql_stmt_init(mysql);
            if (!stmt) {
                return std::nullopt;
            }
            const QByteArray sql = m_sql.toUtf8();
            if (mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())) != 0 ||
                mysql_stmt_field_count(stmt) != 0 ||
                mysql_stmt_param_count(stmt) != static_cast<unsigned long>(valores.size())) {
                mysql_stmt_close(stmt);
                m_soTexto = true;
                return std::nullopt;
            }
            m_comando = stmt;
            m_comandoMysql = mysql;
        }
        UComandosPreparados_Parametros parametros(valores);
        if ((!valores.isEmpty() && mysql_stmt_bind_param(m_comando, parametros.Binds())) ||
            mysql_stmt_execute(m_comando) != 0) {
            setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                                   QString::fromUtf8(mysql_stmt_error(m_comando)), QSqlError::StatementError,
                                   QString::number(mysql_stmt_errno(m_comando))));
            // Prepared anew on the next run: a statement whose run failed is not trusted again.
            fecharComando();
            setSelect(false);
            setActive(false);
            return false;
        }
        m_afetadas = qint64(mysql_stmt_affected_rows(m_comando));
        m_ultimoId = quint64(mysql_stmt_insert_id(m_comando));
        m_noComando = true;
        setLastError(QSqlError());
        setSelect(false);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    void fecharComando()
    {
        if (m_comando) {
            // A statement of a closed session is only freed here (the library let go of it).
            mysql_stmt_close(m_comando);
            m_comando = nullptr;
            m_comandoMysql = nullptr;
        }
    }
    bool executarNoServidor(const QVariantList &valores)
    {
        bool ok = m_consulta.prepare(m_sql);
        for (qsizetype i = 0; ok && i < valores.size(); ++i) {
            m_consulta.bindValue(int(i), valores.at(i));
        }
        return concluir(ok && m_consulta.exec());
    }
    bool executar(const QString &texto)
    {
        m_noComando = false;
        return concluir(m_consulta.exec(texto));
    }
    // This result follows the inner query's run.
    bool concluir(bool ok)
    {
        setLastError(ok ? QSqlError() : m_consulta.lastError());
        setSelect(ok && m_consulta.isSelect());
        setActive(ok);
        setAt(QSql::BeforeFirstRow);
        return ok;
    }
    bool posicionar(bool ok)
    {
        if (ok) {
            setAt(m_consulta.at());
        }
        return ok;
    }

    QSqlQuery m_consulta;
    QString m_sql;
    const bool m_mantido;
    MYSQL_STMT *m_comando = nullptr;
    MYSQL *m_comandoMysql = nullptr;
    bool m_soTexto = false;   // no statement of the server for this text: it runs as text
    bool m_noComando = false; // the last run was on the statement of the server
    qint64 m_afetadas = -1;
    quint64 m_ultimoId = 0;
};

using UComandosPreparados_Mapa = QHash<QString, std::shared_ptr<QSqlQuery>>;

// Statements kept on one session at most; past it the older ones are closed.
constexpr qsizetype UComandosPreparados_Maximo = 200;

// By connection name; each connection's statements are used on the thread that uses it.
QHash<QString, UComandosPreparados_Mapa> &UComandosPreparados_Conexoes()
{
    static QHash<QString, UComandosPreparados_Mapa> conexoes;
    return conexoes;
}

QMutex &UComandosPreparados_Trava()
{
    static QMutex trava;
    return trava;
}

} // namespace

QString LiteralSql(const QVariant &valor)
{
    return UComandosPreparados_Literal(valor);
}

std::shared_ptr<QSqlQuery> NovaConsultaNoPrograma(const QSqlDatabase &db)
{
    return std::make_shared<QSqlQuery>(new UComandosPreparados_Resultado(db, false));
}

QSqlQuery &ComandoPreparado(TConexao &conexao, const QString &sql)
{
    return *ComandoPreparadoPartilhado(conexao, sql);
}

std::shared_ptr<QSqlQuery> ComandoPreparadoPartilhado(TConexao &conexao, const QString &sql)
{
    QSqlDatabase db = conexao.Db();
    std::shared_ptr<QSqlQuery> atual;
    {
        const QMutexLocker trava(&UComandosPreparados_Trava());
        atual = UComandosPreparados_Conexoes().value(conexao.ConnectionName()).value(sql);
    }
    if (atual && atual->driver() == db.driver()) {
        // As a fresh statement: no value of the last run is left behind.
        const int n = int(atual->boundValues().size());
        for (int i = 0; i < n; ++i) {
            atual->bindValue(i, QVariant());
        }
        return atual;
    }
    auto nova = std::make_shared<QSqlQuery>(new UComandosPreparados_Resultado(db, true));
    nova->setForwardOnly(true);
    nova->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.isOpen() || !nova->prepare(sql)) {
        throw Exception(QStringLiteral("SQL Error: A conexão não está aberta."));
    }
    UComandosPreparados_Mapa soltos;
    const QMutexLocker trava(&UComandosPreparados_Trava());
    UComandosPreparados_Mapa &mapa = UComandosPreparados_Conexoes()[conexao.ConnectionName()];
    if (mapa.size() >= UComandosPreparados_Maximo && !mapa.contains(sql)) {
        // Texts that vary with a list's length: the server's statements stay bounded.
        soltos.swap(mapa);
    }
    mapa[sql] = nova;
    return nova;
}

void EsquecerComandosPreparados(const TConexao &conexao)
{
    UComandosPreparados_Mapa soltos;
    {
        const QMutexLocker trava(&UComandosPreparados_Trava());
        soltos = UComandosPreparados_Conexoes().take(conexao.ConnectionName());
    }
    // Freed outside the lock, while the connection's driver still lives.
}
