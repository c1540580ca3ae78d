#include "taxfiles/UBlocoH.h"

#include "core/Currency.h"

#include <QSqlQuery>
#include <QVariant>

namespace UBlocoH {

namespace {

using UBaseEFD::AbrirConsulta;
using UBaseEFD::DecimalCampo;
using UBaseEFD::TextoCampo;

// Each product's balance at the date: its counted items (not cancelled, of emitted movements,
// with no CFOP or one that moves stock; entries add, everything else subtracts) less the
// components it gave to productions, whatever their movement's state. Only products with a
// counted item and a positive balance, with the value rounded by the database per product.
const QString UBlocoH_Saldos =
    QStringLiteral("SELECT p.idProduto, p.un, p.valCompra, s.q - COALESCE(c.q, 0), "
                   "ROUND((s.q - COALESCE(c.q, 0)) * COALESCE(p.valCompra, 0), 2) "
                   "FROM (SELECT i.idProduto, SUM(CASE WHEN m.modoMov = ? THEN i.qtde ELSE -i.qtde END) AS q "
                   "  FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                   "  LEFT JOIN cfops cf ON cf.codCfop = i.codCfop "
                   "  WHERE i.cancelado = ? AND m.stMov = ? AND m.dtMovimentacao <= ? "
                   "  AND (i.codCfop IS NULL OR i.codCfop = ? OR cf.estoque = ?) "
                   "  GROUP BY i.idProduto) s "
                   "JOIN produtos p ON p.idProduto = s.idProduto "
                   "LEFT JOIN (SELECT ic.idProduto, SUM(ic.qtde) AS q FROM itens_composicao ic "
                   "  JOIN movimentacao m ON m.idMovimentacao = ic.idMovimentacao WHERE m.dtMovimentacao <= ? "
                   "  GROUP BY ic.idProduto) c ON c.idProduto = s.idProduto "
                   "WHERE s.q - COALESCE(c.q, 0) > 0 ORDER BY p.idProduto");

} // namespace

const QStringList &TBlocoH::GetStrings()
{
    Clear();
    Detalhe(QStringLiteral("Gerando Registro H001"));
    RegH001();
    if (DataFim.isValid()) {
        Detalhe(QStringLiteral("Gerando Registro H005"));
        RegH005();
    }
    Detalhe(QStringLiteral("Gerando Registro H990"));
    RegH990();
    return Linhas();
}

void TBlocoH::RegH001()
{
    // With the inventory asked for H005 always follows, so the closing marks the block as holding data.
    AbrirBloco(QStringLiteral("H"));
}

void TBlocoH::RegH005()
{
    // DT_INV is the date of the inventory (Guia Prático, H005 field 02: the stock's date, as a
    // rule the last day of the year), the date asked, not the last movement before it.
    const QDate dtInv = DataFim;
    QSqlQuery q = AbrirConsulta(
        fConector, UBlocoH_Saldos,
        {QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("E"), DataFim, QStringLiteral(""), 0, DataFim});
    QStringList h010;
    Currency total;
    while (q.next()) {
        const Currency valor = DecimalCampo(q, 4);
        total += valor;
        QString l = QStringLiteral("|H010|");
        l += GetStrEFD(TextoCampo(q, 0));
        l += GetStrEFD(TextoCampo(q, 1));
        l += GetStrEFD(DecimalCampo(q, 3), 3);
        l += GetStrEFD(DecimalCampo(q, 2), 6);
        l += GetStrEFD(valor, 2);
        l += GetStrEFD(QStringLiteral("0"));
        l += QStringLiteral("||");
        l += GetStrEFD(QStringLiteral("0"));
        l += GetStrEFD(valor, 2);
        h010 << l;
    }
    Add(QStringLiteral("|H005|") + GetStrEFD(dtInv, QStringLiteral("ddmmyyyy")) + GetStrEFD(total, 2) +
        GetStrEFD(QStringLiteral("01")));
    for (const QString &l : h010) {
        Add(l);
    }
}

void TBlocoH::RegH990()
{
    FecharBloco(QStringLiteral("H"));
}

} // namespace UBlocoH
