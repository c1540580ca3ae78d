/*
 * Turns query results into the "|"-led fields of accounting export records and supplies the common
 * running and error handling of the record writers. A writer's step runs under Executar, reads
 * rows with one of the query functions or a TLoteFortes, converts columns through TLinhaFortes and
 * renders them with GetStrFortes. Rows are copied out of the statement before they are returned,
 * so further queries can run while lines are being written. Failures inside a step end up as text
 * in Erros, which must exist before Proteger is used and which keeps growing from one run to the
 * next.
 */
#include "accountingexport/UBaseFortes.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/uCustomField.h"

#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <exception>

namespace UBaseFortes {

namespace {

// The writers' date patterns in Qt's letters: "nn" is the minute, "hh" the 24-hour hour.
QString UBaseFortes_FormatoQt(const QString &formato)
{
    // Walks the pattern token by token, ignoring case, and tries the four-letter year before the
    // two-letter parts. "yyyymmdd" becomes yyyyMMdd and "hh:nn:ss" becomes HH':'mm':'ss, since Qt
    // tells month from minute by letter case.
    QString qt;
    for (qsizetype i = 0; i < formato.size();) {
        const QString par = formato.mid(i, 2).toLower();
        if (formato.mid(i, 4).toLower() == QLatin1String("yyyy")) {
            qt += QStringLiteral("yyyy");
            i += 4;
        } else if (par == QLatin1String("mm")) {
            qt += QStringLiteral("MM");
            i += 2;
        } else if (par == QLatin1String("dd")) {
            qt += QStringLiteral("dd");
            i += 2;
        } else if (par == QLatin1String("hh")) {
            qt += QStringLiteral("HH");
            i += 2;
        } else if (par == QLatin1String("nn")) {
            qt += QStringLiteral("mm");
            i += 2;
        } else if (par == QLatin1String("ss")) {
            qt += QStringLiteral("ss");
            i += 2;
        } else {
            // Any other character is quoted so that Qt prints it as it stands instead of reading
            // it as a format letter.
            qt += QLatin1Char('\'') + formato.mid(i, 1) + QLatin1Char('\'');
            i += 1;
        }
    }
    return qt;
}

const QString UBaseFortes_Separador = QStringLiteral("|");

} // namespace

QString TBaseEFD::GetStrFortes(const QString &valor, bool presente)
{
    // A field that is not present still writes its separator, so the fields after it keep their
    // positions. An empty text gives the same result.
    if (!presente) {
        return UBaseFortes_Separador;
    }
    QString texto = RemoveSpecialChars(valor.trimmed(), false);
    for (QChar &c : texto) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return UBaseFortes_Separador + texto;
}

QString TBaseEFD::GetStrFortes(const char *valor, bool presente)
{
    // Without this overload a string literal would pick the bool version, because pointer to bool
    // is a built-in conversion and is preferred to building a QString; the field would then read
    // "S".
    return GetStrFortes(QString::fromUtf8(valor), presente);
}

QString TBaseEFD::GetStrFortes(Currency valor, int decimais, bool presente)
{
    if (!presente) {
        return UBaseFortes_Separador;
    }
    // With two places, 1234.5 gives |1234.50.
    return UBaseFortes_Separador + valor.toFixed(decimais, QLatin1Char('.'));
}

QString TBaseEFD::GetStrFortes(qint64 valor, bool presente)
{
    if (!presente) {
        return UBaseFortes_Separador;
    }
    return UBaseFortes_Separador + QString::number(valor);
}

QString TBaseEFD::GetStrFortes(const QDateTime &valor, const QString &formato, bool presente)
{
    if (!presente) {
        return UBaseFortes_Separador;
    }
    // An invalid date is replaced by the zero date, because Qt renders an invalid QDateTime as an
    // empty text and the field would lose its fixed width.
    const QDateTime quando = valor.isValid() ? valor : Datas::ZeroDateTime();
    return UBaseFortes_Separador + quando.toString(UBaseFortes_FormatoQt(formato));
}

QString TBaseEFD::GetStrFortes(bool valor, bool presente)
{
    if (!presente) {
        return UBaseFortes_Separador;
    }
    return UBaseFortes_Separador + (valor ? QStringLiteral("S") : QStringLiteral("N"));
}

QString TBaseEFD::GetStrFortes(qint64 valor, int largura, bool presente)
{
    if (!presente) {
        return UBaseFortes_Separador;
    }
    // With a width of 6, the value 42 gives |000042.
    return UBaseFortes_Separador + PadLeft(QString::number(valor), QStringLiteral("0"), largura);
}

QVariant TLinhaFortes::Valor(const QString &campo) const
{
    const int i = m_registro.indexOf(campo);
    // An unknown column raises here. Reading it would give an invalid QVariant, which counts as
    // null, and a misspelt name would silently become an empty text or zero in the conversions
    // below.
    if (i < 0) {
        throw Exception(QStringLiteral("Campo %1 não encontrado").arg(campo));
    }
    return m_registro.value(i);
}

bool TLinhaFortes::Nulo(const QString &campo) const
{
    return Valor(campo).isNull();
}

QString TLinhaFortes::Texto(const QString &campo) const
{
    const QVariant v = Valor(campo);
    if (v.isNull()) {
        return QString();
    }
    // Dates and times go through the Datas formats, so their text does not depend on how QVariant
    // would convert them.
    if (v.metaType().id() == QMetaType::QDate) {
        return Datas::ToYMD(v.toDate());
    }
    if (v.metaType().id() == QMetaType::QTime) {
        return Datas::ToHMS(v.toTime());
    }
    if (v.metaType().id() == QMetaType::QDateTime) {
        return Datas::ToYMDHMS(v.toDateTime());
    }
    return v.toString();
}

Currency TLinhaFortes::Decimal(const QString &campo) const
{
    const QVariant v = Valor(campo);
    if (v.isNull()) {
        return Currency();
    }
    Currency c;
    FieldValues::FromVariant(v, c);
    return c;
}

qint64 TLinhaFortes::Inteiro(const QString &campo) const
{
    const QVariant v = Valor(campo);
    if (v.isNull()) {
        return 0;
    }
    qint64 n = 0;
    FieldValues::FromVariant(v, n);
    return n;
}

QDateTime TLinhaFortes::DataHora(const QString &campo) const
{
    const QVariant v = Valor(campo);
    if (v.isNull()) {
        return Datas::ZeroDateTime();
    }
    // Each branch gives either a valid date and time or the zero one: a date alone is taken at
    // midnight, and a time alone is placed on the zero date.
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : Datas::ZeroDateTime();
    case QMetaType::QTime:
        return QDateTime(Datas::ZeroDate(), v.toTime().isValid() ? v.toTime() : QTime(0, 0));
    case QMetaType::QString: {
        // TIME columns come as texts (they may pass 24 hours); a time of day is kept on the zero date.
        const QTime hora = Datas::FromHMS(v.toString());
        if (hora.isValid()) {
            return QDateTime(Datas::ZeroDate(), hora);
        }
        // A text that is not a time of day goes on to the general conversion, which may still read
        // it as a full date and time.
        [[fallthrough]];
    }
    default: {
        QDateTime d;
        FieldValues::FromVariant(v, d);
        return d.isValid() ? d : Datas::ZeroDateTime();
    }
    }
}

QList<TLinhaFortes> ConsultarFortes(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    QSqlQuery q(conexao.Db());
    // Rows are read once from first to last, so the driver need not keep them for moving back.
    // This has to be set before the statement runs.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ExecNamedSQL(q, sql, [&parametros](const QString &nome) {
        // A name missing from the map raises instead of being bound as NULL. A name that is
        // present with a null value is accepted.
        if (!parametros.contains(nome)) {
            throw Exception(QStringLiteral("Parâmetro %1 sem valor").arg(nome));
        }
        return parametros.value(nome);
    });
    QList<TLinhaFortes> linhas;
    while (q.next()) {
        linhas.append(TLinhaFortes(q.record()));
    }
    return linhas;
}

QList<TLinhaFortes> ConsultarFortes(TConsultaPreparada &consulta, TConexao &conexao, const QString &sql,
                                    const QVariantMap &parametros)
{
    // The query belongs to `consulta` and is reused by its next run, so the rows are copied into
    // the list before returning.
    QSqlQuery &q = consulta.Executar(conexao, sql, parametros);
    QList<TLinhaFortes> linhas;
    while (q.next()) {
        linhas.append(TLinhaFortes(q.record()));
    }
    return linhas;
}

QList<TLinhaFortes> ConsultarFortesPorCodigos(TConexao &conexao, const QString &antes, const QString &depois,
                                              const QList<qint64> &codigos, const QVariantMap &parametros)
{
    QList<qint64> ordenados = codigos;
    // std::unique drops only neighbouring duplicates, so the sort must come first. It also makes
    // the batches follow one another in ascending code order.
    std::sort(ordenados.begin(), ordenados.end());
    ordenados.erase(std::unique(ordenados.begin(), ordenados.end()), ordenados.end());
    // Limits the bound codes per statement: 1200 distinct codes run as batches of 500, 500 and
    // 200. With no codes the loop does not run, so an empty IN list is never sent.
    constexpr qsizetype lote = 500;
    QList<TLinhaFortes> linhas;
    for (qsizetype inicio = 0; inicio < ordenados.size(); inicio += lote) {
        QVariantMap valores = parametros;
        QStringList marcas;
        for (qsizetype i = inicio; i < std::min(inicio + lote, ordenados.size()); ++i) {
            // The numbering restarts in each batch, from codigo0 up to codigo499. A caller's
            // parameter with one of these names would be overwritten by the insert below.
            const QString nome = QStringLiteral("codigo%1").arg(i - inicio);
            marcas << QLatin1Char(':') + nome;
            valores.insert(nome, ordenados.at(i));
        }
        linhas += ConsultarFortes(conexao, antes + marcas.join(QStringLiteral(", ")) + depois, valores);
    }
    return linhas;
}

void TLoteFortes::Carregar(TConexao &conexao, const QString &antes, const QString &depois, const QList<qint64> &codigos,
                           const QString &campo, const QVariantMap &parametros)
{
    // Everything from an earlier load is dropped first, the failure included, so the same object
    // can be loaded again.
    m_linhas.clear();
    m_falhou = false;
    m_falha.clear();
    try {
        for (const TLinhaFortes &l : ConsultarFortesPorCodigos(conexao, antes, depois, codigos, parametros)) {
            m_linhas[l.Inteiro(campo)].append(l);
        }
    } catch (const Exception &e) {
        // Rows filed before the failure are discarded, so no document is answered from a partial
        // load; Linhas raises the stored message for whichever code is asked.
        m_linhas.clear();
        m_falhou = true;
        m_falha = e.message();
    }
}

QList<TLinhaFortes> TLoteFortes::Linhas(qint64 codigo) const
{
    if (m_falhou) {
        throw Exception(m_falha);
    }
    // A code with no rows gives an empty list, not an error.
    return m_linhas.value(codigo);
}

qint64 InteiroOu(const QString &texto, qint64 padrao)
{
    // The whole text must be a number within range: " 42 " gives 42, while "12a", an empty text or
    // a value too large for 64 bits gives `padrao`.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : padrao;
}

void TEscritorFortes::Executar(const QString &tipo, const std::function<void()> &passo)
{
    // Only the record lines are cleared. Erros is created once and keeps the messages of earlier
    // runs, and it must exist before Proteger, which appends to it without checking.
    clear();
    if (!Erros) {
        Erros = std::make_unique<QStringList>();
    }
    Proteger(tipo, passo);
}

void TEscritorFortes::Proteger(const QString &tipo, const std::function<void()> &passo)
{
    // Lines the step added before failing stay in the list. Exception is caught first for its own
    // message text, and the last handler turns anything else into a line as well, so one failed
    // step does not stop the writer.
    try {
        passo();
    } catch (const Exception &e) {
        Erros->append(tipo + QStringLiteral(": ") + e.message());
    } catch (const std::exception &e) {
        Erros->append(tipo + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Erros->append(tipo + QStringLiteral(": erro desconhecido"));
    }
}

} // namespace UBaseFortes
