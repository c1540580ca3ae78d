/*
 * Turns a text template with "<<name>>" markers into finished text. One table pairs each letter
 * field with its SQL expression, and the offered names, the query for one person and the select
 * list for recipient screens are all built from it, so they agree on names and order. A person's
 * row becomes name and text pairs, which the filling step then puts in place of the markers. The
 * contract names are a separate plain list with no columns behind them, so their values have to
 * come from the caller.
 */
#include "sales/UMalaDireta.h"

#include "core/Exception.h"
#include "core/UConexao.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <array>

namespace {

struct UMalaDireta_Coluna
{
    const char *Nome;
    // An SQL expression over the aliases p and ci; a query that uses it must define both.
    const char *Coluna;
};

// The letter fields with the column each is read from.
const std::array<UMalaDireta_Coluna, 20> UMalaDireta_ColunasCarta{{
    {"Cidade", "ci.cidade"},
    {"UF", "ci.uf"},
    {"Bairro", "p.bairro"},
    {"Celular", "p.cel"},
    {"CEP", "p.cep"},
    {"Cod_Cidade", "p.codCidade"},
    {"Complemento", "p.complemento"},
    {"CPF/CNPJ", "p.cpfCnpj"},
    {"e-mail", "p.email"},
    {"ID", "p.idPessoa"},
    {"IM", "p.im"},
    {"Logradouro", "p.logradouro"},
    {"Nome_Fantasia", "p.nomeFantasia"},
    {"Número", "p.numero"},
    {"OBS", "p.obs"},
    {"Razao_Social", "p.razaoSocial"},
    {"RG/IE", "p.rgIe"},
    {"Telefone", "p.tel"},
    {"Data", "CURDATE()"},
    {"Hora", "CURTIME()"},
}};

} // namespace

const QStringList &CamposCarta()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const QStringList campos = [] {
        QStringList l;
        for (const auto &c : UMalaDireta_ColunasCarta) {
            l << QString::fromUtf8(c.Nome);
        }
        return l;
    }();
    return campos;
}

const QStringList &CamposContrato()
{
    static const QStringList campos{
        QStringLiteral("Id_Venda"),
        QStringLiteral("Valor_Venda"),
        QStringLiteral("Valor_Venda_Ext"),
        QStringLiteral("Multa"),
        QStringLiteral("Juros"),
        QStringLiteral("Razao_Social"),
        QStringLiteral("CPF_CNPJ"),
        QStringLiteral("RG_IE"),
        QStringLiteral("IM"),
        QStringLiteral("UF"),
        QStringLiteral("Cidade"),
        QStringLiteral("Bairro"),
        QStringLiteral("Logradouro"),
        QStringLiteral("Número"),
        QStringLiteral("Complemento"),
        QStringLiteral("CEP"),
        QStringLiteral("OBS"),
        QStringLiteral("Celular"),
        QStringLiteral("Telefone"),
        QStringLiteral("Data_Atual"),
        QStringLiteral("Hora_Atual"),
        QStringLiteral("Razao_Social_Emp"),
        QStringLiteral("CNPJ_Emp"),
        QStringLiteral("IE_Emp"),
        QStringLiteral("UF_Emp"),
        QStringLiteral("Cidade_Emp"),
        QStringLiteral("Bairro_Emp"),
        QStringLiteral("Logradouro_Emp"),
        QStringLiteral("Numero_Emp"),
        QStringLiteral("Complemento_Emp"),
        QStringLiteral("CEP_Emp"),
        QStringLiteral("Telefone_Emp"),
        QStringLiteral("eMail_Emp"),
        QStringLiteral("Site_Emp"),
    };
    return campos;
}

QString TextoCampoMalaDireta(const QVariant &valor, QMetaType tipo)
{
    // Tested before the type, so a null date or number prints as empty text and not as a converted
    // default.
    if (valor.isNull() || !valor.isValid()) {
        return QString();
    }
    // The column's type wins over the value's own: a DECIMAL held as the text "1234.50" takes the
    // number branch and prints "1234,5".
    const int id = tipo.isValid() ? tipo.id() : valor.metaType().id();
    switch (id) {
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // High precision keeps the database's digits (a DECIMAL arrives as text); trailing zeros
        // of the fraction are not printed, as the data layer's float text has none.
        QString s =
            valor.metaType().id() == QMetaType::QString ? valor.toString() : QString::number(valor.toDouble(), 'f', 10);
        // Zeros are cut only after a decimal point: "10.00" becomes "10", while "100" has no point
        // and keeps its zeros.
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) {
                s.chop(1);
            }
            if (s.endsWith(QLatin1Char('.'))) {
                s.chop(1);
            }
            s.replace(QLatin1Char('.'), QLatin1Char(','));
        }
        return s;
    }
    default:
        return valor.toString();
    }
}

QString MarcadorMalaDireta(const QString &nome)
{
    return QStringLiteral("<<") + nome + QStringLiteral(">>");
}

// Copies the text between markers and swaps each known marker for its value. When a name occurs
// twice in the values, the first pair wins.
QString PreencherModeloMalaDireta(const QString &modelo, const TValoresMalaDireta &valores, Qt::CaseSensitivity caso)
{
    QString out;
    qsizetype i = 0;
    while (i < modelo.size()) {
        const qsizetype abre = modelo.indexOf(QLatin1String("<<"), i);
        if (abre < 0) {
            break;
        }
        const qsizetype fecha = modelo.indexOf(QLatin1String(">>"), abre + 2);
        if (fecha < 0) {
            break;
        }
        const QString nome = modelo.mid(abre + 2, fecha - abre - 2);
        // A pointer tells a known field with an empty value, whose marker is removed, from an
        // unknown name, whose marker stays.
        const QString *valor = nullptr;
        for (const auto &par : valores) {
            if (QString::compare(par.first, nome, caso) == 0) {
                valor = &par.second;
                break;
            }
        }
        // With "<<<Nome>>" the first try reads the name "<Nome", so one "<" is copied and the
        // search resumes at index 1, where "Nome" is found.
        if (!valor) {
            // Not one of ours: kept, and the search goes on from its second "<" ("<<<Nome>>").
            out += modelo.mid(i, abre + 1 - i);
            i = abre + 1;
            continue;
        }
        out += modelo.mid(i, abre - i);
        out += *valor;
        // Resumes after the marker in the template, so a value containing "<<" is not expanded.
        i = fecha + 2;
    }
    // Copies what follows the last marker, including an opening "<<" that is never closed.
    out += modelo.mid(i);
    return out;
}

TValoresMalaDireta LerCamposCarta(TConexao &conexao, qint64 idPessoa)
{
    QString colunas;
    for (size_t i = 0; i < UMalaDireta_ColunasCarta.size(); ++i) {
        // The aliases c0, c1 and so on stand in for the field names; the values are read back by
        // position, in table order.
        colunas += (i ? QStringLiteral(", ") : QString()) + QLatin1String(UMalaDireta_ColunasCarta[i].Coluna) +
                   QStringLiteral(" AS c%1").arg(i);
    }
    QSqlQuery q(conexao.Db());
    // Has to precede prepare, which is when the policy takes effect.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The left join keeps a person whose city code has no match; Cidade and UF then come out
    // empty.
    q.prepare(QStringLiteral("SELECT ") + colunas +
              QStringLiteral(" FROM pessoas p LEFT JOIN cidades ci ON ci.codCidade = p.codCidade "
                             "WHERE p.idPessoa = :idPessoa"));
    q.bindValue(QStringLiteral(":idPessoa"), idPessoa);
    if (!q.exec()) {
        throw Exception(QStringLiteral("Erro ao ler os dados da mala direta: ") + q.lastError().text());
    }
    TValoresMalaDireta valores;
    // An unknown person gives an empty list, with which a template keeps its markers as written.
    if (!q.next()) {
        return valores;
    }
    const QSqlRecord r = q.record();
    for (size_t i = 0; i < UMalaDireta_ColunasCarta.size(); ++i) {
        valores << qMakePair(QString::fromUtf8(UMalaDireta_ColunasCarta[i].Nome),
                             TextoCampoMalaDireta(q.value(int(i)), r.field(int(i)).metaType()));
    }
    return valores;
}

QString ColunasCartaSQL()
{
    QStringList colunas;
    for (const auto &c : UMalaDireta_ColunasCarta) {
        // The backticks are needed because names such as "CPF/CNPJ" and "e-mail" are not valid
        // bare SQL identifiers.
        colunas << QLatin1String(c.Coluna) + QStringLiteral(" AS `") + QString::fromUtf8(c.Nome) + QLatin1Char('`');
    }
    return colunas.join(QStringLiteral(", "));
}

QString PreencherCarta(const QString &modelo, const TValoresMalaDireta &valores)
{
    // Ignoring case lets "<<NOME_FANTASIA>>" match Nome_Fantasia, but accents still count:
    // "Numero" does not match "Número".
    return PreencherModeloMalaDireta(modelo, valores, Qt::CaseInsensitive);
}
