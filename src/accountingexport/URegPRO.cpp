/*
 * Selects products in one of two ways and writes a PRO record and then an OUM record for each. In
 * mode tpSped the products come from the movements and services of the period; otherwise they come
 * from the list given to SetListaIIV, and the dates are not used. Both ways share the same columns
 * and ordering, so a single loop serves both. In that loop the product's unit is first reduced to
 * a known commercial unit and then looked up for the two codes that the record carries.
 */
#include "accountingexport/URegPRO.h"

#include "core/Exception.h"
#include "core/UConstantes.h"

#include <QHash>
#include <QVariantMap>

// The lookup is exact, so callers pass a code in capitals; Gerar passes the result of
// URegPRO_Unidade. KG, L, M, M2, M3 and PAR have a first code of their own, while the others share
// "8" and differ in the second: CX gives "8" and "6".
TUnidadeFortes UnidadesFortes(const QString &unidade)
{
    static const QHash<QString, TUnidadeFortes> codigos{
        {QStringLiteral("KG"), {QStringLiteral("6"), QStringLiteral("14")}},
        {QStringLiteral("L"), {QStringLiteral("1"), QStringLiteral("17")}},
        {QStringLiteral("M"), {QStringLiteral("2"), QStringLiteral("21")}},
        {QStringLiteral("M2"), {QStringLiteral("3"), QStringLiteral("18")}},
        {QStringLiteral("M3"), {QStringLiteral("4"), QStringLiteral("19")}},
        {QStringLiteral("PAR"), {QStringLiteral("5"), QStringLiteral("24")}},
        {QStringLiteral("BD"), {QStringLiteral("8"), QStringLiteral("3")}},
        {QStringLiteral("CTE"), {QStringLiteral("8"), QStringLiteral("5")}},
        {QStringLiteral("CT"), {QStringLiteral("8"), QStringLiteral("4")}},
        {QStringLiteral("CX"), {QStringLiteral("8"), QStringLiteral("6")}},
        {QStringLiteral("DZ"), {QStringLiteral("8"), QStringLiteral("8")}},
        {QStringLiteral("EMB"), {QStringLiteral("8"), QStringLiteral("9")}},
        {QStringLiteral("FD"), {QStringLiteral("8"), QStringLiteral("11")}},
        {QStringLiteral("GF"), {QStringLiteral("8"), QStringLiteral("12")}},
        {QStringLiteral("GL"), {QStringLiteral("8"), QStringLiteral("13")}},
        {QStringLiteral("MIL"), {QStringLiteral("8"), QStringLiteral("20")}},
        {QStringLiteral("PCT"), {QStringLiteral("8"), QStringLiteral("23")}},
        {QStringLiteral("PC"), {QStringLiteral("8"), QStringLiteral("25")}},
        {QStringLiteral("RES"), {QStringLiteral("8"), QStringLiteral("26")}},
        {QStringLiteral("SC"), {QStringLiteral("8"), QStringLiteral("27")}},
        {QStringLiteral("TON"), {QStringLiteral("8"), QStringLiteral("28")}},
        {QStringLiteral("VD"), {QStringLiteral("8"), QStringLiteral("30")}},
    };
    return codigos.value(unidade, TUnidadeFortes{QStringLiteral("8"), QStringLiteral("29")});
}

namespace {

// The code itself when it is one of the commercial units (exact, case-sensitive), else "UN".
QString URegPRO_Unidade(const QString &un)
{
    // Capitals come first, so "kg" matches a table entry "KG". Spaces are not trimmed, so "KG "
    // falls through to "UN".
    const QString codigo = un.toUpper();
    for (const TUnidadeMedida &u : UnidadesMedida) {
        if (codigo == QLatin1String(u.Codigo)) {
            return codigo;
        }
    }
    return QStringLiteral("UN");
}

} // namespace

void TPRO::Gerar()
{
    Executar(QStringLiteral("PRO"), [this]() {
        const QString selecao =
            QStringList{
                QStringLiteral("SELECT"),
                QStringLiteral("  p.idProduto,"),
                QStringLiteral("  p.idgrupoProduto,"),
                QStringLiteral("  p.nome,"),
                QStringLiteral("  p.ncm,"),
                QStringLiteral("  p.un,"),
                QStringLiteral("  p.codBarras,"),
                QStringLiteral("  p.pRedICMS,"),
                QStringLiteral("  p.cstCOFINSEnt,"),
                QStringLiteral("  p.cstPISEnt,"),
                QStringLiteral("  p.cstCOFINS,"),
                QStringLiteral("  p.cstPIS,"),
                QStringLiteral("  p.cest,"),
                QStringLiteral("  p.status"),
                QStringLiteral("FROM produtos AS p"),
            }
                .join(QLatin1Char('\n'));
        const QString ordem = QStringLiteral("\nORDER BY p.idProduto");

        QList<UBaseFortes::TLinhaFortes> linhas;
        if (Tipo == TTipoPRO::tpSped) {
            // A product qualifies through either subquery, and both use the same two period
            // parameters. The "VB" exclusion applies to movements only. Since IN only tests
            // membership, a product moved many times still yields one row.
            const QString sql =
                selecao +
                QStringLiteral("\nWHERE p.idProduto IN (SELECT mi.idProduto FROM itens AS mi JOIN movimentacao AS m ON "
                               "(m.idMovimentacao = mi.idMovimentacao) WHERE m.tpNota <> \"VB\" AND m.dtMovimentacao "
                               "BETWEEN :inicio AND :fim)\n"
                               "   OR p.idProduto IN (SELECT si.idProduto FROM servicos_itens AS si JOIN servicos AS s "
                               "ON (s.idServico = si.idServico) WHERE s.dtEmissao BETWEEN :inicio AND :fim)\n"
                               "GROUP BY p.idProduto") +
                ordem;
            linhas = UBaseFortes::ConsultarFortes(
                m_conexao, sql, {{QStringLiteral("inicio"), DtInicio}, {QStringLiteral("fim"), DtFim}});
        } else {
            const QStringList lista = fLst ? fLst() : QStringList();
            // A list that was never set and one without items are treated alike: the query runs
            // without a WHERE and exports every product.
            if (lista.isEmpty()) {
                linhas = UBaseFortes::ConsultarFortes(m_conexao, selecao + ordem);
            } else {
                QList<qint64> codigos;
                for (const QString &c : lista) {
                    bool ok = false;
                    // " 12 " is accepted as 12, while an empty or non-numeric code throws. This
                    // happens before the query runs, so one bad code stops the export before any
                    // PRO record is appended.
                    codigos << c.trimmed().toLongLong(&ok);
                    if (!ok) {
                        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(c));
                    }
                }
                linhas = UBaseFortes::ConsultarFortesPorCodigos(m_conexao,
                                                                selecao + QStringLiteral("\nWHERE p.idProduto IN ("),
                                                                QStringLiteral(")") + ordem, codigos);
            }
        }

        for (const UBaseFortes::TLinhaFortes &l : linhas) {
            const QString idProduto = l.Texto(QStringLiteral("idProduto"));
            try {
                const QString grupo = l.Texto(QStringLiteral("idgrupoProduto"));
                // A missing group is only reported in Erros; the record is still written, with
                // that field empty.
                if (grupo.isEmpty()) {
                    Erros->append(QStringLiteral("PRO ") + idProduto +
                                  QStringLiteral(" Campo Grupo do produto em branco."));
                }
                const QString un = l.Texto(QStringLiteral("un"));
                const QString unidade = URegPRO_Unidade(un);
                // "UN" has no entry in UnidadesFortes, so a unit outside the commercial table ends
                // up as "UN", "8" and "29". A product in "KG", when the table lists it, gets "KG",
                // "6" and "14".
                const TUnidadeFortes fortes = UnidadesFortes(unidade);
                const QString cstCOFINS = l.Texto(QStringLiteral("cstCOFINS"));
                const QString cstPIS = l.Texto(QStringLiteral("cstPIS"));

                QString s = QStringLiteral("PRO");
                s += GetStrFortes(idProduto);
                s += GetStrFortes(l.Texto(QStringLiteral("nome")));
                s += GetStrFortes(idProduto);
                s += GetStrFortes(l.Texto(QStringLiteral("ncm")));
                s += GetStrFortes(unidade);
                s += GetStrFortes(fortes.Campo6);
                s += GetStrFortes(fortes.Campo7);
                // The runs of empty fields hold the positions of what follows. When one of them
                // gains a value, reduce the neighbouring count by one so that the later fields do
                // not shift.
                s += GetStrVazios(1);
                s += GetStrFortes(grupo);
                s += GetStrVazios(1);
                s += GetStrFortes(l.Texto(QStringLiteral("codBarras")));
                s += GetStrFortes(l.Decimal(QStringLiteral("pRedICMS")), 2);
                s += GetStrVazios(3);
                s += GetStrFortes(l.Texto(QStringLiteral("cstCOFINSEnt")));
                s += GetStrFortes(l.Texto(QStringLiteral("cstPISEnt")));
                s += GetStrVazios(5);
                // Any status other than "A", an empty one included, gives "S".
                s += GetStrFortes(l.Texto(QStringLiteral("status")) == QLatin1String("A") ? "N" : "S");
                s += GetStrVazios(13);
                s += GetStrFortes("N");
                s += GetStrVazios(2);
                s += GetStrFortes(l.Texto(QStringLiteral("cest")));
                s += GetStrVazios(3);
                // Four flags from the product's exit CSTs, not from the entry ones written
                // earlier: "05" for COFINS and PIS, then "04" for COFINS and PIS. The comparison
                // is textual, so "5" without its zero does not count.
                s += GetStrFortes(cstCOFINS == QLatin1String("05"));
                s += GetStrFortes(cstPIS == QLatin1String("05"));
                s += GetStrFortes(cstCOFINS == QLatin1String("04"));
                s += GetStrFortes(cstPIS == QLatin1String("04"));
                append(s);

                // This record carries the unit as stored, not the normalised one of PRO: a product
                // in "kg" has "kg" here even when PRO says "KG". The UND records also use the
                // stored text, so the two agree.
                QString oum = QStringLiteral("OUM");
                oum += GetStrFortes(idProduto);
                oum += GetStrFortes(un);
                oum += GetStrFortes("1");
                oum += GetStrVazios(1);
                append(oum);
            } catch (const Exception &e) {
                // Adds the product's id to the message so that the failing row can be found.
                // Throwing again ends the loop, so the products after it are not processed.
                throw Exception(QStringLiteral("id-") + idProduto + QStringLiteral(" erro: ") + e.message());
            }
        }
    });
}
