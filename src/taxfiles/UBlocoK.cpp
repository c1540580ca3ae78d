#include "taxfiles/UBlocoK.h"

#include "core/Currency.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace UBlocoK {

namespace {

using UBaseEFD::AbrirConsulta;
using UBaseEFD::DecimalCampo;

const QString UBlocoK_Data = QStringLiteral("ddmmyyyy");

// The production entries (direction, situation and kind).
const QString UBlocoK_Producao = QStringLiteral("m.modoMov = ? AND m.stMov = ? AND m.tpNota = ?");

QVariantList UBlocoK_ValoresProducao()
{
    return {QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("PRO")};
}

// Each product's stock at the date by the rule the stock triggers follow, zero while the
// production module is off (read here, so its current value counts); the item types that
// carry a stock line only.
const QString UBlocoK_Estoque =
    QStringLiteral("SELECT p.idProduto, COALESCE(s.q, 0) - COALESCE(c.q, 0) FROM produtos p "
                   "JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto "
                   "LEFT JOIN (SELECT i.idProduto, SUM(CASE WHEN m.modoMov = ? THEN i.qtde ELSE -i.qtde END) AS q "
                   "  FROM itens i JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                   "  LEFT JOIN cfops cf ON cf.codCfop = i.codCfop "
                   "  WHERE i.cancelado = ? AND m.stMov = ? AND DATE(m.dtMovimentacao) <= ? "
                   "  AND (i.codCfop IS NULL OR i.codCfop = ? OR cf.estoque = ?) GROUP BY i.idProduto) s "
                   "  ON s.idProduto = p.idProduto "
                   "LEFT JOIN (SELECT ic.idProduto, SUM(ic.qtde) AS q FROM itens_composicao ic "
                   "  JOIN movimentacao m ON m.idMovimentacao = ic.idMovimentacao WHERE DATE(m.dtMovimentacao) <= ? "
                   "  GROUP BY ic.idProduto) c ON c.idProduto = p.idProduto "
                   "WHERE g.SubTipo IN (?, ?, ?, ?, ?, ?, ?, ?) "
                   "AND COALESCE((SELECT MAX(valor) FROM configuracoes WHERE grupo = ? AND chave = ?), ?) <> ? "
                   "AND COALESCE(s.q, 0) - COALESCE(c.q, 0) > 0 ORDER BY p.idProduto");

} // namespace

TEstoqueK TBlocoK::LerEstoque(TConexao *conexao, const QDate &fim)
{
    TEstoqueK e;
    QSqlQuery n = AbrirConsulta(
        conexao, QStringLiteral("SELECT 1 FROM movimentacao m WHERE ") + UBlocoK_Producao + QStringLiteral(" LIMIT 1"),
        UBlocoK_ValoresProducao());
    e.Producao = n.next();
    if (!e.Producao) {
        return e;
    }
    QVariantList v{QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("E"), fim, QStringLiteral(""), 0, fim};
    for (const char *s : {"00", "01", "02", "03", "04", "05", "06", "10"}) {
        v << QLatin1String(s);
    }
    v << QStringLiteral("ESTOQUE") << QStringLiteral("MODULO_PRODUCAO") << QStringLiteral("N") << QStringLiteral("N");
    QSqlQuery q = AbrirConsulta(conexao, UBlocoK_Estoque, v);
    while (q.next()) {
        e.Saldos.append(TSaldoK200{q.value(0).toLongLong(), DecimalCampo(q, 1)});
    }
    return e;
}

const QStringList &TBlocoK::GetStrings()
{
    Clear();
    const TEstoqueK estoque = Estoque ? *Estoque : LerEstoque(fConector, DataFim);
    AbrirBloco(QStringLiteral("K"));
    if (estoque.Producao) {
        RegK100();
        RegK200(estoque.Saldos);
        RegK230();
    }
    FecharBloco(QStringLiteral("K"));
    return Linhas();
}

void TBlocoK::RegK100()
{
    Add(QStringLiteral("|K100|") + GetStrEFD(DataInicio, UBlocoK_Data) + GetStrEFD(DataFim, UBlocoK_Data));
}

void TBlocoK::RegK200(const QList<TSaldoK200> &saldos)
{
    // K200 is the whole stock at the period's end (Guia Prático EFD ICMS/IPI, K200): a month
    // with no purchase is no error, and an item only sold keeps its line; each COD_ITEM must be
    // one of 0200, which the file object has block 0 declare.
    const QSet<qint64> declarados(IDs.cbegin(), IDs.cend());
    for (const TSaldoK200 &s : saldos) {
        if (!declarados.contains(s.IdProduto)) {
            AddErro(QStringLiteral("K200"), QString::number(s.IdProduto),
                    QStringLiteral("Item ") + QString::number(s.IdProduto) +
                        QStringLiteral(" em estoque sem registro 0200 no bloco 0."));
        }
        Add(QStringLiteral("|K200|") + GetStrEFD(DataFim, UBlocoK_Data) + GetStrEFD(s.IdProduto) +
            GetStrEFD(s.Qtde, 3) + GetStrEFD(QStringLiteral("0")) + QStringLiteral("|"));
    }
}

void TBlocoK::RegK230()
{
    QVariantList v = UBlocoK_ValoresProducao();
    v << DataInicio << DataFim << QStringLiteral("P");
    const QString filtro = QStringLiteral(" WHERE ") + UBlocoK_Producao +
                           QStringLiteral(" AND DATE(m.dtMovimentacao) BETWEEN ? AND ? AND p.tpManufatura = ? ");
    // The components of every product made in the period, read once; DT_SAIDA is the last day
    // that consumed each.
    QHash<qint64, QStringList> k235;
    QSqlQuery c = AbrirConsulta(fConector,
                                QStringLiteral("SELECT i.idProduto, ic.idProduto, SUM(ic.qtde), MAX(m.dtMovimentacao) "
                                               "FROM itens_composicao ic "
                                               "JOIN itens i ON i.idMovimentacaoItem = ic.idMovimentacaoItem "
                                               "AND i.idMovimentacao = ic.idMovimentacao "
                                               "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                               "JOIN produtos p ON p.idProduto = i.idProduto") +
                                    filtro +
                                    QStringLiteral("GROUP BY i.idProduto, ic.idProduto HAVING SUM(ic.qtde) > 0 "
                                                   "ORDER BY i.idProduto, ic.idProduto"),
                                v);
    while (c.next()) {
        k235[c.value(0).toLongLong()].append(QStringLiteral("|K235|") + GetStrEFD(c.value(3).toDate(), UBlocoK_Data) +
                                             GetStrEFD(c.value(1).toLongLong()) + GetStrEFD(DecimalCampo(c, 2), 4) +
                                             QStringLiteral("|"));
    }
    QSqlQuery q =
        AbrirConsulta(fConector,
                      QStringLiteral("SELECT i.idProduto, SUM(i.qtde) FROM itens i "
                                     "JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao "
                                     "JOIN produtos p ON p.idProduto = i.idProduto") +
                          filtro + QStringLiteral("GROUP BY i.idProduto HAVING SUM(i.qtde) > 0 ORDER BY i.idProduto"),
                      v);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        Add(QStringLiteral("|K230||||") + GetStrEFD(id) + GetStrEFD(DecimalCampo(q, 1), 4));
        for (const QString &l : k235.value(id)) {
            Add(l);
        }
    }
}

} // namespace UBlocoK
