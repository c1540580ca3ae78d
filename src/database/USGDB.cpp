#include "database/USGDB.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "database/UTabela.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <utility>

namespace {

const QString USGDB_Schema = QStringLiteral(":schema");
const QString USGDB_Lf = QStringLiteral("\n");

QString USGDB_TipoMySQL(const TCampo &c)
{
    switch (c.Tipo) {
    case tpInteger:
        return QStringLiteral("INT");
    case tpString:
        return QStringLiteral("VARCHAR(%1)").arg(c.Tamanho);
    case tpBigInt:
        return QStringLiteral("BIGINT");
    case tpFloat:
        return QStringLiteral("FLOAT");
    case tpDecimal:
        return QStringLiteral("DECIMAL(%1, %2)").arg(c.Tamanho).arg(int(c.Decimais));
    case tpBool:
        return QStringLiteral("BOOLEAN");
    case tpDate:
        return QStringLiteral("DATE");
    case tpTime:
        return QStringLiteral("TIME");
    case tpText:
        return QStringLiteral("TEXT");
    case tpMediumText:
        return QStringLiteral("MEDIUMTEXT");
    case tpSmallInt:
        return QStringLiteral("INT(4)");
    case tpTinyInt:
        return QStringLiteral("TINYINT");
    case tpDateTime:
        return QStringLiteral("DATETIME");
    case tpTimeStampUp:
        return QStringLiteral("TIMESTAMP");
    case tpLogBlob:
        return QStringLiteral("LONGBLOB");
    }
    return QString();
}

QString USGDB_Acao(TOption o)
{
    switch (o) {
    case NoAction:
        return QStringLiteral("No Action");
    case Cascade:
        return QStringLiteral("Cascade");
    case SetNull:
        return QStringLiteral("Set Null");
    case Restrict:
    case SetDefault: // InnoDB does not carry out SET DEFAULT
        return QStringLiteral("Restrict");
    }
    return QStringLiteral("Restrict");
}

QString USGDB_Literal(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString USGDB_ListaColunas(const QStringList &campos)
{
    QStringList quoted;
    for (const QString &c : campos) {
        quoted << QuoteIdentifier(c);
    }
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The table qualified by the placeholder of the database name.
QString USGDB_Qualificada(const QString &tabela)
{
    return QStringLiteral("`:schema`.") + QuoteIdentifier(tabela);
}

// The name the expression captures first, without backquotes; empty when it does not match.
QString USGDB_Nome(const QRegularExpression &re, const QString &sql)
{
    QString nome = re.match(sql).captured(1);
    nome.remove(QLatin1Char('`'));
    return nome;
}

// The table a statement works on, for the message of a lock it could not get; empty when the
// statement names none plainly (a DROP TRIGGER names the trigger only).
QString USGDB_TabelaDoComando(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*(?:ALTER\\s+TABLE|CREATE\\s+TABLE(?:\\s+IF\\s+NOT\\s+EXISTS)?|DROP\\s+TABLE(?:\\s+IF\\s+"
            "EXISTS)?|TRUNCATE(?:\\s+TABLE)?|UPDATE(?:\\s+IGNORE)?|(?:INSERT|REPLACE)(?:\\s+IGNORE)?\\s+INTO|"
            "DELETE\\s+FROM|CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:DEFINER\\s*=\\s*\\S+\\s+)?TRIGGER\\s+\\S+\\s+(?:BEFORE|"
            "AFTER)\\s+"
            "(?:INSERT|UPDATE|DELETE)\\s+ON)\\s+(?:(?:`[^`]*`|[\\w$:]+)\\s*\\.\\s*)?(`[^`]*`|[\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return USGDB_Nome(re, sql);
}

} // namespace

TMysql::TMysql(const QString &hostName, const QString &user, const QString &password, quint16 port,
               TSGDBEventos eventos)
    : m_eventos(std::move(eventos))
{
    try {
        m_proprio = std::make_unique<TConexao>();
        m_connector = m_proprio.get();
        m_connector->HostName = hostName;
        m_connector->Port = port;
        m_connector->User = user;
        m_connector->Password = password;
        m_connector->Database = QStringLiteral("information_schema");
        m_connector->Connect();
        iniciarSessao();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TMysql.Create:"), e.message());
    }
}

TMysql::TMysql(TConexao &conexao, TSGDBEventos eventos) : m_connector(&conexao), m_eventos(std::move(eventos))
{
    try {
        iniciarSessao();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TMysql.Create:"), e.message());
    }
}

void TMysql::iniciarSessao()
{
    // DDL commits on its own anyway; with auto-commit every data statement does too. A
    // session setting, not part of the migration, so it is not reported as a statement.
    // One exchange with the lock waits below.
    const int s = qMax(1, m_esperaBloqueio);
    QSqlQuery q(m_connector->Db());
    if (!q.exec(
            QStringLiteral("SET autocommit = 1, SESSION lock_wait_timeout = %1, SESSION innodb_lock_wait_timeout = %1")
                .arg(s))) {
        throw Exception(failureText(q.lastError()));
    }
    m_autoCommit = true;
    m_esperaBloqueio = s;
    m_esperaAplicada = s;
}

TMysql::~TMysql() = default;

QString TMysql::failureText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

void TMysql::SetEsperaBloqueio(int segundos)
{
    // Metadata locks (DDL waiting for a table that another transaction has read) and row locks
    // (a data fix waiting for a row another workstation is changing). Session settings: not
    // reported as statements of the migration.
    // The session keeps them: the same waits again need no exchange.
    const int s = qMax(1, segundos);
    if (s == m_esperaAplicada) {
        m_esperaBloqueio = s;
        return;
    }
    QSqlQuery q(m_connector->Db());
    if (!q.exec(QStringLiteral("SET SESSION lock_wait_timeout = %1, SESSION innodb_lock_wait_timeout = %1").arg(s))) {
        Exception::raiseWithPrefix(QStringLiteral("TMysql.SetEsperaBloqueio:"), failureText(q.lastError()));
    }
    m_esperaBloqueio = s;
    m_esperaAplicada = s;
}

QString TMysql::mensagemBloqueio(const QString &tabela, const QString &contexto) const
{
    const QString depois = QStringLiteral(" e não foi liberada em %1 segundos; a estrutura do banco de dados não foi "
                                          "atualizada. Feche o sistema nas outras estações e tente novamente.")
                               .arg(m_esperaBloqueio);
    if (tabela.isEmpty()) {
        const QString onde = contexto.isEmpty() ? QString() : QStringLiteral(" (") + contexto + QLatin1Char(')');
        return QStringLiteral("Uma tabela do banco de dados%1 está em uso por outra conexão").arg(onde) + depois;
    }
    return QStringLiteral("A tabela %1 está em uso por outra conexão").arg(tabela) + depois;
}

QString TMysql::tabelaDoComando(const QString &sql) const
{
    const QString tabela = USGDB_TabelaDoComando(sql);
    if (!tabela.isEmpty()) {
        return tabela;
    }
    // A trigger's table, from the catalogue, which answers while the table itself is held.
    static const QRegularExpression drop(
        QStringLiteral(
            "^\\s*DROP\\s+TRIGGER\\s+(?:IF\\s+EXISTS\\s+)?(?:(?:`[^`]*`|[\\w$:]+)\\s*\\.\\s*)?(`[^`]*`|[\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trigger = USGDB_Nome(drop, sql);
    if (trigger.isEmpty()) {
        return QString();
    }
    QSqlQuery q(m_connector->Db());
    // A trigger lives in its table's database: the server then reads that database alone.
    q.prepare(QStringLiteral("SELECT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                             "WHERE EVENT_OBJECT_SCHEMA = :schema AND TRIGGER_NAME = :trigger"));
    q.bindValue(QStringLiteral(":schema"), m_schema);
    q.bindValue(QStringLiteral(":trigger"), trigger);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool TMysql::run(const QString &sql, TTipoComando tipo, Falha *falha, const QString &tabela, const QString &contexto)
{
    if (m_eventos.Comando) {
        m_eventos.Comando(tipo, sql);
    }
    // Whatever the statement wrote, the checks read the server again.
    m_respostas.clear();
    QSqlQuery q(m_connector->Db());
    if (q.exec(sql)) {
        catalogoMudou(sql);
        return true;
    }
    // A statement that failed half-way may still have changed something.
    catalogoMudou(sql);
    if (falha) {
        falha->nativeCode = q.lastError().nativeErrorCode();
        // ER_LOCK_WAIT_TIMEOUT, for a metadata lock as for a row lock.
        falha->message = falha->nativeCode == QLatin1String("1205")
                             ? mensagemBloqueio(tabela.isEmpty() ? tabelaDoComando(sql) : tabela, contexto)
                             : failureText(q.lastError());
    }
    return false;
}

bool TMysql::runNoBanco(const QString &sql, Falha *falha, const QString &contexto)
{
    // Triggers and routines are written without a database name (the server keeps the text, a
    // dump carries it), so they are created with the target as the current database; the
    // catalogue reads of this connection go on in information_schema.
    static const QRegularExpression objeto(
        QStringLiteral("^\\s*CREATE\\s+(OR\\s+REPLACE\\s+)?(DEFINER\\s*=\\s*\\S+\\s+)?(TRIGGER|FUNCTION|PROCEDURE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!objeto.match(sql).hasMatch()) {
        return run(sql, tcExecucao, falha, QString(), contexto);
    }
    QSqlQuery use(m_connector->Db());
    if (!use.exec(QStringLiteral("USE ") + QuoteIdentifier(m_schema))) {
        if (falha) {
            falha->nativeCode = use.lastError().nativeErrorCode();
            falha->message = failureText(use.lastError());
        }
        return false;
    }
    const bool ok = run(sql, tcExecucao, falha, QString(), contexto);
    if (!use.exec(QStringLiteral("USE `information_schema`"))) {
        if (falha) {
            falha->nativeCode = use.lastError().nativeErrorCode();
            falha->message = failureText(use.lastError());
        }
        return false;
    }
    return ok;
}

void TMysql::runOrThrow(const QString &sql, const QString &tabela)
{
    Falha f;
    if (!run(sql, tcExecucao, &f, tabela)) {
        throw Exception(f.message);
    }
}

QString TMysql::comSchema(const QString &text) const
{
    QString t = text;
    return t.replace(USGDB_Schema, m_schema, Qt::CaseInsensitive);
}

void TMysql::status(const QString &text) const
{
    if (m_eventos.Status) {
        m_eventos.Status(text);
    }
}

QString TMysql::par(const QString &a, const QString &b)
{
    // One buffer, lowered as it is filled: it runs for every column of the catalogue, whose
    // names are ASCII; a name with any other letter goes through Qt's lowering as well.
    QString r(a.size() + 1 + b.size(), Qt::Uninitialized);
    QChar *d = r.data();
    bool ascii = true;
    const auto copiar = [&d, &ascii](const QString &s) {
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z') {
                *d++ = QChar(char16_t(u + (u'a' - u'A')));
            } else {
                ascii = ascii && u < 0x80;
                *d++ = c;
            }
        }
    };
    copiar(a);
    *d++ = QLatin1Char('\n');
    copiar(b);
    return ascii ? r : std::move(r).toLower();
}

QSqlQuery TMysql::consultarCatalogo(const QString &sql, bool altaPrecisao)
{
    // The name as a literal (NomeBancoValido let it in) in one exchange: a prepared statement
    // takes three and a close for a statement that runs once.
    QString texto = sql;
    texto.replace(USGDB_Schema, USGDB_Literal(m_schema));
    if (m_eventos.Comando) {
        m_eventos.Comando(tcConsulta, texto);
    }
    QSqlQuery q(m_connector->Db());
    q.setForwardOnly(true);
    if (altaPrecisao) {
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (!q.exec(texto)) {
        throw Exception(failureText(q.lastError()));
    }
    return q;
}

void TMysql::lerCatalogo(const QString &sql, QSet<QString> &pares, QSet<QString> *tabelas)
{
    pares.clear();
    if (tabelas) {
        tabelas->clear();
    }
    if (m_schema.isEmpty()) {
        return; // before CriarDB the catalogue shows nothing
    }
    QSqlQuery q = consultarCatalogo(sql);
    const QSqlRecord rec = q.record();
    const int iTabela = rec.indexOf(QStringLiteral("TABLE_NAME"));
    const int iOutro = iTabela == 0 ? 1 : 0;
    while (q.next()) {
        const QString tabela = q.value(iTabela).toString();
        pares.insert(par(tabela, q.value(iOutro).toString()));
        if (tabelas) {
            tabelas->insert(tabela.toLower());
        }
    }
}

namespace {

// The column attributes the catalogue read keeps, in the order of its statement.
const QStringList &USGDB_Atributos()
{
    static const QStringList nomes = {QStringLiteral("COLUMN_KEY"),
                                      QStringLiteral("EXTRA"),
                                      QStringLiteral("IS_NULLABLE"),
                                      QStringLiteral("DATA_TYPE"),
                                      QStringLiteral("COLUMN_TYPE"),
                                      QStringLiteral("COLUMN_DEFAULT"),
                                      QStringLiteral("CHARACTER_MAXIMUM_LENGTH"),
                                      QStringLiteral("NUMERIC_PRECISION"),
                                      QStringLiteral("NUMERIC_SCALE")};
    return nomes;
}

} // namespace

void TMysql::lerColunas()
{
    m_atributos.clear();
    m_valores.clear();
    m_tabelasLidas.clear();
    m_colunasLidas = false;
    if (m_schema.isEmpty()) {
        return; // before CriarDB the catalogue shows nothing
    }
    // The attributes the tables' checks ask about; a check of another one goes to the server.
    const QString sql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, ") +
                        USGDB_Atributos().join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM information_schema.`COLUMNS` WHERE TABLE_SCHEMA = :schema");
    // Decimals as the server prints them, as a check of its own would read them.
    QSqlQuery q = consultarCatalogo(sql, true);
    const int n = int(USGDB_Atributos().size());
    // One list of every value, each column at its offset: no list per column to build and free.
    const qsizetype linhas = q.size() > 0 ? q.size() : 0;
    m_atributos.reserve(linhas);
    m_valores.reserve(linhas * n);
    QString tabelaAnterior;
    while (q.next()) {
        const qsizetype inicio = m_valores.size();
        for (int i = 0; i < n; ++i) {
            m_valores << q.value(2 + i).toString();
        }
        const QString tabela = q.value(0).toString();
        const QString chave = par(tabela, q.value(1).toString());
        // The server lists a table's columns together: its name is kept once per run of them.
        if (tabela != tabelaAnterior) {
            m_tabelasLidas.insert(chave.left(tabela.size()));
            tabelaAnterior = tabela;
        }
        m_atributos.insert(chave, inicio);
    }
    m_colunasLidas = true;
}

void TMysql::lerTriggers()
{
    m_triggersLidas.clear();
    m_triggersLidos = false;
    if (m_schema.isEmpty()) {
        return;
    }
    // The same rows as by TRIGGER_SCHEMA, but the server opens this database's tables alone.
    const QString sql = QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.`TRIGGERS` "
                                       "WHERE EVENT_OBJECT_SCHEMA = :schema");
    QSqlQuery q = consultarCatalogo(sql);
    while (q.next()) {
        m_triggersLidas[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
    }
    m_triggersLidos = true;
}

void TMysql::lerVersoes()
{
    m_versoes.clear();
    m_versoesLidas = false;
    if (m_schema.isEmpty()) {
        return;
    }
    const QString sql = QStringLiteral("SELECT chave, valor FROM ") + QuoteIdentifier(m_schema) +
                        QStringLiteral(".`configuracoes` WHERE grupo = 'MYSQL'");
    if (m_eventos.Comando) {
        m_eventos.Comando(tcConsulta, sql);
    }
    QSqlQuery q(m_connector->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        throw Exception(failureText(q.lastError()));
    }
    while (q.next()) {
        m_versoes.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    }
    m_versoesLidas = true;
}

void TMysql::catalogoMudou(const QString &sql)
{
    // A procedure called may change it too (the key sequences are made by one).
    static const QRegularExpression ddl(QStringLiteral("^\\s*(ALTER|CREATE|DROP|RENAME|CALL)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leitura(QStringLiteral("^\\s*(SELECT|SET)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sql).hasMatch()) {
        m_colunasLidas = false;
        m_triggersLidos = false;
        m_indicesLidos = false;
        m_versoesLidas = false;
    } else if (!leitura.match(sql).hasMatch() && sql.contains(QLatin1String("configuracoes"), Qt::CaseInsensitive)) {
        m_versoesLidas = false;
    }
}

bool TMysql::respostaDoCatalogo(const QString &sql, const QString &campo, QString &valor)
{
    // The checks the table definitions write: one attribute (or the count) of one column, perhaps
    // with the attribute among some values; the count of one table, perhaps without one column;
    // the count of one trigger (of one table); all of this database.
    static const QRegularExpression coluna(
        QStringLiteral("^\\s*SELECT\\s+(?:(COUNT\\(\\*\\))|(\\w+))(?:\\s+AS\\s+(\\w+))?\\s+FROM\\s+"
                       "information_schema\\.COLUMNS\\s+WHERE\\s+TABLE_SCHEMA\\s*=\\s*'([^']*)'\\s+AND\\s+"
                       "TABLE_NAME\\s*=\\s*'([^']*)'\\s+AND\\s+COLUMN_NAME\\s*=\\s*'([^']*)'"
                       "(?:\\s+AND\\s+(\\w+)\\s+IN\\s*\\(((?:\\s*'[^']*'\\s*,)*\\s*'[^']*'\\s*)\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tabela(
        QStringLiteral("^\\s*SELECT\\s+COUNT\\(\\*\\)\\s+AS\\s+(\\w+)\\s+FROM\\s+information_schema\\.TABLES\\s+"
                       "WHERE\\s+TABLE_SCHEMA\\s*=\\s*'([^']*)'\\s+AND\\s+TABLE_NAME\\s*=\\s*'([^']*)'"
                       "(?:\\s+AND\\s+NOT\\s+EXISTS\\s*\\(\\s*SELECT\\s+1\\s+FROM\\s+information_schema\\.COLUMNS\\s+"
                       "WHERE\\s+TABLE_SCHEMA\\s*=\\s*'([^']*)'\\s+AND\\s+TABLE_NAME\\s*=\\s*'([^']*)'\\s+AND\\s+"
                       "COLUMN_NAME\\s*=\\s*'([^']*)'\\s*\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trigger(
        QStringLiteral(
            "^\\s*SELECT\\s+COALESCE\\(COUNT\\(\\*\\),\\s*0\\)\\s+AS\\s+(\\w+)\\s+FROM\\s+"
            "information_schema\\.TRIGGERS\\s+WHERE\\s+TRIGGER_SCHEMA\\s*=\\s*'([^']*)'"
            "(?:\\s+AND\\s+EVENT_OBJECT_TABLE\\s*=\\s*'([^']*)')?\\s+AND\\s+TRIGGER_NAME\\s*=\\s*'([^']*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression literal(QStringLiteral("'([^']*)'"));
    const auto desteBanco = [this](const QString &schema) {
        return !m_schema.isEmpty() && schema.compare(m_schema, Qt::CaseInsensitive) == 0;
    };
    const auto mesmoCampo = [&campo](const QString &nome) { return campo.compare(nome, Qt::CaseInsensitive) == 0; };
    const auto temTabela = [this](const QString &nome) {
        // Every table and view has at least one column.
        const QString prefixo = nome.toLower() + QLatin1Char('\n');
        for (auto it = m_atributos.cbegin(); it != m_atributos.cend(); ++it) {
            if (it.key().startsWith(prefixo)) {
                return true;
            }
        }
        return false;
    };
    QRegularExpressionMatch m = coluna.match(sql);
    if (m.hasMatch()) {
        const bool contagem = !m.captured(1).isEmpty();
        const QString atributo = m.captured(2).toUpper();
        const QString nome = m.captured(3).isEmpty() ? m.captured(2) : m.captured(3);
        if (!desteBanco(m.captured(4)) || nome.isEmpty() || !mesmoCampo(nome)) {
            return false;
        }
        if (!m_colunasLidas) {
            lerColunas();
        }
        auto it = m_atributos.constFind(par(m.captured(5), m.captured(6)));
        if (it != m_atributos.cend() && !m.captured(7).isEmpty()) {
            const qsizetype i = USGDB_Atributos().indexOf(m.captured(7).toUpper());
            if (i < 0) {
                return false;
            }
            const QString filtro = m_valores.at(*it + i);
            bool entre = false;
            for (auto l = literal.globalMatch(m.captured(8)); l.hasNext() && !entre;) {
                // The catalogue's texts compare without case.
                entre = l.next().captured(1).compare(filtro, Qt::CaseInsensitive) == 0;
            }
            if (!entre) {
                it = m_atributos.cend();
            }
        }
        if (contagem) {
            valor = it == m_atributos.cend() ? QStringLiteral("0") : QStringLiteral("1");
            return true;
        }
        if (it == m_atributos.cend()) {
            valor.clear(); // no row: the check reads nothing
            return true;
        }
        const qsizetype a = USGDB_Atributos().indexOf(atributo);
        if (a < 0) {
            return false;
        }
        valor = m_valores.at(*it + a);
        return true;
    }
    m = tabela.match(sql);
    if (m.hasMatch()) {
        const bool semColuna = !m.captured(6).isEmpty();
        if (!desteBanco(m.captured(2)) || !mesmoCampo(m.captured(1)) || (semColuna && !desteBanco(m.captured(4)))) {
            return false;
        }
        if (!m_colunasLidas) {
            lerColunas();
        }
        const bool existe =
            temTabela(m.captured(3)) && !(semColuna && m_atributos.contains(par(m.captured(5), m.captured(6))));
        valor = existe ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    // The version check of a data fix (SQLVerificarVersao): 0 when the record, read as the
    // server casts it to a number, is the version; 1 otherwise or when it is missing.
    static const QRegularExpression versao(
        QStringLiteral(
            "^\\s*SELECT\\s+COALESCE\\(\\(SELECT\\s+IF\\(CAST\\(valor\\s+AS\\s+SIGNED\\)\\s*=\\s*(-?\\d+),\\s*0,"
            "\\s*1\\)\\s+FROM\\s+`([^`]*)`\\.`configuracoes`\\s+WHERE\\s+grupo\\s*=\\s*'MYSQL'\\s+AND\\s+"
            "chave\\s*=\\s*'([^'\\\\]*)'\\),\\s*1\\)\\s+AS\\s+(\\w+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    m = versao.match(sql);
    if (m.hasMatch()) {
        if (!desteBanco(m.captured(2)) || !mesmoCampo(m.captured(4))) {
            return false;
        }
        if (!m_versoesLidas) {
            lerVersoes();
        }
        const auto it = m_versoes.constFind(m.captured(3).toUpper());
        if (it == m_versoes.cend()) {
            valor = QStringLiteral("1");
            return true;
        }
        // CAST(... AS SIGNED) of a text: its leading integer, 0 without one.
        static const QRegularExpression inteiro(QStringLiteral("^\\s*([+-]?\\d+)"));
        const QRegularExpressionMatch n = inteiro.match(*it);
        bool ok = false;
        const qlonglong numero = n.hasMatch() ? n.captured(1).toLongLong(&ok) : 0;
        if (n.hasMatch() && !ok) {
            return false; // out of range: the server's answer
        }
        valor = numero == m.captured(1).toLongLong() ? QStringLiteral("0") : QStringLiteral("1");
        return true;
    }
    m = trigger.match(sql);
    if (m.hasMatch()) {
        if (!desteBanco(m.captured(2)) || !mesmoCampo(m.captured(1))) {
            return false;
        }
        if (!m_triggersLidos) {
            lerTriggers();
        }
        const QSet<QString> tabelas = m_triggersLidas.value(m.captured(4).toLower());
        const QString daTabela = m.captured(3);
        const qsizetype n = daTabela.isEmpty() ? tabelas.size() : tabelas.contains(daTabela.toLower()) ? 1 : 0;
        valor = QString::number(n);
        return true;
    }
    return false;
}

void TMysql::RefreshTabelasCampos()
{
    if (!m_colunasLidas) {
        lerColunas();
    }
    // Copies that share the read's data: the checks below see the catalogue as it stood now.
    m_campos = m_atributos;
    m_tabelas = m_tabelasLidas;
}

void TMysql::RefreshFK()
{
    lerCatalogo(QStringList{QStringLiteral("SELECT"), QStringLiteral("  TABLE_NAME,"),
                            QStringLiteral("  CONSTRAINT_NAME"), QStringLiteral("FROM REFERENTIAL_CONSTRAINTS"),
                            QStringLiteral("WHERE"), QStringLiteral("  CONSTRAINT_SCHEMA= :schema"),
                            QStringLiteral("ORDER BY"), QStringLiteral("  TABLE_NAME,"),
                            QStringLiteral("  CONSTRAINT_NAME")}
                    .join(USGDB_Lf),
                m_chaves, nullptr);
}

void TMysql::RefreshIndices()
{
    // Read again only after a statement that may have changed it (a foreign key makes an index
    // of its name where none serves it).
    if (m_indicesLidos) {
        return;
    }
    lerCatalogo(QStringList{QStringLiteral("SELECT"), QStringLiteral("  DISTINCT INDEX_NAME,"),
                            QStringLiteral("  TABLE_NAME"), QStringLiteral("FROM STATISTICS"), QStringLiteral("WHERE"),
                            QStringLiteral("  TABLE_SCHEMA= :schema"), QStringLiteral("ORDER BY TABLE_NAME,"),
                            QStringLiteral("         INDEX_NAME")}
                    .join(USGDB_Lf),
                m_indices, nullptr);
    m_indicesLidos = !m_schema.isEmpty();
}

QString TMysql::GetSqlCampo(const TCampo &c)
{
    QString sql = QuoteIdentifier(c.Nome) + QLatin1Char(' ') + USGDB_TipoMySQL(c);
    if (c.SemSinal) {
        sql += QStringLiteral(" UNSIGNED");
    }
    if (c.Obrigatoriedade == NaoNulo) {
        sql += QStringLiteral(" NOT NULL");
    } else if (c.Obrigatoriedade == AutoInc) {
        sql += QStringLiteral(" NOT NULL AUTO_INCREMENT");
    }
    if (c.Tipo == tpTimeStampUp) {
        sql += QStringLiteral(" DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP");
    } else if (!c.ValorPadrao.isEmpty()) {
        sql += QStringLiteral(" DEFAULT ") + USGDB_Literal(c.ValorPadrao);
    }
    if (!c.Comentario.isEmpty()) {
        sql += QStringLiteral(" COMMENT ") + USGDB_Literal(c.Comentario);
    }
    return sql + QLatin1Char(',');
}

QString TMysql::GetSqlChavePrimaria(const TTabela &tabela)
{
    const QStringList keys = tabela.CamposChave();
    if (keys.isEmpty()) {
        return QString();
    }
    return QStringLiteral("PRIMARY KEY ") + USGDB_ListaColunas(keys);
}

void TMysql::CriarDB(const QString &nome)
{
    try {
        // The name reaches SQL inside backquotes and quotes of hand-written extras too.
        if (!NomeBancoValido(nome)) {
            throw Exception(QStringLiteral("Nome de banco de dados inválido: \"%1\".").arg(nome));
        }
        m_schema = nome.toLower();

        const QString sql = QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS qtde"),
                                        QStringLiteral("FROM SCHEMATA"), QStringLiteral("WHERE SCHEMA_NAME= ")}
                                .join(USGDB_Lf) +
                            USGDB_Literal(m_schema);
        if (m_eventos.Comando) {
            m_eventos.Comando(tcConsulta, sql);
        }
        QSqlQuery q(m_connector->Db());
        if (!q.exec(sql)) {
            throw Exception(failureText(q.lastError()));
        }
        const int count = q.next() ? q.value(0).toInt() : 0;
        if (count <= 0) {
            status(QStringLiteral("Criando Banco de dados: ") + nome);
            const QString create = QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(m_schema) +
                                   QStringLiteral(" DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
            runOrThrow(create);
        } else {
            CriaBackup();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TMysql.CriarDB"), e.message());
    }
}

QString TMysql::ArquivoBackup() const
{
    // The build number: what follows the third full stop of the file version.
    QString build = GetFileVersion();
    for (int i = 0; i < 3; ++i) {
        const int dot = build.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            break;
        }
        build = build.mid(dot + 1);
    }
    return ProgramFolder() + QStringLiteral("Backup/") + m_schema + QStringLiteral("_v") + build +
           QStringLiteral(".sql");
}

void TMysql::CriaBackup()
{
    try {
        const QString arquivo = ArquivoBackup();
        if (QFile::exists(arquivo) || !m_eventos.Backup) {
            return;
        }
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        const TPedidoBackup pedido{m_schema,          arquivo,           m_connector->HostName,
                                   m_connector->Port, m_connector->User, m_connector->Password,
                                   m_connector};
        // The migration goes on without a backup when the dump fails; a partial file is
        // removed so that it is not taken for this build's backup at the next start.
        if (!m_eventos.Backup(pedido)) {
            QFile::remove(arquivo);
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TMysql.CriaBackup:"), e.message());
    }
}

void TMysql::executarDDL(const QStringList &linhas, const QString &tabela, const QString &statusText,
                         const QString &arquivoLog, const QString &operacao)
{
    const QString texto = linhas.join(USGDB_Lf);
    try {
        status(statusText);
        const Registro r = iniciarRegistro(texto, true);
        Falha f;
        if (!run(comSchema(texto), tcExecucao, &f, tabela)) {
            desfazerRegistro(r, false);
            throw Exception(f.message);
        }
        concluirRegistro(r);
    } catch (const Exception &e) {
        if (m_emTransacao) {
            controle(QStringLiteral("ROLLBACK"));
        }
        SaveToLogFolder(arquivoLog, comSchema(texto).split(USGDB_Lf));
        Exception::raiseWithPrefix(operacao, e.message());
    }
}

QString TMysql::GetSqlChaveEstrangeira(const TChaveEstrangeira &chave)
{
    QStringList detalhe;
    QStringList mestre;
    for (const TPar &p : chave.Pares) {
        detalhe << p.CampoDetalhe;
        mestre << p.CampoMestre;
    }
    return QStringList{QStringLiteral("CONSTRAINT ") + QuoteIdentifier(chave.Nome),
                       QStringLiteral("    FOREIGN KEY ") + QuoteIdentifier(chave.Nome) + QLatin1Char(' ') +
                           USGDB_ListaColunas(detalhe),
                       QStringLiteral("    REFERENCES ") + QuoteIdentifier(chave.TabelaMestre) + QLatin1Char(' ') +
                           USGDB_ListaColunas(mestre),
                       QStringLiteral("    ON DELETE ") + USGDB_Acao(chave.OnDelete),
                       QStringLiteral("    ON UPDATE ") + USGDB_Acao(chave.OnUpdate)}
        .join(USGDB_Lf);
}

QString TMysql::GetSqlIndice(const TIndice &indice)
{
    return (indice.IndexKind == ikUnique ? QStringLiteral("UNIQUE ") : QStringLiteral("INDEX ")) +
           QuoteIdentifier(indice.Nome) + QLatin1Char(' ') + USGDB_ListaColunas(indice.Campos);
}

bool TMysql::criarTabelaCompleta(const TTabela &tabela, const QStringList &colunas)
{
    // Every ALTER on InnoDB rebuilds or at least re-writes the table's metadata, so a new table
    // takes its indexes and foreign keys in its CREATE. Only keys to tables created before it in
    // this pass (or to itself) go in: an existing referenced table may still lose a column or an
    // index to its clean-up, and a table created later does not exist yet; those keys, and any
    // table whose names clash, keep the separate statements that run later.
    const QString nome = tabela.Nome.toLower();
    QSet<QString> nomes;
    QList<const TIndice *> unicos;
    QList<const TIndice *> simples;
    QList<const TChaveEstrangeira *> chaves;
    for (const TIndice &i : tabela.Indices) {
        if (nomes.contains(i.Nome.toLower())) {
            return false;
        }
        nomes.insert(i.Nome.toLower());
        if (i.Tabela.toLower() == nome) {
            (i.IndexKind == ikUnique ? unicos : simples) << &i;
        }
    }
    for (const TChaveEstrangeira &fk : tabela.ChavesEstrangeiras) {
        if (nomes.contains(fk.Nome.toLower())) {
            return false;
        }
        nomes.insert(fk.Nome.toLower());
        const QString mestre = fk.TabelaMestre.toLower();
        if (fk.TabelaDetalhe.toLower() == nome && (mestre == nome || m_criadas.contains(mestre))) {
            chaves << &fk;
        }
    }
    if (unicos.isEmpty() && simples.isEmpty() && chaves.isEmpty()) {
        return false;
    }
    // Unique indexes, then foreign keys, then plain indexes: the order of the separate statements,
    // so a key takes the same index as it would there.
    QStringList corpo = colunas;
    if (!corpo.isEmpty() && !corpo.last().endsWith(QLatin1Char(','))) {
        corpo.last() += QLatin1Char(',');
    }
    for (const TIndice *i : std::as_const(unicos)) {
        corpo << QStringLiteral("  ") + GetSqlIndice(*i) + QLatin1Char(',');
    }
    for (const TChaveEstrangeira *fk : std::as_const(chaves)) {
        corpo << QStringLiteral("  ") + GetSqlChaveEstrangeira(*fk) + QLatin1Char(',');
    }
    for (const TIndice *i : std::as_const(simples)) {
        corpo << QStringLiteral("  ") + GetSqlIndice(*i) + QLatin1Char(',');
    }
    corpo.last().chop(1);
    QStringList linhas{QStringLiteral("CREATE TABLE ") + USGDB_Qualificada(tabela.Nome) + QStringLiteral(" (")};
    linhas << corpo;
    linhas << QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;");
    const QString texto = linhas.join(USGDB_Lf);

    status(QStringLiteral("Criando tabela: ") + tabela.Nome);
    // When the whole statement fails the plain CREATE runs as before, so that a faulty key or
    // index fails later with its own statement, message and log file.
    const Registro r = iniciarRegistro(texto, true);
    if (!run(comSchema(texto), tcExecucao)) {
        desfazerRegistro(r, false);
        return false;
    }
    m_criadas.insert(nome);
    concluirRegistro(r);
    for (const TIndice *i : std::as_const(unicos)) {
        status(QStringLiteral("Criando Índices: ") + i->Nome);
        m_indices.insert(par(i->Tabela, i->Nome));
    }
    for (const TChaveEstrangeira *fk : std::as_const(chaves)) {
        status(QStringLiteral("Criando chave extrangeira: ") + fk->Nome);
        m_chaves.insert(par(fk->TabelaDetalhe, fk->Nome));
    }
    for (const TIndice *i : std::as_const(simples)) {
        status(QStringLiteral("Criando Índices: ") + i->Nome);
        m_indices.insert(par(i->Tabela, i->Nome));
    }
    return true;
}

void TMysql::CriarTabela(const TTabela &tabela)
{
    QStringList linhas;
    if (!m_tabelas.contains(tabela.Nome.toLower())) {
        QStringList colunas;
        for (const TCampo &c : tabela.Campos) {
            colunas << QStringLiteral("  ") + GetSqlCampo(c);
        }
        // A table without key columns has no key line, so the last column takes no comma.
        const QString chave = GetSqlChavePrimaria(tabela);
        if (!chave.isEmpty()) {
            colunas << QStringLiteral("  ") + chave;
        } else if (!colunas.isEmpty() && colunas.last().endsWith(QLatin1Char(','))) {
            colunas.last().chop(1);
        }
        if (criarTabelaCompleta(tabela, colunas)) {
            m_criadas.insert(tabela.Nome.toLower());
            return;
        }
        linhas << QStringLiteral("CREATE TABLE ") + USGDB_Qualificada(tabela.Nome) + QStringLiteral(" (");
        linhas << colunas;
        linhas << QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;");
        // Counted as created once it is: the journal's own CREATE is then its first row.
        executarDDL(linhas, tabela.Nome, QStringLiteral("Criando tabela: ") + tabela.Nome,
                    QStringLiteral("SQL_CriarTabela.txt"), QStringLiteral("TMysql.CriarTabela"));
        m_criadas.insert(tabela.Nome.toLower());
        return;
    }
    linhas << QStringLiteral("ALTER TABLE ") + USGDB_Qualificada(tabela.Nome);
    bool chaveNova = false;
    for (const TCampo &c : tabela.Campos) {
        if (!m_campos.contains(par(tabela.Nome, c.Nome))) {
            linhas << QStringLiteral("  ADD ") + GetSqlCampo(c);
            chaveNova = chaveNova || c.ChavePrimaria;
        }
    }
    if (chaveNova) {
        linhas << QStringLiteral(" ADD ") + GetSqlChavePrimaria(tabela) + QLatin1Char(' ');
    }
    if (linhas.size() == 1) {
        return;
    }
    linhas.last().chop(1);
    linhas.last() += QLatin1Char(';');
    executarDDL(linhas, tabela.Nome, QStringLiteral("Criando campos da tabela: ") + tabela.Nome,
                QStringLiteral("SQL_CriarTabela.txt"), QStringLiteral("TMysql.CriarTabela"));
}

void TMysql::CriarChaveEstrangeira(const TChaveEstrangeira &chave)
{
    if (m_chaves.contains(par(chave.TabelaDetalhe, chave.Nome))) {
        return;
    }
    const QStringList linhas = {
        QStringLiteral("ALTER TABLE ") + USGDB_Qualificada(chave.TabelaDetalhe),
        QStringLiteral("  ADD ") + GetSqlChaveEstrangeira(chave),
    };
    // The key locks the referenced table as well as its own.
    executarDDL(linhas, chave.TabelaDetalhe + QStringLiteral(" ou ") + chave.TabelaMestre,
                QStringLiteral("Criando chave extrangeira: ") + chave.Nome,
                QStringLiteral("SQL_CriarChaveEstrangeira.txt"), QStringLiteral("TMySQL.CriarChaveEstrangeira"));
}

void TMysql::CriarIndice(const TIndice &indice)
{
    if (m_indices.contains(par(indice.Tabela, indice.Nome))) {
        return;
    }
    const QStringList linhas = {
        QStringLiteral("ALTER TABLE ") + USGDB_Qualificada(indice.Tabela),
        QStringLiteral("  ADD ") + GetSqlIndice(indice),
    };
    executarDDL(linhas, indice.Tabela, QStringLiteral("Criando Índices: ") + indice.Nome,
                QStringLiteral("SQL_CriarIndice.txt"), QStringLiteral("TMySQL.CriarIndice"));
}

void TMysql::ExecutaExtras(const TExtras &extra)
{
    QString emMao;
    try {
        QString valor;
        if (!extra.SQLConsulta.isEmpty()) {
            emMao = comSchema(extra.SQLConsulta.join(USGDB_Lf));
        }
        // Two extras that ask the same with no statement run between them (the seeds of one
        // table) get the same answer: it is asked once.
        const QString chaveResposta = extra.CampoRetConsulta.toLower() + QLatin1Char('\n') + emMao;
        const auto respondida = m_respostas.constFind(chaveResposta);
        if (respondida != m_respostas.cend()) {
            valor = *respondida;
        } else if (!extra.SQLConsulta.isEmpty() && !respostaDoCatalogo(emMao, extra.CampoRetConsulta, valor)) {
            if (m_eventos.Comando) {
                m_eventos.Comando(tcConsulta, emMao);
            }
            QSqlQuery q(m_connector->Db());
            q.setForwardOnly(true);
            // Decimals as the server prints them, so that "2.500" compares as written.
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q.exec(emMao)) {
                throw Exception(q.lastError().nativeErrorCode() == QLatin1String("1205")
                                    ? mensagemBloqueio(QString(), extra.Nome)
                                    : failureText(q.lastError()));
            }
            if (q.next()) {
                const int i = q.record().indexOf(extra.CampoRetConsulta);
                if (i < 0) {
                    throw Exception(QStringLiteral("Campo %1 não encontrado.").arg(extra.CampoRetConsulta));
                }
                valor = q.value(i).toString();
            }
            m_respostas.insert(chaveResposta, valor);
        }
        if (valor != extra.Igualdade) {
            return;
        }
        const int n = static_cast<int>(extra.SQLsExecucao.size());
        const int digitos = static_cast<int>(QString::number(n).size());
        for (int i = 0; i < n; ++i) {
            const QString texto = extra.SQLsExecucao[i].join(USGDB_Lf);
            emMao = comSchema(texto);
            status(QStringLiteral("Executando manutenção extra ") +
                   PadLeft(QString::number(i + 1), QStringLiteral("0"), digitos) + QStringLiteral(" de ") +
                   QString::number(n) + QLatin1Char('(') + extra.Nome + QLatin1Char(')'));
            Falha f;
            const Registro r = iniciarRegistro(texto, extra.Sincronizar);
            if (runNoBanco(emMao, &f, extra.Nome)) {
                concluirRegistro(r);
                continue;
            }
            // A column that is there already, a column or key that is gone already, or a
            // foreign key that is gone already: the extra ran before and stopped half-way.
            const bool tolerado =
                f.nativeCode == QLatin1String("1060") || f.nativeCode == QLatin1String("1091") ||
                (f.nativeCode == QLatin1String("1025") && f.message.contains(QLatin1String("errno: 152")));
            desfazerRegistro(r, tolerado);
            if (!tolerado) {
                throw Exception(f.message);
            }
        }
    } catch (const Exception &e) {
        if (m_emTransacao) {
            controle(QStringLiteral("ROLLBACK"));
        }
        SaveToLogFolder(QStringLiteral("SQL_ExecutaExtras.txt"), emMao.split(USGDB_Lf));
        Exception::raiseWithPrefix(QStringLiteral("TMysql.ExecutaExtras:"), e.message());
    }
}

void TMysql::AnteciparConsultas(const QList<const TExtras *> &extras)
{
    QStringList chaves;
    QStringList colunas;
    QSet<QString> vistas;
    try {
        for (const TExtras *e : extras) {
            if (e->SQLConsulta.isEmpty() || e->CampoRetConsulta.isEmpty()) {
                continue;
            }
            const QString sql = comSchema(e->SQLConsulta.join(USGDB_Lf));
            const QString chave = e->CampoRetConsulta.toLower() + QLatin1Char('\n') + sql;
            QString valor;
            if (m_respostas.contains(chave) || vistas.contains(chave) ||
                respostaDoCatalogo(sql, e->CampoRetConsulta, valor)) {
                continue;
            }
            vistas.insert(chave);
            chaves << chave;
            colunas << QStringLiteral("(SELECT c.%1 FROM (\n%2\n) AS c LIMIT 1)")
                           .arg(QuoteIdentifier(e->CampoRetConsulta), sql);
        }
    } catch (const Exception &) {
        return; // the extra's own turn raises it with its name
    }
    if (chaves.size() < 2) {
        return;
    }
    const QString texto = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n"));
    if (m_eventos.Comando) {
        m_eventos.Comando(tcConsulta, texto);
    }
    QSqlQuery q(m_connector->Db());
    q.setForwardOnly(true);
    // As ExecutaExtras reads each check.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(texto) || !q.next()) {
        return;
    }
    for (int i = 0; i < chaves.size(); ++i) {
        m_respostas.insert(chaves[i], q.value(i).toString());
    }
}

QString TMysql::textoDoJournal(const QString &sql) const
{
    if (!m_sincronizar || m_tabelaError || sql.contains(QLatin1String("SET @exec_trigger"), Qt::CaseInsensitive)) {
        return QString();
    }
    QString texto = sql;
    texto.remove(QStringLiteral("`:schema`."), Qt::CaseInsensitive);
    texto.remove(QStringLiteral(":schema."), Qt::CaseInsensitive);
    return texto;
}

bool TMysql::journalExiste()
{
    if (!m_syncExiste) {
        // Before the first catalogue read the live catalogue is asked: an existing journal
        // takes the statements of the extras that run before the tables at once.
        const QString journal = QStringLiteral("sql_sync");
        m_syncExiste = m_tabelas.contains(journal) || m_criadas.contains(journal);
        if (!m_syncExiste) {
            QSqlQuery q(m_connector->Db());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                                     "TABLE_NAME = 'sql_sync'"));
            q.addBindValue(m_schema);
            m_syncExiste = q.exec() && q.next() && q.value(0).toInt() > 0;
        }
    }
    return m_syncExiste;
}

void TMysql::gravarSQLSync(const QString &sql)
{
    const QString texto = textoDoJournal(sql);
    if (texto.isEmpty()) {
        return;
    }
    // Until the journal exists (a new database creates it among the other tables) the
    // statements wait, and are written in their order as soon as it does, so the other sites
    // get the migration from its first statement.
    if (!journalExiste()) {
        m_syncPendentes << texto;
        return;
    }
    const QStringList pendentes = std::exchange(m_syncPendentes, QStringList());
    for (const QString &p : pendentes) {
        inserirSQLSync(p);
    }
    inserirSQLSync(texto);
}

bool TMysql::controle(const QString &sql)
{
    m_respostas.clear(); // a ROLLBACK takes back what the checks saw
    QSqlQuery q(m_connector->Db());
    const bool ok = q.exec(sql);
    m_emTransacao = ok && sql.startsWith(QLatin1String("START"));
    return ok;
}

TMysql::Registro TMysql::iniciarRegistro(const QString &sql, bool sincronizado)
{
    Registro r;
    if (!sincronizado) {
        return r;
    }
    r.texto = textoDoJournal(sql);
    if (r.texto.isEmpty()) {
        return r;
    }
    static const QRegularExpression dados(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!journalExiste()) {
        return r; // written after the statement, with those that wait for the journal
    }
    for (const QString &p : std::exchange(m_syncPendentes, QStringList())) {
        inserirSQLSync(p);
    }
    r.dados = dados.match(r.texto).hasMatch();
    if (r.dados) {
        m_ultimoLido = true; // a data statement first: the interrupted run left no DDL row pending
        m_ultimoId = 0;
        // The statement and its row in one transaction: both or neither.
        if (!controle(QStringLiteral("START TRANSACTION"))) {
            r.dados = false;
        }
        if (r.dados) {
            return r;
        }
    }
    if (!m_ultimoLido) {
        // The last schema row of the journal: the row an interrupted run wrote for a DDL statement it
        // was killed before applying, when the same statement comes again now.
        m_ultimoLido = true;
        const QString sqlUltimo = QStringLiteral("SELECT idSqlSync, `sql` FROM %1.`sql_sync` WHERE transacao = 4 "
                                                 "AND tabela = :tabela ORDER BY idSqlSync DESC LIMIT 1")
                                      .arg(QuoteIdentifier(m_schema));
        if (m_eventos.Comando) {
            m_eventos.Comando(tcConsulta, sqlUltimo);
        }
        QSqlQuery q(m_connector->Db());
        q.prepare(sqlUltimo);
        q.bindValue(QStringLiteral(":tabela"), m_schema);
        if (q.exec() && q.next()) {
            m_ultimoId = m_ultimoIdLido = q.value(0).toLongLong();
            m_ultimoTexto = q.value(1).toString();
        }
    }
    // Only as the run's first statement: later, statements of this run (clean-ups that run
    // again) may have undone what the row did, and the statement needs its row again. A row that
    // still comes twice is one the replay finds done already.
    if (std::exchange(m_ultimoId, 0) > 0 && r.texto == m_ultimoTexto) {
        r.id = m_ultimoIdLido;
        return r;
    }
    r.id = inserirSQLSync(r.texto);
    r.novo = r.id > 0;
    return r;
}

void TMysql::concluirRegistro(const Registro &r)
{
    if (r.texto.isEmpty()) {
        return;
    }
    if (r.dados) {
        inserirSQLSync(r.texto);
        if (!controle(QStringLiteral("COMMIT"))) {
            throw Exception(QStringLiteral("O comando e seu registro no journal não foram gravados."));
        }
        return;
    }
    if (r.id == 0 && !m_tabelaError) {
        gravarSQLSync(r.texto); // the journal did not exist before the statement (it may now)
    }
}

void TMysql::desfazerRegistro(const Registro &r, bool tolerado)
{
    if (r.dados) {
        controle(QStringLiteral("ROLLBACK"));
        return;
    }
    // A row of a statement that did not apply goes; the row of an interrupted run whose statement
    // is found applied now (an object already there or gone) stays.
    if (r.id > 0 && (r.novo || !tolerado)) {
        const QString sql =
            QStringLiteral("DELETE FROM %1.`sql_sync` WHERE idSqlSync = :id").arg(QuoteIdentifier(m_schema));
        if (m_eventos.Comando) {
            m_eventos.Comando(tcExecucao, sql);
        }
        QSqlQuery q(m_connector->Db());
        q.prepare(sql);
        q.bindValue(QStringLiteral(":id"), r.id);
        q.exec();
    }
}

qint64 TMysql::inserirSQLSync(const QString &texto)
{
    if (m_tabelaError) {
        return 0;
    }
    // A row of this run is the journal's last now: no later statement takes an earlier run's row.
    m_ultimoLido = true;
    m_ultimoId = 0;
    const QString insert = QStringLiteral("INSERT INTO %1.`sql_sync` (\n"
                                          "  `ordem`,\n  `tabela`,\n  `transacao`,\n  `versao`,\n  `sql`\n"
                                          ") VALUES (0, :tabela, 4, :versao, :sql)")
                               .arg(QuoteIdentifier(m_schema));
    if (m_eventos.Comando) {
        m_eventos.Comando(tcExecucao, insert);
    }
    QSqlQuery q(m_connector->Db());
    bool ok = q.prepare(insert);
    if (ok) {
        q.bindValue(QStringLiteral(":tabela"), m_schema);
        q.bindValue(QStringLiteral(":versao"), m_versaoBD);
        q.bindValue(QStringLiteral(":sql"), texto);
        ok = q.exec();
    }
    // A database without its journal yet (a new one) writes no rows in this run.
    if (!ok) {
        m_tabelaError = true;
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

void TMysql::Commit()
{
    if (!m_autoCommit && m_connector->Connected()) {
        m_connector->Commit();
    }
}

void TMysql::Finish()
{
    // A connection handed in is its owner's to close.
    if (m_proprio) {
        m_proprio->Disconnect();
    }
}
