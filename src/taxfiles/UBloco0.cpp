/*
 * Builds the lines of block 0 from the program-wide company record and from SQL over the movement,
 * item and product tables. GetStrings is the way in: it resets the object, then calls one method
 * per register in file order. The product keys are collected once, after the participants, and
 * that one set drives both the units and the items. Along the way the participants, units and
 * items written are noted for other blocks to read afterwards. The dates and ItensEstoque must be
 * set before the call.
 */
#include "taxfiles/UBloco0.h"

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UValidadores.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace UBloco0 {

namespace {

const QString UBloco0_Data = QStringLiteral("ddmmyyyy");

// "(1, 5, 9)": the list is built from integer keys only, never from text.
QString UBloco0_ListaIn(const QSet<qint64> &chaves)
{
    QList<qint64> ordenadas(chaves.begin(), chaves.end());
    // A QSet iterates in no fixed order, so the keys are sorted to make the same set give the same
    // SQL text.
    std::sort(ordenadas.begin(), ordenadas.end());
    QStringList partes;
    partes.reserve(ordenadas.size());
    for (qint64 k : ordenadas) {
        partes << QString::number(k);
    }
    // An empty set would give "()", which standard SQL does not accept as an IN list, so Reg0190
    // and Reg0200 return before they get here.
    return QLatin1Char('(') + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The name of a unit code as the database compares text: case and trailing blanks ignored.
QString UBloco0_NomeUnidade(const QString &codigo)
{
    // Blanks go from the end alone: "kg  " matches an entry "KG", but " kg" does not.
    QString c = codigo;
    while (!c.isEmpty() && c.back() == QLatin1Char(' ')) {
        c.chop(1);
    }
    for (const TUnidadeMedida &u : UnidadesMedida) {
        if (c.compare(QLatin1String(u.Codigo), Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(u.Nome);
        }
    }
    return QString();
}

} // namespace

TBloco0::TBloco0(TConexao *conector) : TBaseEFD(conector) {}

QString TBloco0::IDsTexto() const
{
    QStringList partes;
    for (qint64 k : fIds) {
        partes << QString::number(k);
    }
    return partes.join(QStringLiteral(", "));
}

const QStringList &TBloco0::GetStrings()
{
    Clear();
    // These two belong to this class and not to its base, so they are emptied here; otherwise a
    // second run would append its keys to those of the first.
    fIds.clear();
    fDeclarados = UBaseEFD::TDeclarados();
    Detalhe(QStringLiteral("Gerando Registro 0000"));
    Reg0000();
    Detalhe(QStringLiteral("Gerando Registro 0001"));
    Add(QStringLiteral("|0001|1|"));
    Detalhe(QStringLiteral("Gerando Registro 0005"));
    Reg0005();
    Detalhe(QStringLiteral("Gerando Registro 0100"));
    Reg0100();
    Detalhe(QStringLiteral("Gerando Registro 0150"));
    Reg0150();
    const QSet<qint64> produtos = ProdutosDeclarados();
    Detalhe(QStringLiteral("Gerando Registro 0190"));
    Reg0190(produtos);
    Detalhe(QStringLiteral("Gerando Registro 0200"));
    Reg0200(produtos);
    Detalhe(QStringLiteral("Gerando Registro 0400"));
    Reg0400();
    Detalhe(QStringLiteral("Gerando Registro 0990"));
    Reg0990();
    return Linhas();
}

void TBloco0::Reg0000()
{
    // The record is read at the moment of the run, so the company must be loaded before GetStrings
    // is called.
    const TEmpresa &e = ::Empresa;
    QString l = QStringLiteral("|0000|");
    // The period's own layout: a file declared in another version is refused at this line.
    l += GetStrEFD(UBaseEFD::CodVersao(UBaseEFD::ExigirVersaoLeiaute(DataInicio, DataFim)));
    l += GetStrEFD(QStringLiteral("0"));
    l += GetStrEFD(DataInicio, UBloco0_Data);
    l += GetStrEFD(DataFim, UBloco0_Data);
    l += GetStrEFD(e.RazaoSocial);
    // A CNPJ of 14 characters (digits, or letters and digits since the alphanumeric form) goes
    // in CNPJ as stored, in capitals; anything shorter leaves the CPF.
    if (RemoveSpecialChars(e.CNPJ, false).size() >= 14) {
        l += GetStrEFD(e.CNPJ.toUpper());
        // Both branches write two fields, CNPJ and then CPF, one of them empty; a missing bar here
        // would shift UF and the fields after it.
        l += QStringLiteral("|");
    } else {
        l += QStringLiteral("|");
        l += GetStrEFD(e.CPF);
    }
    l += GetStrEFD(e.UF);
    l += GetStrEFD(e.IE);
    l += GetStrEFD(e.CodCidade);
    l += GetStrEFD(e.IM);
    l += GetStrEFD(e.Suframa, e.Suframa.size() == 9);
    l += GetStrEFD(e.Perfil);
    l += GetStrEFD(e.TpAtividade);
    Add(l);
}

void TBloco0::Reg0005()
{
    const TEmpresa &e = ::Empresa;
    QString l = QStringLiteral("|0005|");
    l += GetStrEFD(e.NomeFantasia);
    l += GetStrEFD(e.CEP);
    l += GetStrEFD(e.Logradouro);
    l += GetStrEFD(e.Numero);
    l += GetStrEFD(e.Complemento);
    l += GetStrEFD(e.Bairro);
    // The field with its bar padded to 11: the phone itself to 10.
    l += PadLeft(GetStrEFD(e.Tel), QStringLiteral("0"), 11);
    // The fax field, left empty so that the e-mail keeps its place.
    l += QStringLiteral("|");
    // The e-mail gets its bar by hand instead of going through GetStrEFD, so nothing that function
    // does to text is done to it.
    l += e.Email + QStringLiteral("|");
    Add(l);
}

void TBloco0::Reg0100()
{
    const TContador &c = ::Empresa.Contador;
    QString l = QStringLiteral("|0100|");
    l += GetStrEFD(c.Nome);
    l += GetStrEFD(c.CPF);
    l += GetStrEFD(c.CRC);
    l += GetStrEFD(c.CNPJ);
    l += GetStrEFD(c.CEP);
    l += GetStrEFD(c.Logradouro);
    l += GetStrEFD(c.Numero);
    l += GetStrEFD(c.Complemento);
    l += GetStrEFD(c.Bairro);
    // The width counts the bar: "12345678|" has 9 characters and becomes "012345678|". An empty
    // phone or fax is tested first, since padding a bare bar would write a number made of zeros.
    l += c.Tel.isEmpty() ? QStringLiteral("|") : PadLeft(GetStrEFD(c.Tel), QStringLiteral("0"), 10);
    l += c.Fax.isEmpty() ? QStringLiteral("|") : PadLeft(GetStrEFD(c.Fax), QStringLiteral("0"), 10);
    l += c.EMail + QStringLiteral("|");
    l += GetStrEFD(c.CodCidade);
    Add(l);
}

// The lowest idMovimentacao stands for the first movement. Name and address are those of that
// movement, not of the person's current record; pessoas supplies SUFRAMA and a second source for
// the CPF or CNPJ, and its LEFT JOIN keeps a participant with no row there. Movements without a
// CPF or CNPJ are passed over when the first one is chosen.
void TBloco0::Reg0150()
{
    // One movement per person (the first of the period) gives the participant's data.
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT m.idPessoa, m.nomePessoa, m.codPais, m.codCidade, m.rgIe, m.logradouro, m.numero, "
                       "m.complemento, m.bairro, m.cpfCnpj, p.cpfCnpj, p.suframa "
                       "FROM movimentacao m "
                       "JOIN (SELECT MIN(idMovimentacao) AS idMov FROM movimentacao "
                       "      WHERE dtMovimentacao BETWEEN ? AND ? AND modoMov IN ('S', 'E') "
                       "        AND stMov IN ('E', 'R') AND tpNota = 'NFe' AND idPessoa IS NOT NULL "
                       "        AND cpfCnpj IS NOT NULL AND cpfCnpj <> '' "
                       "      GROUP BY idPessoa) u ON u.idMov = m.idMovimentacao "
                       "LEFT JOIN pessoas p ON p.idPessoa = m.idPessoa "
                       "ORDER BY m.idPessoa"),
        {DataInicio, DataFim});
    while (q.next()) {
        QString ident = UBaseEFD::TextoCampo(q, 9);
        // Fewer than 11 characters can be neither a CPF (11) nor a CNPJ (14), so the number in the
        // person's record is used instead.
        if (ident.size() < 11) {
            ident = UBaseEFD::TextoCampo(q, 10);
        }
        const QString suframa = UBaseEFD::TextoCampo(q, 11);
        QString l = QStringLiteral("|0150|");
        // The set holds the code as TextoEFD returns it, so a lookup has to use the same form to
        // match.
        fDeclarados.Participantes.insert(UBaseEFD::TextoEFD(UBaseEFD::TextoCampo(q, 0)));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 0));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 1));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 2));
        if (IsValidCNPJ(ident)) {
            // Letters of an alphanumeric CNPJ in capitals; a valid one always has 14 characters.
            l += PadLeft(UBaseEFD::TextoEFD(ident).toUpper(), QStringLiteral("0"), 14) + QStringLiteral("|");
            // Each branch writes three fields: CNPJ, CPF and state registration. rgIe goes out
            // beside a CNPJ; on the CPF side that field is empty.
            l += QStringLiteral("|");
            l += GetStrEFD(UBaseEFD::TextoCampo(q, 4));
        } else {
            l += QStringLiteral("|");
            l += PadLeft(UBaseEFD::TextoEFD(ident), QStringLiteral("0"), 11) + QStringLiteral("|");
            l += QStringLiteral("|");
        }
        // The indexes follow the SELECT list, not the field order: city (3) and SUFRAMA (11) are
        // written before the address (5 to 8). A column added in the middle of the query moves
        // those after it.
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 3));
        l += GetStrEFD(suframa, suframa.size() == 9);
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 5));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 6));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 7));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 8));
        Add(l);
    }
}

// Gathers keys from up to four sources into one set, so a product bought, consumed and in stock
// counts once. The documents are third-party NFe with status E, C or R, and CF, NVC and PRO
// movements with status E. The period is bound twice, once for each half of the UNION.
QSet<qint64> TBloco0::ProdutosDeclarados()
{
    QSet<qint64> produtos;
    // The items of the documents, and the components the period's production consumed (K235's
    // COD_ITEM, one of 0200 each).
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT i.idProduto FROM itens i "
                       "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                       "WHERE i.cancelado = 'N' AND m.dtMovimentacao BETWEEN ? AND ? "
                       "  AND ((m.docProprio = 'N' AND m.tpNota = 'NFe' AND m.stMov IN ('E', 'C', 'R')) "
                       "    OR (m.stMov = 'E' AND m.tpNota IN ('CF', 'NVC', 'PRO'))) "
                       "UNION SELECT ic.idProduto FROM itens_composicao ic "
                       "JOIN movimentacao m ON m.idMovimentacao = ic.idMovimentacao "
                       "WHERE m.modoMov = 'E' AND m.stMov = 'E' AND m.tpNota = 'PRO' "
                       "  AND m.dtMovimentacao BETWEEN ? AND ?"),
        {DataInicio, DataFim, DataInicio, DataFim});
    while (q.next()) {
        produtos.insert(q.value(0).toLongLong());
    }
    for (qint64 id : ItensEstoque) {
        produtos.insert(id);
    }
    if (DataInventario.isValid() && DataInventario > Datas::ZeroDate()) {
        // The balance at the inventory date: moving items in and out, less what productions
        // consumed of the product as a component.
        QSqlQuery e = UBaseEFD::AbrirConsulta(
            fConector,
            QStringLiteral("SELECT x.idProduto FROM ("
                           "  SELECT i.idProduto, SUM(CASE WHEN m.modoMov = 'E' THEN i.qtde ELSE -i.qtde END) AS q "
                           "  FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                           "  WHERE i.cancelado = 'N' AND m.stMov = 'E' AND m.dtMovimentacao <= ? "
                           "    AND (i.codCfop IS NULL OR i.codCfop = '' "
                           "      OR i.codCfop IN (SELECT c.codCfop FROM cfops c WHERE c.estoque = 0)) "
                           "  GROUP BY i.idProduto "
                           "  UNION ALL "
                           "  SELECT ic.idProduto, -SUM(ic.qtde) AS q "
                           "  FROM itens_composicao ic JOIN movimentacao m ON m.idMovimentacao = ic.idMovimentacao "
                           "  WHERE m.dtMovimentacao <= ? "
                           "  GROUP BY ic.idProduto"
                           ") x GROUP BY x.idProduto HAVING SUM(x.q) > 0"),
            {DataInventario, DataInventario});
        // Example: 10 in, 4 out and 5 consumed leave 1, so the product joins; with 6 consumed the
        // balance is 0 and it does not. UNION ALL matters: if movements and consumption both sum
        // to -3, a plain UNION would merge the two equal rows and count them once.
        while (e.next()) {
            produtos.insert(e.value(0).toLongLong());
        }
    }
    return produtos;
}

void TBloco0::Reg0190(const QSet<qint64> &produtos)
{
    if (produtos.isEmpty()) {
        return;
    }
    QSqlQuery q =
        UBaseEFD::AbrirConsulta(fConector, QStringLiteral("SELECT DISTINCT un FROM produtos WHERE idProduto IN ") +
                                               UBloco0_ListaIn(produtos) + QStringLiteral(" ORDER BY un"));
    while (q.next()) {
        const QString un = UBaseEFD::TextoCampo(q, 0);
        fDeclarados.Unidades.insert(UBaseEFD::TextoEFD(un));
        // A unit whose code is not in the table of names still gets its line, with an empty name
        // passed for the description.
        Add(QStringLiteral("|0190|") + GetStrEFD(un) + GetStrEFD(UBloco0_NomeUnidade(un)));
    }
}

void TBloco0::Reg0200(const QSet<qint64> &produtos)
{
    if (produtos.isEmpty()) {
        return;
    }
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector, QStringLiteral("SELECT p.idProduto, p.nome, p.codBarras, p.un, g.SubTipo, p.ncm, p.exIPI, "
                                  "p.pICMS, p.cest, p.tpManufatura "
                                  "FROM produtos p JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto "
                                  "WHERE p.idProduto IN ") +
                       UBloco0_ListaIn(produtos) + QStringLiteral(" ORDER BY p.idProduto"));
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const QString ncm = UBaseEFD::TextoCampo(q, 5);
        QString l = QStringLiteral("|0200|");
        l += GetStrEFD(QString::number(id));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 1));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 2));
        // The previous item code, left empty; the service code further down is left empty the same
        // way.
        l += QStringLiteral("|");
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 3));
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 4));
        l += GetStrEFD(ncm);
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 6));
        // The genre field is the NCM chapter, its first two digits: "22021000" gives "22".
        l += GetStrEFD(ncm.left(2));
        l += QStringLiteral("|");
        l += GetStrEFD(UBaseEFD::DecimalCampo(q, 7), 2);
        l += GetStrEFD(UBaseEFD::TextoCampo(q, 8));
        Add(l);
        // Noted after the line is added, so fIds and the declared items hold the products that did
        // get a 0200, not the whole set asked for.
        fIds.append(id);
        fDeclarados.Itens.insert(QString::number(id));
        // The composition belongs to the item just written, so it is added inside the loop, before
        // the next 0200; written after the loop, it would all hang on the last item.
        if (UBaseEFD::TextoCampo(q, 9) == QLatin1String("P")) {
            Reg0210(id);
        }
    }
}

void TBloco0::Reg0210(qint64 idProduto)
{
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT idComponente, qtde, perda FROM composicao WHERE idComposto = ? ORDER BY idComponente"),
        {idProduto});
    while (q.next()) {
        const QString componente = UBaseEFD::TextoCampo(q, 0);
        const Currency qtde = UBaseEFD::DecimalCampo(q, 1);
        const Currency perda = UBaseEFD::DecimalCampo(q, 2);
        QString campoPerda;
        // Tested first, so that a component with quantity and loss both zero gives a loss of 0 and
        // not the error below.
        if (perda.isZero()) {
            campoPerda = GetStrEFD(Currency(), 4);
        } else if (qtde == perda) {
            // The loss would be a division by zero: the errors file names the product instead.
            AddErro(QStringLiteral("0210"), QString::number(idProduto),
                    QStringLiteral("A perda do componente ") + componente +
                        QStringLiteral(" é igual à sua quantidade na composição."));
            campoPerda = QStringLiteral("|");
        } else {
            // The loss is a percentage of the net quantity, not of the gross: 10.5 with a loss of
            // 0.5 gives 0.5 / 10 * 100 = 5, held as raw 50000. A quantity of 4 with a loss of 1
            // gives 33.3333.
            const double pct = perda.toDouble() / (qtde.toDouble() - perda.toDouble()) * 100.0;
            // Four decimals, a tie to the even neighbour (the default rounding mode).
            campoPerda = GetStrEFD(Currency::fromRaw(qint64(std::nearbyint(pct * 10000.0))), 4);
        }
        Add(QStringLiteral("|0210|") + GetStrEFD(componente) + GetStrEFD(qtde, 4) + campoPerda);
    }
}

// Lists the natures used by incoming third-party movements of the period, once each. Nothing is
// noted in fDeclarados here, so those sets do not cover natures of operation.
void TBloco0::Reg0400()
{
    QSqlQuery q = UBaseEFD::AbrirConsulta(
        fConector,
        QStringLiteral("SELECT DISTINCT n.idNatOp, n.descricao FROM nat_op n "
                       "JOIN movimentacao m ON m.idNatOp = n.idNatOp "
                       "WHERE m.dtMovimentacao BETWEEN ? AND ? AND m.modoMov = 'E' AND m.docProprio = 'N' "
                       "ORDER BY n.idNatOp"),
        {DataInicio, DataFim});
    while (q.next()) {
        Add(QStringLiteral("|0400|") + GetStrEFD(UBaseEFD::TextoCampo(q, 0)) + GetStrEFD(UBaseEFD::TextoCampo(q, 1)));
    }
}

void TBloco0::Reg0990()
{
    // The fixed lines are 0000, 0001 and 0990; the indicator sits on 0001.
    FecharBloco(QStringLiteral("0"), 1, 3);
}

} // namespace UBloco0
