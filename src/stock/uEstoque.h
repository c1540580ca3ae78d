// The product lookup of every screen that sells, receives or moves goods (TEstoque): it picks
// the stock location and the price table, finds the product through one of the lookup
// statements, returns it with its stock figure, prices and tax fields, and expands kits under
// the negative-stock rule; with the two stock checks of that rule. No widgets here: the search
// dialog and the two choosers are reached through TEstoqueDialogos, which the stock screens
// install.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <memory>

class TConexao;
class TConsultaPreparada;
class TDataSet;
class TListaProdutosDto;
class TProdutoDto;

// InfoGeral/ModoVenda holds the ordinal as text.
enum TModoPreco : qint32 { mvVarejo = 0, mvAtacado = 1, mvAtacarejo = 2 };
// Which exit statement a lookup uses: the sale exit for tvSimples and tvVenda, the note exit for tvNFe.
enum TTipoVenda : quint8 { tvSimples = 0, tvNFe = 1, tvVenda = 2 };

// ---- lookup statements ----

// What a lookup statement is built from.
struct TSqlProdutoFiltro
{
    qint32 IdEstoque = 0;
    qint32 IdTabelaPreco = 0; // 0: the product's own price (exits only)
    QString Codigo;           // typed code; empty for none
    qint64 IdOperacao = -1;   // the document whose own items leave the figure (exits only); -1 none
    bool ExibirRestaurante = false;
    bool ExibirFracionados = false;
    bool Arredondar = false; // sale exit: prices to two decimals
    TTIpoManufatura Manufatura = tmTodos;
    bool MultiplosEstoques = false; // the per-location stock figure instead of the product's total
    // The search group of '%%' terms; left out for a run that no search dialog filters.
    bool GrupoBusca = true;
};

// A statement with its bound values. Its search group compares with '%%', the slot that the
// search dialog binds to what the user types (as written, '%%' matches every row).
struct TSqlProduto
{
    QStringList SQL;
    QVariantMap Parametros;
};

// The sale-exit, note-exit and entry statements: one row per active product with the columns
// that a lookup copies into TProdutoDto, ordered by product key. The code is bound: a whole
// number of 0 or more matches the key, the barcode or an additional barcode; any other text
// is looked for inside the name.
TSqlProduto MontarSqlSaida(const TSqlProdutoFiltro &filtro);
TSqlProduto MontarSqlSaidaNFe(const TSqlProdutoFiltro &filtro);
TSqlProduto MontarSqlEntrada(const TSqlProdutoFiltro &filtro);

// The stock figure of the product aliased `p` as the stock triggers keep produtos_estoque: at
// the location bound to the parameter named `parametroEstoque`, or over every location when it
// is empty. An SQL expression for a select list.
QString SqlFiguraEstoque(const QString &parametroEstoque);

// ---- stock checks (negative-stock rule) ----

// Whether the quantity of the product may leave the stock. True when
// InfoGeral/BloquearEstoqueNegativo is off; otherwise a product not of own production is
// compared with produtos_estoque (showing "Só existem ... unidades disponíveis." when short)
// and one of own production through its raw materials. nullptr: the data module's connection.
bool VerificarEstoqueProduto(const QString &IdProduto, const Currency &Qtde, TConexao *conexao = nullptr);
// True when no component of the composed product outside a service group would go below zero
// for that quantity of it. Shows nothing and ignores the setting.
bool VerificarEstoqueComposicao(const QString &IdProduto, const Currency &Qtde, TConexao *conexao = nullptr);

// The stock shown in the messages: three decimals, comma separator, no thousands separator.
QString TextoEstoque(const Currency &estoque);

// ---- the dialogs a lookup may show ----

class TEstoqueDialogos
{
public:
    virtual ~TEstoqueDialogos() = default;
    // The stock-location chooser over the active locations: the key chosen, or -1 when it was
    // closed without a choice (an empty list gives no choice).
    virtual qint32 EscolherEstoque(QObject *owner, TConexao &conexao) = 0;
    // The price-table chooser over "Padrão" and the active tables, standing on `atual`: the
    // key chosen (0 for "Padrão"), or -1 when closed without a choice.
    virtual qint32 EscolherTabelaPreco(QObject *owner, TConexao &conexao, qint32 atual) = 0;
    // The product search dialog over the statement, with those columns hidden, starting without
    // rows until a search when `emBranco`. With Ok, `escolhido` gets the dialog's query on the
    // chosen row (before the dialog goes) and the answer is true; false when closed without Ok.
    virtual bool EscolherProduto(QObject *owner, TConexao &conexao, const TSqlProduto &sql, const QStringList &ocultar,
                                 bool emBranco, const std::function<void(const TDataSet &)> &escolhido) = 0;
};

// Installs the dialogs (the process owns them) and returns the previous ones.
std::unique_ptr<TEstoqueDialogos> SetEstoqueDialogos(std::unique_ptr<TEstoqueDialogos> dialogos);
TEstoqueDialogos *EstoqueDialogos();

// ---- the lookup object ----

class TEstoque
{
public:
    // Refused: the one object comes from GetInstance.
    TEstoque();
    ~TEstoque();
    TEstoque(const TEstoque &) = delete;
    TEstoque &operator=(const TEstoque &) = delete;

    // The one object, reset for a new caller: location, price table and document not chosen,
    // no manufacture filter, the three flags off, ModoVenda read again from the settings (with
    // the default location and price table and the empty search list, which the caller's lookups
    // use); TipoVenda stays as the last caller left it. The lookups run on `Conector`.
    static TEstoque &GetInstance(QObject *AOwner, TConexao &Conector);
    // Frees the object, ignoring any failure.
    static void DeleteInstance();

    // Exit lookup (sale, exit note, transfer); an empty product (ID 0) when nothing was chosen.
    std::unique_ptr<TProdutoDto> GetSaida(const QString &IdProduto);
    // Entry lookup (entry note, stock adjustment); the price is the purchase price.
    std::unique_ptr<TProdutoDto> GetEntrada(const QString &IdProduto);
    // What the caller puts on its document for `Produto`: the product itself, or for an exit of
    // a kit its components at the kit quantity. Empty when the user cancels or the negative-stock
    // rule (or a component not found) stops the expansion.
    std::unique_ptr<TListaProdutosDto> GetKit(const TProdutoDto &Produto, TModoMov ModoNFe);
    void SetManufatura(TTIpoManufatura tipo) { fManufatura = tipo; }

    qint32 IdTabelaEstoque() const { return fIdTabelaEstoque; }
    void SetIdTabelaEstoque(qint32 v) { fIdTabelaEstoque = v; }
    // -1 not chosen (the default setting applies), -2 always ask, 0 none, above 0 that table.
    qint32 IdTabelaPreco() const { return fIdTabelaPreco; }
    void SetIdTabelaPreco(qint32 v) { fIdTabelaPreco = v; }
    TModoPreco ModoVenda() const { return fModoVenda; }
    void SetModoVenda(TModoPreco v) { fModoVenda = v; }
    TTipoVenda TipoVenda() const { return fTipoVenda; }
    void SetTipoVenda(TTipoVenda v) { fTipoVenda = v; }
    qint64 IdOperacao() const { return fIdOperacao; }
    void SetIdOperacao(qint64 v) { fIdOperacao = v; }
    TTIpoManufatura Manufatura() const { return fManufatura; }
    QObject *AOwner() const { return fAOwner.data(); }
    bool ExibirRestaurante() const { return fRestaurante; }
    void SetExibirRestaurante(bool v) { fRestaurante = v; }
    bool ExibirFracionados() const { return fFracionados; }
    void SetExibirFracionados(bool v) { fFracionados = v; }
    bool Arredondar() const { return fArredondar; }
    void SetArredondar(bool v) { fArredondar = v; }

    // The price table last chosen in the chooser during this run (0 at the start).
    static qint32 UltimaTabelaPreco();

private:
    struct Privado
    {
    };
    explicit TEstoque(Privado);
    static std::unique_ptr<TEstoque> PrivateCreate();

    qint32 GetIdTabelaEstoque();
    qint32 GegIdTabelaPreco();
    std::unique_ptr<TProdutoDto> GetSaidaVarejo(const QString &IdProduto);
    std::unique_ptr<TProdutoDto> GetSaidaAtacarejo(const QString &IdProduto);
    using TMontarSql = TSqlProduto (*)(const TSqlProdutoFiltro &);
    // The product of the filter's code: its only row, else the search dialog over the statement
    // `montar` builds.
    std::unique_ptr<TProdutoDto> EscolherProduto(TMontarSql montar, TSqlProdutoFiltro filtro);
    TSqlProdutoFiltro Filtro(qint32 idEstoque, qint32 idTabelaPreco, const QString &codigo) const;
    // The exit statement of TipoVenda.
    TMontarSql SqlSaida() const;
    void CarregarFaixas(TProdutoDto &produto);
    TConexao &Conexao() const;

    qint32 fIdTabelaEstoque = -1;
    qint32 fIdTabelaPreco = -1;
    TModoPreco fModoVenda = mvVarejo;
    TTipoVenda fTipoVenda = tvSimples;
    qint64 fIdOperacao = -1;
    TTIpoManufatura fManufatura = tmTodos;
    QPointer<QObject> fAOwner;
    bool fRestaurante = false;
    bool fFracionados = false;
    bool fArredondar = false;
    // The settings GetInstance read for this caller.
    int fEstoquePadrao = 0;
    QString fPrecoPadrao;
    bool fListaEmBranco = false;
    // The lookup by code, kept prepared from one code to the next.
    std::unique_ptr<TConsultaPreparada> fDireta;
};
