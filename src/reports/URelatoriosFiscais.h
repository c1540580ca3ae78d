// The statements of the tax reports: the PIS/COFINS quantities of one CST per product, the value
// of the emitted items per CFOP and per ICMS CST or CSOSN with the notes and items behind them,
// and the tax set-up of the registered products. Every chosen code and date is a bound value;
// periods count whole days, the last one included.
#pragma once

#include "stock/URelatoriosEstoque.h" // TSqlRelatorio

#include <QDate>
#include <QString>
#include <optional>

// PIS/COFINS: items of emitted movements of one direction ("E"/"S") in the period with one PIS
// CST, per product (cancelled items count): produto, ncm, qtde, subTotal; by product id.
TSqlRelatorio SqlTributacaoPisCofins(const QString &modoMov, const QString &cstPis, const QDate &inicio,
                                     const QDate &fim);

// Per CFOP of the catalogue (one code or all): codCfop, cfop, valor = sum of qtde x valUn plus
// freight, insurance and other expenses of the emitted items of the period.
TSqlRelatorio SqlTotalPorCfop(const std::optional<QString> &cfop, const QDate &inicio, const QDate &fim);
// The notes of the period with items of one CFOP: dtMovimentacao, especie, serie, numNF, pessoa,
// valor (the same sum over that CFOP's items).
TSqlRelatorio SqlNotasPorCfop(const QString &cfop, const QDate &inicio, const QDate &fim);

// What the CST report looks at.
struct TFiltroTotalCst
{
    QDate Inicio;
    QDate Fim;
    QString ModoMov; // "E", "S" or empty for both
    QString Cst;     // the chosen code or empty for all
    // The stored codes are the origin digit and the two-digit CST (RegimeICMS::UsaCST of the
    // company's CRT: 2 and 3); false: they are CSOSNs, compared whole.
    bool CstComOrigem = true;
};
// Per stored ICMS code of the emitted items: codCst, valor = sum of subTotal plus freight,
// insurance and other expenses; by code. Only codes of the catalogue (CatalogoCstIcms) are
// reports' rows; the screen leaves the others out with DescricaoCstIcms.
TSqlRelatorio SqlTotalPorCst(const TFiltroTotalCst &filtro);
// The movements with items of one stored code: idMovimentacao, dtMovimentacao, especie, serie,
// numNF, pessoa, valor (qtde x valUn plus freight, insurance, other expenses); by date.
TSqlRelatorio SqlNotasPorCst(const QString &codigo, const TFiltroTotalCst &filtro);
// Every item of a movement, whatever its code, one row per product by product id: produto, ncm,
// qtde (the summed quantity), valUn (value-weighted: the products' qtde x valUn over qtde),
// valor (qtde x valUn plus freight, insurance and other expenses, summed).
TSqlRelatorio SqlItensDaNotaPorProduto(qint64 idMovimentacao);

// The ICMS catalogue of the company's regime: under CRT 2 and 3 the CSTs with an origin digit in
// front ("000" to "890"), otherwise the CSOSNs. The description of a stored code, and
// whether the catalogue holds it.
QString DescricaoCstIcms(const QString &codigo, bool *conhecido = nullptr);

// The products-by-taxation filters; a chosen product ignores every other one.
struct TFiltroProdutosTributacao
{
    std::optional<qint64> IdProduto;
    std::optional<qint32> IdGrupo;
    QString Ncm;
    QString Status; // "A", "I" or empty
    QString CstIcms;
    QString CstPis;
    QString CstCofins;
    bool CstComOrigem = true; // as in TFiltroTotalCst
    std::optional<qint32> IdTabelaPreco;
};
// Per product: idProduto, nome, Produto, Grupo, idgrupoProduto, descricao, status, ncm, un, the
// tax fields, valCompra, valVenda (the table's price, else the product's own).
TSqlRelatorio SqlProdutosTributacao(const TFiltroProdutosTributacao &filtro);
