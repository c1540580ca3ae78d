#include "reports/URelatoriosFiscais.h"

#include "core/CodedItems.h"
#include "registries/Cst.h"

#include <QStringList>

namespace {

// The period on a DATE column: from the first day to the end of the last, whole days.
QString URelatoriosFiscais_Periodo(TSqlRelatorio &r, const QDate &inicio, const QDate &fim)
{
    r.Parametros.insert(QStringLiteral("inicio"), inicio);
    r.Parametros.insert(QStringLiteral("fimMais1"), fim.addDays(1));
    return QStringLiteral("m.dtMovimentacao >= :inicio AND m.dtMovimentacao < :fimMais1");
}

// qtde x valUn plus freight, insurance and other expenses of an item.
const char *const URelatoriosFiscais_ValorItem =
    "COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0) + COALESCE(i.valFrete, 0) + COALESCE(i.valSeguro, 0) + "
    "COALESCE(i.valOutrasDespesas, 0)";

// The person of a note: the id, " - " and the given name, empty without a person.
QString URelatoriosFiscais_Pessoa(const QString &nome)
{
    return QStringLiteral("IF(m.idPessoa IS NULL OR m.idPessoa = 0, '', CONCAT(m.idPessoa, ' - ', COALESCE(%1, '')))")
        .arg(nome);
}

} // namespace

TSqlRelatorio SqlTributacaoPisCofins(const QString &modoMov, const QString &cstPis, const QDate &inicio,
                                     const QDate &fim)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("modoMov"), modoMov);
    r.Parametros.insert(QStringLiteral("cstPis"), cstPis);
    r.SQL << QStringLiteral("SELECT i.idProduto, CONCAT(i.idProduto, ' - ', COALESCE(p.nome, '')) AS produto,")
          << QStringLiteral("       COALESCE(p.ncm, '') AS ncm, SUM(COALESCE(i.qtde, 0)) AS qtde,")
          << QStringLiteral("       SUM(COALESCE(i.subTotal, 0)) AS subTotal") << QStringLiteral("  FROM itens i")
          << QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao")
          << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = i.idProduto")
          << QStringLiteral(" WHERE m.modoMov = :modoMov AND m.stMov = 'E' AND i.cstPIS = :cstPis")
          << QStringLiteral("   AND ") + URelatoriosFiscais_Periodo(r, inicio, fim)
          << QStringLiteral(" GROUP BY i.idProduto, p.nome, p.ncm") << QStringLiteral(" ORDER BY i.idProduto");
    return r;
}

TSqlRelatorio SqlTotalPorCfop(const std::optional<QString> &cfop, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT c.codCfop, CONCAT(c.codCfop, ' - ', COALESCE(c.descricao, '')) AS cfop,")
          << QStringLiteral("       SUM(%1) AS valor").arg(QLatin1String(URelatoriosFiscais_ValorItem))
          << QStringLiteral("  FROM cfops c") << QStringLiteral("  JOIN itens i ON i.codCfop = c.codCfop")
          << QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao")
          << QStringLiteral(" WHERE m.stMov = 'E' AND ") + URelatoriosFiscais_Periodo(r, inicio, fim);
    if (cfop) {
        r.Parametros.insert(QStringLiteral("cfop"), *cfop);
        r.SQL << QStringLiteral("   AND c.codCfop = :cfop");
    }
    r.SQL << QStringLiteral(" GROUP BY c.codCfop, c.descricao") << QStringLiteral(" ORDER BY c.codCfop");
    return r;
}

TSqlRelatorio SqlNotasPorCfop(const QString &cfop, const QDate &inicio, const QDate &fim)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("cfop"), cfop);
    r.SQL << QStringLiteral("SELECT m.dtMovimentacao, m.tpNota AS especie, m.serie, m.numNF,")
          << QStringLiteral("       MIN(%1) AS pessoa, SUM(%2) AS valor")
                 .arg(URelatoriosFiscais_Pessoa(QStringLiteral("m.nomePessoa")),
                      QLatin1String(URelatoriosFiscais_ValorItem))
          << QStringLiteral("  FROM movimentacao m")
          << QStringLiteral("  JOIN itens i ON i.idMovimentacao = m.idMovimentacao AND i.codCfop = :cfop")
          << QStringLiteral(" WHERE m.stMov = 'E' AND ") + URelatoriosFiscais_Periodo(r, inicio, fim)
          << QStringLiteral(" GROUP BY m.dtMovimentacao, m.tpNota, m.serie, m.numNF")
          << QStringLiteral(" ORDER BY m.dtMovimentacao, m.tpNota, m.serie, m.numNF");
    return r;
}

namespace {

QString URelatoriosFiscais_CondCst(TSqlRelatorio &r, const TFiltroTotalCst &f)
{
    QString cond = QStringLiteral("m.stMov = 'E' AND ") + URelatoriosFiscais_Periodo(r, f.Inicio, f.Fim);
    if (!f.ModoMov.isEmpty()) {
        r.Parametros.insert(QStringLiteral("modoMov"), f.ModoMov);
        cond += QStringLiteral(" AND m.modoMov = :modoMov");
    }
    return cond;
}

} // namespace

TSqlRelatorio SqlTotalPorCst(const TFiltroTotalCst &f)
{
    TSqlRelatorio r;
    r.SQL << QStringLiteral("SELECT i.cstICMS AS codCst,")
          << QStringLiteral("       SUM(COALESCE(i.subTotal, 0) + COALESCE(i.valFrete, 0) + COALESCE(i.valSeguro, 0) +")
          << QStringLiteral("           COALESCE(i.valOutrasDespesas, 0)) AS valor") << QStringLiteral("  FROM itens i")
          << QStringLiteral("  JOIN movimentacao m ON m.idMovimentacao = i.idMovimentacao")
          << QStringLiteral(" WHERE i.cstICMS IS NOT NULL AND i.cstICMS <> '' AND ") + URelatoriosFiscais_CondCst(r, f);
    if (!f.Cst.isEmpty()) {
        r.Parametros.insert(QStringLiteral("cst"), f.Cst);
        r.SQL << (f.CstComOrigem ? QStringLiteral("   AND SUBSTRING(i.cstICMS, 2, 2) = :cst")
                                 : QStringLiteral("   AND i.cstICMS = :cst"));
    }
    r.SQL << QStringLiteral(" GROUP BY i.cstICMS") << QStringLiteral(" ORDER BY i.cstICMS");
    return r;
}

TSqlRelatorio SqlNotasPorCst(const QString &codigo, const TFiltroTotalCst &f)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("codigo"), codigo);
    r.SQL << QStringLiteral("SELECT m.idMovimentacao, m.dtMovimentacao, m.tpNota AS especie, m.serie, m.numNF,")
          << QStringLiteral("       MIN(%1) AS pessoa, SUM(%2) AS valor")
                 .arg(URelatoriosFiscais_Pessoa(QStringLiteral("pe.razaoSocial")),
                      QLatin1String(URelatoriosFiscais_ValorItem))
          << QStringLiteral("  FROM movimentacao m")
          << QStringLiteral("  JOIN itens i ON i.idMovimentacao = m.idMovimentacao AND i.cstICMS = :codigo")
          << QStringLiteral("  LEFT JOIN pessoas pe ON pe.idPessoa = m.idPessoa")
          << QStringLiteral(" WHERE ") + URelatoriosFiscais_CondCst(r, f)
          << QStringLiteral(" GROUP BY m.idMovimentacao, m.dtMovimentacao, m.tpNota, m.serie, m.numNF")
          << QStringLiteral(" ORDER BY m.dtMovimentacao, m.idMovimentacao");
    return r;
}

TSqlRelatorio SqlItensDaNotaPorProduto(qint64 idMovimentacao)
{
    TSqlRelatorio r;
    r.Parametros.insert(QStringLiteral("idMovimentacao"), idMovimentacao);
    r.SQL << QStringLiteral("SELECT i.idProduto, CONCAT(i.idProduto, ' - ', COALESCE(p.nome, '')) AS produto,")
          << QStringLiteral("       COALESCE(p.ncm, '') AS ncm, SUM(COALESCE(i.qtde, 0)) AS qtde,")
          << QStringLiteral("       IF(SUM(COALESCE(i.qtde, 0)) = 0, MAX(COALESCE(i.valUn, 0)),")
          << QStringLiteral(
                 "          SUM(COALESCE(i.qtde, 0) * COALESCE(i.valUn, 0)) / SUM(COALESCE(i.qtde, 0))) AS valUn,")
          << QStringLiteral("       SUM(%1) AS valor").arg(QLatin1String(URelatoriosFiscais_ValorItem))
          << QStringLiteral("  FROM itens i") << QStringLiteral("  LEFT JOIN produtos p ON p.idProduto = i.idProduto")
          << QStringLiteral(" WHERE i.idMovimentacao = :idMovimentacao")
          << QStringLiteral(" GROUP BY i.idProduto, p.nome, p.ncm") << QStringLiteral(" ORDER BY i.idProduto");
    return r;
}

QString DescricaoCstIcms(const QString &codigo, bool *conhecido)
{
    const QStringList lista = TCst::Icms();
    QString chave = codigo;
    bool ok = true;
    if (lista.isEmpty() || BracketCode(lista.first()).size() == 2) {
        // CRT 2 and 3: an origin digit 0 to 8 and the CST.
        ok = codigo.size() == 3 && codigo.at(0) >= QLatin1Char('0') && codigo.at(0) <= QLatin1Char('8');
        chave = codigo.mid(1);
    }
    const int i = ok ? IndexOfBracketCode(lista, chave, -1, false) : -1;
    if (conhecido) {
        *conhecido = i >= 0;
    }
    return i >= 0 ? TextWithoutBracketCode(lista.at(i)) : QString();
}

TSqlRelatorio SqlProdutosTributacao(const TFiltroProdutosTributacao &f)
{
    TSqlRelatorio r;
    QVariantMap &par = r.Parametros;
    QString preco = QStringLiteral("p.valVenda");
    if (f.IdTabelaPreco) {
        par.insert(QStringLiteral("idTabelaPreco"), *f.IdTabelaPreco);
        preco = QStringLiteral("COALESCE((SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto AND "
                               "pr.idTabelaPreco = :idTabelaPreco ORDER BY pr.qtde LIMIT 1), p.valVenda)");
    }
    r.SQL << QStringLiteral("SELECT p.idProduto, p.nome, CONCAT(LPAD(p.idProduto, 8, '0'), ' - ', p.nome) AS Produto,")
          << QStringLiteral("       IF(g.idgrupoProduto IS NULL, '', CONCAT(LPAD(g.idgrupoProduto, 3, '0'), ' - ', "
                            "COALESCE(g.descricao, ''))) AS Grupo,")
          << QStringLiteral(
                 "       p.idgrupoProduto, g.descricao, p.status, p.ncm, p.un, p.cstICMS, p.pRedICMS, p.pICMS,")
          << QStringLiteral("       p.pAgrICMSST, p.pRedICMSST, p.pICMSST, p.cstPIS, p.pPIS, p.natReceitaPIS,")
          << QStringLiteral("       p.cstCOFINS, p.pCOFINS, p.natReceitaCOFINS, p.valCompra, %1 AS valVenda").arg(preco)
          << QStringLiteral("  FROM produtos p")
          << QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto")
          << QStringLiteral(" WHERE 1 = 1");
    if (f.IdProduto) {
        par.insert(QStringLiteral("idProduto"), *f.IdProduto);
        r.SQL << QStringLiteral("   AND p.idProduto = :idProduto");
        return r;
    }
    if (f.IdGrupo) {
        par.insert(QStringLiteral("idGrupo"), *f.IdGrupo);
        r.SQL << QStringLiteral("   AND p.idgrupoProduto = :idGrupo");
    }
    if (!f.Ncm.isEmpty()) {
        par.insert(QStringLiteral("ncm"), f.Ncm);
        r.SQL << QStringLiteral("   AND p.ncm = :ncm");
    }
    if (!f.Status.isEmpty()) {
        par.insert(QStringLiteral("status"), f.Status);
        r.SQL << QStringLiteral("   AND p.status = :status");
    }
    if (!f.CstIcms.isEmpty()) {
        par.insert(QStringLiteral("cstIcms"), f.CstIcms);
        r.SQL << (f.CstComOrigem ? QStringLiteral("   AND SUBSTRING(p.cstICMS, 2, 2) = :cstIcms")
                                 : QStringLiteral("   AND p.cstICMS = :cstIcms"));
    }
    if (!f.CstPis.isEmpty()) {
        par.insert(QStringLiteral("cstPis"), f.CstPis);
        r.SQL << QStringLiteral("   AND p.cstPIS = :cstPis");
    }
    if (!f.CstCofins.isEmpty()) {
        par.insert(QStringLiteral("cstCofins"), f.CstCofins);
        r.SQL << QStringLiteral("   AND p.cstCOFINS = :cstCofins");
    }
    return r;
}
