#include "core/UConfiguracoes.h"

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UProtecao.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCustomField.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <optional>

namespace {

QString UConfiguracoes_Aad(const QString &grupo, const QString &chave)
{
    return grupo + QLatin1Char('/') + chave;
}

void UConfiguracoes_OpenRow(TDataSet &q, const QString &grupo, const QString &chave)
{
    q.SetSQL(QStringList{QStringLiteral("SELECT * FROM configuracoes"), QStringLiteral("WHERE grupo= :grupo"),
                         QStringLiteral("  AND chave= :chave")});
    q.SetParam(QStringLiteral("grupo"), grupo);
    q.SetParam(QStringLiteral("chave"), chave);
    q.Open();
}

// A row's name in a batch: group and key in capitals.
QString UConfiguracoes_Nome(const QString &grupo, const QString &chave)
{
    return grupo + QChar(0) + chave;
}

// The rows a batch reads, by GetConfig's own condition (the same comparisons, so the same
// collation), group and key as the field classes' literals: the pairs of the IN list and the
// cases that number each row, so that the answer names each row again.
struct UConfiguracoes_Consulta
{
    QStringList pares;
    QStringList casos;
    QStringList nomes;
    void Adicionar(const QString &g, const QString &c, const QString &nome)
    {
        const QString lg = FieldValues::SqlLiteral(g);
        const QString lc = FieldValues::SqlLiteral(c);
        pares << QStringLiteral("(%1, %2)").arg(lg, lc);
        casos << QStringLiteral(" WHEN grupo= %1 AND chave= %2 THEN %3").arg(lg, lc, QString::number(nomes.size()));
        nomes << nome;
    }
};

// The stored text as GetConfig gives it: a secret unprotected.
QString UConfiguracoes_Texto(const QString &g, const QString &c, const QString &texto)
{
    return IsSecretConfig(g, c) ? UnprotectSecret(texto, UConfiguracoes_Aad(g, c)) : texto;
}

} // namespace

// The batches alive on this thread, innermost first.
struct TConfigLoteAcesso
{
    static TConfigLote *&Atual()
    {
        static thread_local TConfigLote *atual = nullptr;
        return atual;
    }
    // What the innermost batch of the connection that holds the row keeps; null when none holds it.
    static const std::optional<QString> *Valor(const TConexao &conexao, const QString &nome)
    {
        for (const TConfigLote *l = Atual(); l; l = l->m_anterior) {
            if (l->m_conexao == &conexao) {
                const auto it = l->m_valores.constFind(nome);
                if (it != l->m_valores.cend()) {
                    return &it.value();
                }
            }
        }
        return nullptr;
    }
    // The row as just read from the table, for the batches of the connection that hold it.
    static void Renovar(const TConexao &conexao, const QString &nome, const std::optional<QString> &valor)
    {
        for (TConfigLote *l = Atual(); l; l = l->m_anterior) {
            if (l->m_conexao == &conexao) {
                const auto it = l->m_valores.find(nome);
                if (it != l->m_valores.end()) {
                    it.value() = valor;
                }
            }
        }
    }
    static void Esquecer(const TConexao &conexao, const QString &nome)
    {
        for (TConfigLote *l = Atual(); l; l = l->m_anterior) {
            if (l->m_conexao == &conexao) {
                l->m_valores.remove(nome);
            }
        }
    }
};

TConfigLote::TConfigLote(TConexao &conexao, const QList<std::pair<QString, QString>> &chaves, TAninhado aninhado)
    : m_conexao(&conexao), m_anterior(nullptr)
{
    try {
        // One read by the key's index for every row, so the whole read is one exchange.
        UConfiguracoes_Consulta consulta;
        for (const auto &[grupo, chave] : chaves) {
            const QString g = grupo.toUpper();
            const QString c = chave.toUpper();
            const QString nome = UConfiguracoes_Nome(g, c);
            if (m_valores.contains(nome) || (aninhado == DoLoteDeFora && TConfigLoteAcesso::Valor(conexao, nome))) {
                continue;
            }
            m_valores.insert(nome, std::nullopt);
            consulta.Adicionar(g, c, nome);
        }
        const QStringList &pares = consulta.pares;
        const QStringList &casos = consulta.casos;
        const QStringList &nomes = consulta.nomes;
        if (!pares.isEmpty()) {
            QSqlQuery q(conexao.Db());
            q.setForwardOnly(true);
            const QString sql =
                QStringLiteral("SELECT CASE%1 END AS n, valor FROM configuracoes WHERE (grupo, chave) IN (%2)")
                    .arg(casos.join(QString()), pares.join(QStringLiteral(", ")));
            if (!q.exec(sql)) {
                throw Exception(SQLErrorText(q.lastError()));
            }
            while (q.next()) {
                const QVariant numero = q.value(0);
                const QVariant valor = q.value(1);
                const qsizetype n = numero.isNull() ? -1 : numero.toLongLong();
                if (n >= 0 && n < nomes.size() && !valor.isNull()) {
                    m_valores[nomes.at(n)] = valor.toString();
                }
            }
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro GetConfig."), e.message());
    }
    m_anterior = TConfigLoteAcesso::Atual();
    TConfigLoteAcesso::Atual() = this;
}

TConfigLote::TConfigLote(TJaLidas, TConexao &conexao, TConfigValores valores)
    : m_conexao(&conexao), m_valores(std::move(valores)), m_anterior(TConfigLoteAcesso::Atual())
{
    TConfigLoteAcesso::Atual() = this;
}

TConfigLote::~TConfigLote()
{
    // Unlinked wherever it stands, should batches end out of order.
    for (TConfigLote **l = &TConfigLoteAcesso::Atual(); *l; l = &(*l)->m_anterior) {
        if (*l == this) {
            *l = m_anterior;
            break;
        }
    }
}

TConfigGuardada::TConfigGuardada(const QList<std::pair<QString, QString>> &chaves)
{
    UConfiguracoes_Consulta consulta;
    for (const auto &[grupo, chave] : chaves) {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        const QString nome = UConfiguracoes_Nome(g, c);
        if (!consulta.nomes.contains(nome)) {
            consulta.Adicionar(g, c, nome);
        }
    }
    m_nomes = consulta.nomes;
    const QStringList &pares = consulta.pares;
    const QStringList &casos = consulta.casos;
    const QString onde = QStringLiteral(" FROM configuracoes WHERE (grupo, chave) IN (%1)")
                             .arg(pares.isEmpty() ? QStringLiteral("(NULL, NULL)") : pares.join(QStringLiteral(", ")));
    // The row count and the sum of a hash of every row (each column quoted, NULL apart from
    // 'NULL'): no length limit of GROUP_CONCAT can hide a change, and a row added or removed
    // changes the count.
    m_sqlMarca = QStringLiteral("(SELECT CONCAT(COUNT(*), ':', COALESCE(SUM(CAST(CONV(LEFT(SHA2(CONCAT_WS(',', "
                                "QUOTE(grupo), QUOTE(chave), QUOTE(valor)), 256), 15), 16, 10) AS UNSIGNED)), 0))") +
                 onde + QLatin1Char(')');
    // The stamp first, then the rows, in one statement: both as one read of the table sees them.
    m_sqlLinhas = QStringLiteral("SELECT -1 AS n, ") + m_sqlMarca +
                  QStringLiteral(" AS valor UNION ALL SELECT CASE%1 END, valor")
                      .arg(casos.isEmpty() ? QStringLiteral(" WHEN FALSE THEN 0") : casos.join(QString())) +
                  onde;
}

QByteArray TConfigGuardada::ler(TConexao &conexao, bool linhas)
{
    ++m_leituras;
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.exec(linhas ? m_sqlLinhas : QStringLiteral("SELECT ") + m_sqlMarca)) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    QByteArray marca;
    if (!linhas) {
        if (q.next()) {
            marca = q.value(0).toByteArray();
        }
        return marca;
    }
    TConfigValores valores;
    for (const QString &nome : std::as_const(m_nomes)) {
        valores.insert(nome, std::nullopt);
    }
    while (q.next()) {
        const QVariant numero = q.value(0);
        const QVariant valor = q.value(1);
        const qsizetype n = numero.isNull() ? -2 : numero.toLongLong();
        if (n == -1) {
            marca = valor.toByteArray();
        } else if (n >= 0 && n < m_nomes.size() && !valor.isNull()) {
            valores[m_nomes.at(n)] = valor.toString();
        }
    }
    if (marca.isEmpty()) {
        throw Exception(QStringLiteral("TConfigGuardada: a marca das configurações não foi lida."));
    }
    m_valores = std::move(valores);
    m_conexao = &conexao;
    m_marca = marca;
    return marca;
}

TConfigValores TConfigGuardada::valoresDoUso(TConexao &conexao, const QByteArray &marcaLida)
{
    const bool mesmaConexao = m_conexao == &conexao && !m_marca.isEmpty();
    if (m_usos > 0 && mesmaConexao) {
        return m_valores;
    }
    try {
        QByteArray marca = marcaLida;
        if (mesmaConexao && marca.isEmpty()) {
            marca = ler(conexao, false);
        }
        if (!mesmaConexao || marca != m_marca) {
            ler(conexao, true);
        }
    } catch (const Exception &e) {
        m_conexao = nullptr;
        m_marca.clear();
        m_valores.clear();
        Exception::raiseWithPrefix(QStringLiteral("Erro GetConfig."), e.message());
    }
    return m_valores;
}

TConfigGuardada::TUso::TUso(TConfigGuardada &guardada, TConexao &conexao) : TUso(guardada, conexao, QByteArray()) {}

TConfigGuardada::TUso::TUso(TConfigGuardada &guardada, TConexao &conexao, const QByteArray &marca)
    : TConfigLote(JaLidas, conexao, guardada.valoresDoUso(conexao, marca)), m_guardada(&guardada)
{
    ++m_guardada->m_usos;
}

TConfigGuardada::TUso::~TUso()
{
    --m_guardada->m_usos;
}

bool IsSecretConfig(const QString &grupo, const QString &chave)
{
    // The catalogue's password settings.
    for (const Cfg::TConfigEntry *e : Cfg::Catalogo) {
        if (e->tipo == Cfg::Segredo && grupo.compare(QLatin1String(e->grupo), Qt::CaseInsensitive) == 0 &&
            chave.compare(QLatin1String(e->chave), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString ConfigValueText(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull()) {
        return QString();
    }
    // The table is shared by every workstation: numbers are written with the Brazilian decimal
    // comma whatever the machine's locale, so all of them read the same text.
    QLocale loc(QLocale::Portuguese, QLocale::Brazil);
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (valor.metaType().id()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return loc.toString(valor.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return Datas::ToBR(valor.toDate());
    case QMetaType::QDateTime:
        return Datas::ToBRDateTime(valor.toDateTime());
    default:
        if (valor.metaType() == QMetaType::fromType<Currency>()) {
            return valor.value<Currency>().toPlain(loc.decimalPoint().at(0));
        }
        return valor.toString();
    }
}

QVariant GetConfig(const QString &grupo, const QString &chave, const QVariant &padrao, TConexao &conexao)
{
    try {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        if (const std::optional<QString> *lote = TConfigLoteAcesso::Valor(conexao, UConfiguracoes_Nome(g, c))) {
            return *lote ? QVariant(UConfiguracoes_Texto(g, c, **lote)) : padrao;
        }
        TDataSet q(&conexao);
        q.ReadOnly = true; // read only: no catalogue lookup, settings are read again and again
        UConfiguracoes_OpenRow(q, g, c);
        const TField *valor = q.FieldByName(QStringLiteral("valor"));
        if (q.IsEmpty() || valor->IsNull()) {
            return padrao;
        }
        return UConfiguracoes_Texto(g, c, valor->AsString());
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro GetConfig."), e.message());
    }
}

void SetConfig(const QString &grupo, const QString &chave, const QVariant &valor, bool commit, TConexao &conexao)
{
    try {
        // With `commit` the write is a unit of work of its own: undone alone when it fails.
        std::unique_ptr<TUnidadeTrabalho> unidade;
        if (commit) {
            unidade = std::make_unique<TUnidadeTrabalho>(conexao);
        }
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        QString text = ConfigValueText(valor);
        if (IsSecretConfig(g, c) && !text.isEmpty()) {
            text = ProtectSecret(text, UConfiguracoes_Aad(g, c));
        }
        // The row as it stands, read without the catalogue lookup of a dataset that writes: a
        // setting written again with the text it holds (a choice remembered on every close) is
        // left as it is.
        bool igual = false;
        {
            TDataSet atual(&conexao);
            atual.ReadOnly = true;
            UConfiguracoes_OpenRow(atual, g, c);
            if (atual.IsEmpty()) {
                igual = text.isEmpty();
            } else {
                const TField *v = atual.FieldByName(QStringLiteral("valor"));
                igual = !text.isEmpty() && !v->IsNull() && v->AsString() == text &&
                        atual.FieldByName(QStringLiteral("grupo"))->AsString() == g &&
                        atual.FieldByName(QStringLiteral("chave"))->AsString() == c;
            }
        }
        const QString nome = UConfiguracoes_Nome(g, c);
        if (igual) {
            // The row was just read: a batch holding it keeps what the table holds now.
            TConfigLoteAcesso::Renovar(conexao, nome, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
            if (unidade) {
                unidade->Confirmar();
            }
            return;
        }
        // A batch holding the row reads it again from here on.
        TConfigLoteAcesso::Esquecer(conexao, nome);
        // One statement, not a read then an insert: two workstations saving the same new setting
        // at once (or one whose transaction read the table before another saved it) both
        // succeed, the later text kept, instead of the second failing on the key.
        QSqlQuery q(conexao.Db());
        if (text.isEmpty()) {
            // The column takes no NULL (the text field's form of an empty text): an empty
            // value leaves no row, which reads the same, as the default.
            q.prepare(QStringLiteral("DELETE FROM configuracoes WHERE grupo = ? AND chave = ?"));
        } else {
            q.prepare(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES (?, ?, ?) "
                                     "ON DUPLICATE KEY UPDATE grupo = VALUES(grupo), chave = VALUES(chave), "
                                     "valor = VALUES(valor)"));
        }
        q.addBindValue(g);
        q.addBindValue(c);
        if (!text.isEmpty()) {
            q.addBindValue(text);
        }
        if (!q.exec()) {
            throw Exception(SQLErrorText(q.lastError()));
        }
        if (unidade) {
            unidade->Confirmar();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro SetConfig."), e.message());
    }
}
