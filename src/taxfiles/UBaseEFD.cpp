/*
 * Gives the EFD block writers their common tools: collecting register lines, turning values into
 * fields closed by a bar, and reading the database. TBaseEFD holds a block's lines; AbrirBloco
 * writes the opening as if there were no data, and FecharBloco, called after the last register,
 * counts the lines and corrects that indicator. Errors go to a separate list that clearing the
 * lines does not touch. The free functions choose the layout version by the period's start and
 * build the SQL that decides which CST or CSOSN an item is reported with.
 */
#include "taxfiles/UBaseEFD.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "taxfiles/UProgressoEFD.h"

#include <QMetaType>
#include <QSqlError>

#include <algorithm>

namespace UBaseEFD {

namespace {

const QString UBaseEFD_Barra = QStringLiteral("|");

// Blanks and control characters at both ends go; what lies between stays.
QString UBaseEFD_Aparar(const QString &s)
{
    // The second loop stops at ini, so a text made of blanks alone ends with both indexes equal
    // and gives an empty string.
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && s.at(ini).unicode() <= 0x20) {
        ++ini;
    }
    while (fim > ini && s.at(fim - 1).unicode() <= 0x20) {
        --fim;
    }
    return s.mid(ini, fim - ini);
}

// Works on the raw integer, which holds four decimals, so no floating point enters. With two
// decimals, 1.2350 is raw 12350: divisor 100 gives q 123 and remainder 50, an exact half, and the
// odd q rises to 124, "1,24". 1.2250 gives q 122, which is even and stays, "1,22".
QString UBaseEFD_Decimal(Currency value, int decimais)
{
    // A negative count of decimals is treated as zero.
    decimais = std::max(decimais, 0);
    const int escritas = std::min(decimais, 4);
    const qint64 raw = value.raw();
    const bool negativo = raw < 0;
    // Negating as unsigned also handles the lowest qint64, whose positive value does not fit the
    // signed type.
    const quint64 modulo = negativo ? quint64(0) - quint64(raw) : quint64(raw);
    quint64 divisor = 1;
    for (int i = escritas; i < 4; ++i) {
        divisor *= 10;
    }
    quint64 q = modulo / divisor;
    const quint64 r = modulo % divisor;
    if (divisor > 1) {
        const quint64 metade = divisor / 2;
        if (r > metade || (r == metade && (q & 1U) != 0)) {
            ++q;
        }
    }
    QString digitos = QString::number(q);
    // Pads so that at least one digit stands before the comma: 0.05 with two decimals has q 5,
    // padded to "005" and written "0,05".
    if (digitos.size() <= escritas) {
        digitos = QString(escritas + 1 - digitos.size(), QLatin1Char('0')) + digitos;
    }
    QString s =
        escritas > 0 ? digitos.left(digitos.size() - escritas) + QLatin1Char(',') + digitos.right(escritas) : digitos;
    // The raw value has no digits beyond the fourth decimal, so further places are filled with
    // zeros.
    if (decimais > 4) {
        s += QString(decimais - 4, QLatin1Char('0'));
    }
    // A value that rounds to zero carries no sign.
    if (negativo && q != 0) {
        s.prepend(QLatin1Char('-'));
    }
    return s;
}

// A run of two or more letters sets a minimum width: 5 gives "05" for two letters and "5" for one.
// Longer numbers are not cut.
QString UBaseEFD_Numero(int valor, qsizetype letras)
{
    return letras >= 2 ? QString::number(valor).rightJustified(int(letras), QLatin1Char('0')) : QString::number(valor);
}

// Day (d), month (m; minutes right after an hour), year (y), hour (h), minute (n), second (s)
// and millisecond (z) letters in runs; any other character is written as it is.
QString UBaseEFD_Data(const QDateTime &valor, const QString &formato)
{
    const QDateTime v = valor.isValid() ? valor : Datas::ZeroDateTime();
    const QDate d = v.date();
    const QTime t = v.time();
    QString out;
    // Tells the two meanings of "m" apart. Other letters reset it but separators do not, so in
    // "hh:mm" the "mm" is read as minutes, while in "ddmmyyyy" it is the month: 5 March 2024 gives
    // "05032024".
    bool depoisDeHora = false;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato.at(i).toLower();
        qsizetype n = 1;
        while (i + n < formato.size() && formato.at(i + n).toLower() == c) {
            ++n;
        }
        switch (c.unicode()) {
        case 'd':
            out += UBaseEFD_Numero(d.day(), n);
            depoisDeHora = false;
            break;
        case 'm':
            out += depoisDeHora ? UBaseEFD_Numero(t.minute(), n) : UBaseEFD_Numero(d.month(), n);
            depoisDeHora = false;
            break;
        case 'y':
            // One or two letters give the last two digits of the year, three or more the full
            // four: 2024 is "24" or "2024".
            out += n <= 2 ? UBaseEFD_Numero(d.year() % 100, 2) : UBaseEFD_Numero(d.year(), 4);
            depoisDeHora = false;
            break;
        case 'h':
            out += UBaseEFD_Numero(t.hour(), n);
            depoisDeHora = true;
            break;
        case 'n':
            out += UBaseEFD_Numero(t.minute(), n);
            depoisDeHora = false;
            break;
        case 's':
            out += UBaseEFD_Numero(t.second(), n);
            depoisDeHora = false;
            break;
        case 'z':
            out += UBaseEFD_Numero(t.msec(), 3);
            depoisDeHora = false;
            break;
        default:
            // Copied from the format itself, not from the lowered c, so literal text keeps its
            // case.
            out += formato.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace

// The connection is dereferenced without a test and must not be null. The query comes back
// executed but before its first row, so the caller has to call next() before reading a column.
QSqlQuery AbrirConsulta(TConexao *conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao->Db());
    // Both settings must come before the query is executed to apply to its result. High precision
    // asks the driver for numbers as text, which lets DecimalCampo read a DECIMAL without passing
    // through a double.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        throw Exception(q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

// Expects the query to stand on a row, as DecimalCampo does.
QString TextoCampo(const QSqlQuery &q, int coluna)
{
    const QVariant v = q.value(coluna);
    return v.isNull() ? QString() : v.toString();
}

Currency DecimalCampo(const QSqlQuery &q, int coluna)
{
    const QVariant v = q.value(coluna);
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// Stops at the first missing entry, so one message names one table or column. DATABASE() limits
// the search to the connection's current schema; a table of the same name elsewhere on the server
// does not count.
void ExigirTabelas(TConexao *conexao, const QList<QPair<QString, QString>> &exigidas)
{
    for (const auto &[tabela, coluna] : exigidas) {
        QSqlQuery q =
            coluna.isEmpty()
                ? AbrirConsulta(conexao,
                                QStringLiteral("SELECT 1 FROM information_schema.tables "
                                               "WHERE table_schema = DATABASE() AND table_name = ?"),
                                {tabela})
                : AbrirConsulta(conexao,
                                QStringLiteral("SELECT 1 FROM information_schema.columns WHERE "
                                               "table_schema = DATABASE() AND table_name = ? AND column_name = ?"),
                                {tabela, coluna});
        if (!q.next()) {
            throw Exception(coluna.isEmpty() ? QStringLiteral("A tabela ") + tabela +
                                                   QStringLiteral(" não existe no banco de dados.")
                                             : QStringLiteral("A coluna ") + coluna + QStringLiteral(" da tabela ") +
                                                   tabela + QStringLiteral(" não existe no banco de dados."));
        }
    }
}

// The order matters: control characters become blanks first, so those at the ends are trimmed with
// the other blanks. The bar is replaced because it would otherwise close the field early and shift
// those after it.
QString TextoEFD(const QString &value)
{
    // No control character inside a field (Guia Prático, chapter III, field formats): a line
    // break or tab would break the register, the code page would write "?" for the others.
    QString t = value;
    for (QChar &c : t) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
            c = QLatin1Char(' ');
        }
    }
    QString s = RemoveSpecialChars(UBaseEFD_Aparar(t), false);
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    return s;
}

// In "|C001|1|" index 6 is the indicator, which holds only for a block named by a single
// character. A shorter line is left alone.
void IndicadorComDados(QString &linha)
{
    if (linha.size() > 6) {
        linha[6] = QLatin1Char('0');
    }
}

TBaseEFD::TBaseEFD(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw Exception(QStringLiteral("Informe um conector."));
    }
}

TBaseEFD::~TBaseEFD() = default;

// A field that is not reported still writes its bar, here and in the other overloads, so the
// fields after it keep their positions.
QString TBaseEFD::GetStrEFD(const QString &value, bool informar)
{
    return informar ? TextoEFD(value) + UBaseEFD_Barra : UBaseEFD_Barra;
}

QString TBaseEFD::GetStrEFD(qint64 value, bool informar)
{
    return informar ? QString::number(value) + UBaseEFD_Barra : UBaseEFD_Barra;
}

QString TBaseEFD::GetStrEFD(Currency value, int qDecimais, bool informar)
{
    return informar ? UBaseEFD_Decimal(value, qDecimais) + UBaseEFD_Barra : UBaseEFD_Barra;
}

QString TBaseEFD::GetStrEFD(const QDateTime &value, const QString &formato, bool informar)
{
    return informar ? UBaseEFD_Data(value, formato) + UBaseEFD_Barra : UBaseEFD_Barra;
}

// An invalid date is passed on as an invalid date-time, which UBaseEFD_Data turns into the zero
// date.
QString TBaseEFD::GetStrEFD(const QDate &value, const QString &formato, bool informar)
{
    return GetStrEFD(value.isValid() ? value.startOfDay() : QDateTime(), formato, informar);
}

QString TBaseEFD::GetStrEFD(const QVariant &value, bool informar)
{
    // An invalid variant counts as a field left out on purpose and raises no error. It must be
    // tested before isNull, which is true for it as well and would log one.
    if (!informar || !value.isValid()) {
        return UBaseEFD_Barra;
    }
    if (value.isNull()) {
        AddErro(fRegistroAtual, fIdAtual, QStringLiteral("Campo sem valor (nulo) no registro."));
        return UBaseEFD_Barra;
    }
    QString s;
    const int tipo = value.typeId();
    // Currency is a registered custom type whose id is known only at run time, so it cannot be a
    // case label of the switch.
    if (tipo == qMetaTypeId<Currency>()) {
        s = value.value<Currency>().toPlain(QLatin1Char(','));
    } else {
        switch (tipo) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written "0,3".
            s = QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
            break;
        case QMetaType::QDate:
            s = Datas::ToBR(value.toDate());
            break;
        case QMetaType::QDateTime:
            s = Datas::ToBRDateTime(value.toDateTime());
            break;
        case QMetaType::Bool:
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        default:
            s = value.toString();
            break;
        }
    }
    return s + UBaseEFD_Barra;
}

// The list keeps growing when a block is written again, since Clear empties the lines alone;
// LimparErros starts it afresh.
void TBaseEFD::AddErro(const QString &registro, const QString &id, const QString &mensagem)
{
    fLstErros.append(PadLeft(registro, QStringLiteral(" "), 4) + QStringLiteral(": ") +
                     PadLeft(id, QStringLiteral(" "), 12) + QStringLiteral(" - ") + mensagem);
}

// Call it before formatting a row's fields, or the error of a Null will name the register and row
// set earlier.
void TBaseEFD::RegistroAtual(const QString &registro, const QString &id)
{
    fRegistroAtual = registro;
    fIdAtual = id;
}

void TBaseEFD::AbrirBloco(const QString &bloco)
{
    Add(UBaseEFD_Barra + bloco + QStringLiteral("001|1|"));
}

// Count() + 1 includes the closing line itself, not yet added. An opening and three registers make
// 4 lines, so block C closes with "|C990|5|"; 5 is above the 2 fixed lines and the indicator
// becomes "0". With the opening alone it writes "|C990|2|" and the indicator stays "1". A block
// with one fixed line ahead of its opening passes 1 and 3.
void TBaseEFD::FecharBloco(const QString &bloco, qsizetype linhaAbertura, qsizetype linhasFixas)
{
    Add(UBaseEFD_Barra + bloco + QStringLiteral("990|") + GetStrEFD(qint64(Count() + 1)));
    if (Count() > linhasFixas && linhaAbertura < Count()) {
        IndicadorComDados(fLinhas[linhaAbertura]);
    }
}

// Clearing first makes the count right: the result is the opening with indicator "1" and a closing
// that counts 2.
void TBaseEFD::EscreverBlocoVazio(const QString &bloco)
{
    Clear();
    AbrirBloco(bloco);
    FecharBloco(bloco);
}

void TBaseEFD::Detalhe(const QString &texto)
{
    if (fProgresso) {
        fProgresso->Mostrar(QString(), texto);
    }
}

const QList<TVersaoLeiaute> &VersoesLeiaute()
{
    // Built once, on first use, in ascending order of year; ExigirVersaoLeiaute relies on that
    // order when it names the first and last dates served.
    static const QList<TVersaoLeiaute> t = [] {
        QList<TVersaoLeiaute> v;
        // One layout per calendar year from 2019 (013) to 2026 (020).
        for (int ano = 2019; ano <= 2026; ++ano) {
            // The code rises by one each year: 2023 gives 13 + 4 = 17.
            v.append({13 + (ano - 2019), QDate(ano, 1, 1), QDate(ano, 12, 31)});
        }
        return v;
    }();
    return t;
}

// The status must be exactly "C", while the reason may have blanks around it, differ in case and
// go on after the prefix.
bool Denegado(const QString &stMov, const QString &motivoCancelamento)
{
    return stMov == QLatin1String("C") &&
           motivoCancelamento.trimmed().startsWith(QLatin1String("USO DENEGADO"), Qt::CaseInsensitive);
}

QString CodigoAliquotaECF(const QString &codigo)
{
    const QString c = codigo.trimmed().toUpper();
    QString digitos;
    for (const QChar ch : c) {
        if (ch.isDigit()) {
            digitos += ch;
        }
    }
    // Three forms count as taxed: two digits, a point and two digits; four bare digits; or a code
    // with a "T" that ends in four digits. Comparing the last four characters with the last four
    // digits proves that ending: "01T1800" has the digits "011800", and both sides give "1800".
    const bool taxado = (c.size() == 5 && c.at(2) == QLatin1Char('.') && digitos.size() == 4) ||
                        (c.size() == 4 && digitos.size() == 4) ||
                        (c.contains(QLatin1Char('T')) && digitos.size() >= 4 && c.right(4) == digitos.right(4));
    if (taxado) {
        return digitos.right(4);
    }
    // Codes that are not taxed rates end here; an empty code stays empty.
    return c.left(1);
}

// Both ends of a range are included, so 31 December 2024 still gives 18. An invalid date matches
// no range and gives 0.
int VersaoLeiaute(const QDate &inicio)
{
    for (const TVersaoLeiaute &v : VersoesLeiaute()) {
        if (inicio.isValid() && inicio >= v.Inicio && inicio <= v.Fim) {
            return v.Codigo;
        }
    }
    return 0;
}

// Returns SQL text, not a code: the query that embeds it must use the aliases i and p. The column
// name is joined into the text as it is, so it has to be one of the fixed names. An entry is
// recognised by a CFOP starting with 1, 2 or 3.
QString ColunaCst(TOrigemCSTs origem, const char *coluna, int crt)
{
    const QString c = QLatin1String(coluna);
    const QString entrada = QStringLiteral("LEFT(i.codCfop, 1) IN ('1', '2', '3')");
    // PIS and COFINS columns skip this branch even under CRT 1 or 4 and follow the general rule
    // below.
    if ((crt == 1 || crt == 4) && c == QLatin1String("cstICMS")) {
        // A declarant of the Simples Nacional books its entries under its own regime (Guia
        // Prático EFD ICMS/IPI 3.0.3, C170 field 10: exits with the CSOSN of table B, entries
        // with the CST_ICMS "sob o enfoque do declarante"), never with the supplier's CST: the
        // CSOSN the entry was booked with (the movement as the source), the product's entry
        // CSOSN, 500 for goods whose ST was charged before (the supplier's CST x10, x30, x60,
        // x70 or CSOSN 201 to 203 and 500, CFOP 1403/2403), else the product's own CSOSN. No
        // CSOSN at all leaves the code empty, which the block reports.
        const auto csosn = [](const QString &col) {
            return QStringLiteral("IF(TRIM(%1) IN ('101', '102', '103', '201', '202', '203', '300', '400', '500', "
                                  "'900'), TRIM(%1), NULL)")
                .arg(col);
        };
        // The last two digits are compared only in codes of two or three characters, so "60" and
        // "060" both lead to 500.
        const QString st =
            QStringLiteral("IF(i.codCfop IN ('1403', '2403') OR TRIM(i.cstICMS) IN ('201', '202', '203', '500') OR "
                           "(LENGTH(TRIM(i.cstICMS)) IN (2, 3) AND RIGHT(TRIM(i.cstICMS), 2) IN ('10', '30', '60', "
                           "'70')), '500', NULL)");
        QStringList ordem;
        if (origem == TOrigemCSTs::cstMovimentacao) {
            ordem << csosn(QStringLiteral("i.cstICMS"));
        }
        // COALESCE takes the first source that is not NULL. For a supplier's "060" and a product
        // without an entry CSOSN, the earlier sources give NULL and the second expression here
        // gives '500', ahead of the product's own CSOSN.
        ordem << csosn(QStringLiteral("p.cstICMSEnt")) << st << csosn(QStringLiteral("p.cstICMS"));
        // An exit takes its column unfiltered, from the item or from the product according to the
        // source.
        const QString saida =
            origem == TOrigemCSTs::cstMovimentacao ? QStringLiteral("i.cstICMS") : QStringLiteral("p.cstICMS");
        return QStringLiteral("(CASE WHEN ") + entrada + QStringLiteral(" THEN COALESCE(") +
               ordem.join(QStringLiteral(", ")) + QStringLiteral(") ELSE ") + saida + QStringLiteral(" END)");
    }
    if (origem == TOrigemCSTs::cstMovimentacao) {
        return QStringLiteral("i.") + c;
    }
    // An entry is booked with the buyer's codes, never the product's exit ones: the product's
    // entry column, or the code the supplier's note brought when the product has none (Guia
    // Prático EFD ICMS/IPI, tables 4.3.3/4.3.4: an acquisition's PIS/COFINS CST is 50 to 99).
    return QStringLiteral("(CASE WHEN ") + entrada + QStringLiteral(" THEN COALESCE(NULLIF(p.") + c +
           QStringLiteral("Ent, ''), i.") + c + QStringLiteral(") ELSE p.") + c + QStringLiteral(" END)");
}

QString CodVersao(int versao)
{
    return QString::number(versao).rightJustified(3, QLatin1Char('0'));
}

// The start date alone chooses the version; the end date serves the message.
int ExigirVersaoLeiaute(const QDate &inicio, const QDate &fim)
{
    const int v = VersaoLeiaute(inicio);
    if (v == 0) {
        throw Exception(QStringLiteral("Não há versão do leiaute da EFD ICMS/IPI para o período de ") +
                        inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                        fim.toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(": o arquivo só pode ser gerado para períodos iniciados de ") +
                        VersoesLeiaute().first().Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                        VersoesLeiaute().last().Fim.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'));
    }
    return v;
}

} // namespace UBaseEFD
