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

namespace {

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
        const double d = v.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest) : QStringLiteral("NULL");
    }
    case QMetaType::QString:
        return v.toString().isNull() ? QStringLiteral("NULL") : FieldValues::SqlLiteral(v.toString());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QStringLiteral("NULL") : QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isNull() ? QStringLiteral("NULL") : FieldValues::SqlLiteral(d.toString(Qt::ISODate));
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? FieldValues::SqlLiteral(t.toString(Qt::ISODateWithMs)) : QStringLiteral("NULL");
    }
    case QMetaType::QDateTime: {
        // The clock time as written, as the driver's own binding sends it.
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? FieldValues::SqlLiteral(dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
                                                      dt.time().toString(Qt::ISODateWithMs))
                            : QStringLiteral("NULL");
    }
    case QMetaType::QUuid:
        return v.toUuid().isNull() ? QStringLiteral("NULL") : FieldValues::SqlLiteral(v.toString());
    default:
        return FieldValues::SqlLiteral(v.toString());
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

// Binary values up to this size go into the text; larger ones as themselves.
constexpr qsizetype UComandosPreparados_BinarioNoTexto = 256 * 1024;

// A statement prepared in the program: the values go into its text at each run, which the
// server reads as one plain query. A statement prepared on the server costs a round trip to reset
// it before every run besides the run itself, and a sale runs a dozen of them; the text costs the
// server a parse instead, far cheaper than the exchange.
class UComandosPreparados_Resultado : public QSqlResult
{
public:
    explicit UComandosPreparados_Resultado(const QSqlDatabase &db) : QSqlResult(db.driver()), m_consulta(db) {}

protected:
    bool prepare(const QString &sql) override
    {
        m_sql = sql;
        return true;
    }
    bool exec() override
    {
        // A large binary value (a picture, a stored file) goes as itself on a statement prepared
        // on the server: in the text it would take twice its size, near the server's packet limit.
        const QVariantList valores = boundValues();
        for (const QVariant &v : valores) {
            if (v.typeId() == QMetaType::QByteArray && v.toByteArray().size() > UComandosPreparados_BinarioNoTexto) {
                return executarNoServidor(valores);
            }
        }
        QString erro;
        const QString texto = UComandosPreparados_Texto(m_sql, boundValues(), erro);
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
    QVariant data(int i) override { return m_consulta.value(i); }
    bool isNull(int i) override { return m_consulta.isNull(i); }
    bool fetch(int i) override
    {
        if (i == m_consulta.at()) {
            return true;
        }
        return posicionar(m_consulta.seek(i));
    }
    bool fetchNext() override { return posicionar(m_consulta.next()); }
    bool fetchPrevious() override { return posicionar(m_consulta.previous()); }
    bool fetchFirst() override { return posicionar(m_consulta.at() == 0 || m_consulta.first()); }
    bool fetchLast() override { return posicionar(m_consulta.last()); }
    int size() override { return m_consulta.size(); }
    int numRowsAffected() override { return m_consulta.numRowsAffected(); }
    QSqlRecord record() const override { return m_consulta.record(); }
    QVariant lastInsertId() const override { return m_consulta.lastInsertId(); }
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
    bool executarNoServidor(const QVariantList &valores)
    {
        bool ok = m_consulta.prepare(m_sql);
        for (qsizetype i = 0; ok && i < valores.size(); ++i) {
            m_consulta.bindValue(int(i), valores.at(i));
        }
        return concluir(ok && m_consulta.exec());
    }
    bool executar(const QString &texto) { return concluir(m_consulta.exec(texto)); }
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

std::shared_ptr<QSqlQuery> NovaConsultaNoPrograma(const QSqlDatabase &db)
{
    return std::make_shared<QSqlQuery>(new UComandosPreparados_Resultado(db));
}

QSqlQuery &ComandoPreparado(TConexao &conexao, const QString &sql)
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
        return *atual;
    }
    auto nova = NovaConsultaNoPrograma(db);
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
    std::shared_ptr<QSqlQuery> &lugar = mapa[sql];
    lugar = std::move(nova);
    return *lugar;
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
