// The statements of the sales and customer reports, as designed and with the conditions their
// filters append (fixed text with bound values), and the text blocks they print.
#pragma once

#include "core/Currency.h"
#include "reports/UEstoqueNaData.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

// ---- Bonus per beneficiary ----

QStringList SqlBonificacaoBase();
// Finished sales with a beneficiary in the period (and of the chosen beneficiary).
TSqlRelatorio SqlBonificacaoCondicoes(std::optional<qint32> idPessoaRT, const QDateTime &inicio, const QDateTime &fim);
// The summary per beneficiary over the same sales, without the seller's and the plan's joins.
TSqlRelatorio SqlBonificacaoResumo(std::optional<qint32> idPessoaRT, const QDateTime &inicio, const QDateTime &fim);

struct TResumoBeneficiario
{
    qint64 IdPessoaRT = 0;
    QString NomeRT;
    Currency Vendas;
    Currency Comissao;
};
// The block's lines: heading, rule, one line per beneficiary, rule, totals (nothing cut).
QStringList LinhasResumoBonificacao(const QList<TResumoBeneficiario> &linhas);
// "ABERTO", "FINALIZADO", "CENCALADO" for "A", "F", "C".
QString StatusVendaTexto(const QString &status);

// ---- The search dialogs of the family (fixed statements; the dialog fills the "%%" markers) ----

QStringList SqlBuscaVendas();                      // emitted exit movements, newest first
QStringList SqlBuscaClassificacoes();              // "ID", "Classificação"
QStringList SqlBuscaCidades();                     // UF, Cidade, "Cod. Cidade"
QStringList SqlBuscaProdutos(bool apenasServicos); // "ID", "Produto", "Referência"
QStringList SqlBuscaVendedores();                  // employees that are sellers

// ---- Sale details: one emitted exit movement, its items and its receivables ----

QStringList SqlDetalhesDaVendaBase();
TSqlRelatorio SqlDetalhesDaVendaCondicoes(qint64 idMovimentacao);
TSqlRelatorio SqlItensDaVenda(qint64 idMovimentacao);
TSqlRelatorio SqlParcelasDaVenda(qint64 idMovimentacao);

struct TParcelaDetalhe
{
    qint64 IdConta = 0;
    int Parcela = 0;
    int QtdeParcelas = 0;
    Currency Valor;
    QDate Vencimento;
    QDate Baixa; // null when not paid
    QString FormaPg;
};
// "000000000012 01/02    " + value padded to 8 + "    dd/MM/yyyy" + (payment date or 14 spaces) + "    " + type.
QString LinhaParcelaDetalhe(const TParcelaDetalhe &p);

// ---- Customers by classification ----

struct TFiltroClientes
{
    std::optional<qint32> IdClassificacao;
    std::optional<qint32> IdContador;
    QString CodCidade; // empty: every city
    std::optional<int> MesAniversario;
    bool ApenasComClassificacao = false;
    bool ApenasMensalistas = false;
};
QStringList SqlClienteClassificacaoBase();
TSqlRelatorio SqlClienteClassificacaoCondicoes(const TFiltroClientes &f);

// ---- Sales by product ----

struct TFiltroProdutosVenda
{
    std::optional<qint64> IdProduto;
    std::optional<qint32> IdClassificacao;
    QDateTime Inicio;
    QDateTime Fim;
    bool AgruparClassificacao = false;
    bool AgruparProduto = false;
};
QStringList SqlProdutosVendaBase();
TSqlRelatorio SqlProdutosVendaCondicoes(const TFiltroProdutosVenda &f);

// ---- Products sold and services rendered per day ----

struct TFiltroPorDia
{
    std::optional<qint32> IdVendedor;
    std::optional<qint64> IdProduto;
    QDateTime Inicio;
    QDateTime Fim;
};
QStringList SqlVendasnoDiaProdutosBase();
TSqlRelatorio SqlVendasnoDiaProdutosCondicoes(const TFiltroPorDia &f);
QStringList SqlServicosEmitidosNoDiaBase();
// The period by its dates only.
TSqlRelatorio SqlServicosEmitidosNoDiaCondicoes(const TFiltroPorDia &f);

// ---- Account details: the sale items behind the accounts folded into paid accounts ----

QStringList SqlDetalhesdaContaBase();
TSqlRelatorio SqlDetalhesdaContaCondicoes(const QDateTime &inicio, const QDateTime &fim);
// 'yyyy-MM-dd hh:mm:ss', quoted, as the filter line shows the bounds.
QString TextoInstanteSql(const QDateTime &momento);
