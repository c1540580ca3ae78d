/*
 * Turns the coded columns of a prospecting visit into captions and builds the SQL that lists and
 * reports visits. Two constant tables hold the situation and reaction texts, and both the caption
 * functions and the filter index into them, so their order is part of the contract.
 * CondicoesProspeccao returns conditions with named values that fit the open WHERE at the end of
 * SqlBaseRelatorioProspeccao. Only the operator lookup touches the connection; the rest works on
 * its arguments alone.
 */
#include "relations/UProspeccao.h"

#include "core/UConexao.h"
#include "sales/RegrasPedidos.h"

namespace {

// The position matters as well as the code: filter value 1 selects the first row and 4 the last,
// and CodigosSituacaoProspeccao hands out the same order.
const char *const UProspeccao_Situacoes[][2] = {
    {"A", "Aguardando"}, {"N", "Negociando"}, {"C", "Cancelada"}, {"F", "Finalizada"}};
// The index is the stored reaction number. The CASE in SqlBaseRelatorioProspeccao repeats these
// texts, so a change here has to be made there too.
const char *const UProspeccao_Reacoes[] = {"Indiferente", "Receptivo", "Demonstrou Interesse", "Outros"};

} // namespace

QString SituacaoProspeccao(const QString &status)
{
    const QString s = status.trimmed().toUpper();
    for (const auto &par : UProspeccao_Situacoes) {
        if (s == QLatin1String(par[0])) {
            return QString::fromUtf8(par[1]);
        }
    }
    return QString();
}

QStringList CodigosSituacaoProspeccao()
{
    QStringList r;
    for (const auto &par : UProspeccao_Situacoes) {
        r << QString::fromLatin1(par[0]);
    }
    return r;
}

QString ReacaoProspeccao(const QVariant &reacao)
{
    bool ok = false;
    // Going through text makes NULL fail the conversion and yield an empty caption; a direct toInt
    // would turn it into 0, "Indiferente".
    const int n = reacao.toString().trimmed().toInt(&ok);
    return ok && n >= 0 && n < 4 ? QString::fromUtf8(UProspeccao_Reacoes[n]) : QString();
}

QStringList ReacoesProspeccao()
{
    QStringList r;
    for (const char *t : UProspeccao_Reacoes) {
        r << QString::fromUtf8(t);
    }
    return r;
}

QString OrcamentoProspeccao(const QVariant &solicitouOrcamento)
{
    return !solicitouOrcamento.isNull() && solicitouOrcamento.toString() == QLatin1String("S") ? QStringLiteral("Sim")
                                                                                             : QStringLiteral("Não");
}

QStringList CondicoesProspeccao(const TFiltroProspeccao &f, QVariantMap &p)
{
    // Conditions and values are added in pairs, so no placeholder is left unbound. The period is
    // required; the other filters join only when set. Entries already in p stay there.
    QStringList c;
    c << QStringLiteral("pr.dtProspeccao BETWEEN :inicio AND :fim");
    p.insert(QStringLiteral("inicio"), f.Inicio);
    p.insert(QStringLiteral("fim"), f.Fim);
    if (f.IdVendedor) {
        c << QStringLiteral("pr.idVendedor = :idVendedor");
        p.insert(QStringLiteral("idVendedor"), *f.IdVendedor);
    }
    if (f.SolOrcamento == 1 || f.SolOrcamento == 2) {
        c << QStringLiteral("pr.solicitouOrcamento = :solicitouOrcamento");
        p.insert(QStringLiteral("solicitouOrcamento"), f.SolOrcamento == 1 ? QStringLiteral("S") : QStringLiteral("N"));
    }
    if (f.Situacao >= 1 && f.Situacao <= 4) {
        c << QStringLiteral("pr.status = :status");
        // The choice counts from 1 because 0 means no filter: 3 reads row 2 and binds "C".
        p.insert(QStringLiteral("status"), QString::fromLatin1(UProspeccao_Situacoes[f.Situacao - 1][0]));
    }
    if (f.Reacao >= 1 && f.Reacao <= 4) {
        c << QStringLiteral("pr.reacao = :reacao");
        // Same shift for the number stored in the column: choice 2 binds 1, "Receptivo".
        p.insert(QStringLiteral("reacao"), f.Reacao - 1);
    }
    return c;
}

QString MarcadorProspeccao(const QString &coordenadas, const QString &nome, const QString &nomeVendedor,
                           const QDate &data, const QTime &hora)
{
    return coordenadas + QLatin1Char('|') + nome + QStringLiteral("\\n") + nomeVendedor + QLatin1Char(' ') +
           data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + hora.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<qint64> VendedorDoOperadorProspeccao(TConexao &conexao, int idOperador)
{
    // Without an operator there is nobody to look up, so the database is not asked.
    if (idOperador <= 0) {
        return std::nullopt;
    }
    const int id = RegrasPedidos::VendedorDoOperador(conexao, idOperador);
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QString ConferirVendaProspeccao(const QVariant &solicitouOrcamento, const QVariant &idVenda)
{
    const bool solicitou = !solicitouOrcamento.isNull() && solicitouOrcamento.toString() == QLatin1String("S");
    // NULL and 0 both mean that no sale was chosen.
    if (solicitou && (idVenda.isNull() || idVenda.toLongLong() == 0)) {
        return QStringLiteral("Selecione uma Venda para esta Prospecção.");
    }
    return QString();
}

QStringList SqlBaseRelatorioProspeccao()
{
    // The open WHERE (1=1) comes last so that each condition can be appended with AND. A visit
    // without a time is shown at 00:00, and the LEFT JOIN keeps visits whose seller has no person
    // row.
    return {
        QStringLiteral("SELECT pr.idProspeccao, pr.idVendedor, p.razaoSocial AS nomeVendedor, pr.reacao,"),
        QStringLiteral("       CASE pr.reacao WHEN 0 THEN 'Indiferente' WHEN 1 THEN 'Receptivo' WHEN 2 THEN"
                       " 'Demonstrou Interesse' WHEN 3 THEN 'Outros' ELSE '' END AS nomeReacao,"),
        QStringLiteral("       pr.solicitouOrcamento,"
                       " CASE WHEN pr.solicitouOrcamento = 'S' THEN 'Sim' ELSE 'Não' END AS orcamento,"),
        QStringLiteral("       DATE_FORMAT(TIMESTAMP(pr.dtProspeccao, COALESCE(pr.hrProspeccao, '00:00:00')),"
                       " '%d/%m/%Y %H:%i') AS dtHrProspeccao,"),
        QStringLiteral("       pr.nome, pr.responsavel,"),
        QStringLiteral("       CASE WHEN COALESCE(pr.tel, '') <> '' AND COALESCE(pr.cel, '') <> '' THEN"
                       " CONCAT(pr.tel, '/', pr.cel) ELSE CONCAT(COALESCE(pr.tel, ''), COALESCE(pr.cel, '')) END AS"
                       " telCel,"),
        QStringLiteral("       pr.obs, pr.coordenadas, UPPER(pr.status) AS status"),
        QStringLiteral("  FROM prospeccao pr"),
        QStringLiteral("  LEFT JOIN pessoas p ON p.idPessoa = pr.idVendedor"),
        QStringLiteral(" WHERE (1=1)"),
    };
}
