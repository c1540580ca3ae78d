// The counter sale's item entry without its window: the code field's grammar (the one-letter
// commands, scale labels, quantity*code, value/code, quantity*code/value and a plain code), the
// product lookup with the quantity each form gives, the stock rules, kits, the sale items built
// from the products and handed to the sale, the totals the window shows, and the thin grid model
// over the sale's own item list (no second copy of the rows).
#pragma once

#include "core/Currency.h"
#include "sales/uVenda.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class ATEF;
class QObject;
class TBalancaACBr;
class TConexao;
class TEstoque;
class TProdutoDto;

// What a whole text of the code field commands ("A", "P", "V", "E", "F" or "0", "I", "C", "G",
// empty); any other text is an item code.
enum class TComandoCodigo : quint8 {
    Nenhum,
    ADM,
    Produtos,
    Vendas,
    Clientes,
    Finalizar,
    CancelarItem,
    CancelarVenda,
    Gravar,
    EntradaManual
};
// The text already trimmed and in capitals.
TComandoCodigo ComandoDoCodigo(const QString &texto);

// Whether the code field takes the character: "*", ",", "/", the digits and the letters A, C, E,
// F, G, I, P and V in either case.
bool CaractereDoCodigo(QChar c);

enum class TFormaCodigo : quint8 { Etiqueta, QtdeCodigoValor, QtdeCodigo, ValorCodigo, Codigo };

// One text of the code field taken apart.
struct TCodigoLancamento
{
    TFormaCodigo Forma = TFormaCodigo::Codigo;
    QString Codigo;             // what the lookup is given; empty opens its search list
    Currency Quantidade;        // before "*" (quantity forms)
    Currency Valor;             // after "/" (quantity*code/value), before "/" (value/code), the label's value field
    bool CampoEtiqueta = false; // a label of a known layout: Valor holds its value field
};

// The forms in their order: a label (13 digits beginning with "2"; its code and value field
// by `TipoBalanca` 0, 1 or 2, no code for another layout), "*" and "/" together, "*" alone, "/"
// alone, a plain code. The numbers before "*" and "/" are read exactly, with the decimal comma
// (points ignored); one that is no number raises EConvertError. The value after "/" counts as 0
// when it is no number.
TCodigoLancamento InterpretarCodigo(const QString &texto, int TipoBalanca);

// value / unit price to three decimals, taken exactly: rounded by the ABNT rule, or for a fuel
// (`truncar`) cut to three decimals and 0.001 added. The price must be above zero.
Currency QuantidadePorValor(const Currency &valor, const Currency &precoUn, bool truncar);

// At the start of a sale: approved card transactions still listed (left by a close that stopped)
// are ended without being confirmed, so that no card stays charged without a sale; then the
// pending-transactions file is deleted and the list emptied.
void EncerrarTransacoesPendentes(ATEF &tef);

// The panels under the grid.
struct TTotaisVenda
{
    Currency SubTotal;
    Currency Taxas;
    Currency PgtoAntecipado;
    Currency Total;
};
// The sale's subtotal of the items in force, the fee, the advance payments and the total (with
// the referral value, interest and freight, less the advance payments) plus the fee.
TTotaisVenda CalcularTotais(const TVenda &venda, const Currency &ValorTaxa);

// The window's items table as a view of the sale's item list: one row per item in entry order
// (a cancelled item keeps its row). The list holds the rows; the model only reads them.
class TItensVendaModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColuna {
        colItem,
        colNome,
        colQtde,
        colValorUn,
        colVAcrescimo,
        colVDesconto,
        colTotal,
        colIndex,
        colCancelado,
        colQuantas
    };
    // The raw value of a cell (Currency, int or bool) under this role; DisplayRole gives the text.
    static constexpr int ValorRole = Qt::UserRole + 1;

    explicit TItensVendaModel(TVenda *venda, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the sale's list changed: rows appended since, or the whole list again when it shrank.
    // An item already cancelled when the list is first seen (a stored sale opened) gets no row; one
    // cancelled afterwards keeps its row, marked.
    void Sincronizar();
    // A row whose item changed in place (cancelled).
    void Alterado(int linha);
    // The item of a row; null outside the list.
    uDtoItensVenda::TItemVendaDto *Item(int linha) const;
    // The row whose "Item" text ("005") is `item`; -1 when none.
    int LinhaDoItem(const QString &item) const;

private:
    const uDtoItensVenda::TListaItensVendaDto *lista() const;
    // Every list entry seen so far, whether it got a row, and each row's position in the list.
    void acrescentar(int ate);
    TVenda *m_venda;
    int m_vistos = 0;
    QVector<int> m_posicoes;
};

// The entry of products into the sale. The window sets the fields below, keeps the product a
// plain code holds (the result's Produto, one owner) and shows what the result says.
class TLancamentoItem
{
public:
    TLancamentoItem(TVenda &venda, TConexao &conexao, TItensVendaModel *modelo);

    TTipoEmissaoDocumento TipoEmissao = TTipoEmissaoDocumento::dNaoFiscal;
    int TipoBalanca = 0;
    QString Titulo;           // the caption of every message box
    QObject *Owner = nullptr; // the lookup's owner
    TBalancaACBr *Balanca = nullptr;
    // The marked price table (its default when none is a number); -2 when unset.
    std::function<int(int padrao)> TabelaPrecoSelecionada;
    // The register check that item entry runs first (it shows its own message); true when unset.
    std::function<bool()> VerificarCaixa;
    // Starts the sale on its first item; false stops the entry. True when unset.
    std::function<bool()> IniciarVenda;

    // The lookup object set up for this sale.
    TEstoque &ConfigurarEstoque();
    // The price table the lookup and the manual entry use: the customer's, else the marked one.
    int TabelaPreco() const;

    struct TResultado
    {
        bool Adicionado = false;
        // A product held for the quantity field (an internal code), with its code and quantity.
        std::unique_ptr<TProdutoDto> Produto;
        QString Codigo;
        Currency Quantidade;
        // What the product panels show once a product was found ("0,00" when not).
        QString NomeProduto;
        Currency ValorUn;
        Currency TotalItem;
        bool MostrarProduto = false;
    };
    // The text of the code field (trimmed, in capitals) with the quantity field's text. Raises the
    // grammar's conversion errors, "Quantidade inválida." and "Valor inválido.", and
    // AdicionarItem's; the items an entry added before the error stay in the sale.
    TResultado LancarItem(const QString &texto, const QString &textoQtde);
    // Enter in the quantity field for the held product: false when it stays held (shown why),
    // true when it was taken (added or not) and released.
    bool LancarQuantidade(std::unique_ptr<TProdutoDto> &produto);
    // The manual entry dialog's product with its surcharge and discount; true when added.
    bool AdicionarManual(const TProdutoDto &produto, const Currency &acrescimo, const Currency &desconto);
    // One sale item into the sale and a row into the grid; parameter errors are raised (the item
    // goes), an error the sale reports is shown in an information box.
    bool AdicionarItem(std::unique_ptr<uDtoItensVenda::TItemVendaDto> item);

    // The product's sale item: its price tier for its quantity, or `valorLinha` / quantity as the
    // unit price when that is above zero.
    static std::unique_ptr<uDtoItensVenda::TItemVendaDto> MontarItem(const TProdutoDto &p, const Currency &valorLinha);
    // The unit price of the product's tier for that quantity (0 without a tier).
    static Currency PrecoUn(const TProdutoDto &p, const Currency &qtde);

private:
    bool regrasEstoque(const TProdutoDto &p);
    // `e` is the lookup object already set up for this entry.
    bool adicionarLista(TEstoque &e, const TProdutoDto &p, const Currency &valorLinha, TResultado *r, bool manual,
                        const Currency &acrescimo, const Currency &desconto);
    void erro(const QString &texto, const QString &titulo = QString()) const;

    TVenda &fVenda;
    TConexao &fConexao;
    QPointer<TItensVendaModel> fModelo;
};
