// Goods a customer returns from an emitted sale, without a screen: the sale and its items with
// the quantities still returnable, and the return itself, written in the caller's unit of work:
// the entry note of purpose "return" (being assembled, from the sale note's recipient, with the
// sale's document referenced and each item's taxes worked out with the product's entry rates)
// through the movement writer, the
// seller's commission taken back, the customer's credit and the returned quantities. The
// remaining quantity is checked again under the items' row locks, so two workstations never
// return one unit twice.
#pragma once

#include "core/Currency.h"
#include "fiscal/uDtoMovimentacao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

class TConexao;

namespace Devolucao {

// The sale as the return reads it (its movement, with the seller and commission of the sale).
struct TVenda
{
    qint64 IdMovimentacao = 0;
    qint64 IdVenda = 0;
    int IdPessoa = 0;
    int IdVendedor = 0;
    Currency Comissao;     // the sale's commission value
    Currency TotalLiquido; // the sale's total
    QString TpNota, Especie, ChaveNFe, CodCidade, CpfCnpj, Serie;
    int NumNF = 0;
    QDate DtEmissao;
    // Shown by the sale list.
    QDate DtMovimentacao;
    QString NomePessoa, NomeVendedor;
    QString RgIe, Uf, Cidade, Bairro, Logradouro, Numero;
    // The rest of the sale note's recipient, which the return note takes over.
    QString Complemento, Cep, Telefone, Email, CodPais;
};

// One item of the sale with what may still be returned, and what is returned now.
struct TItem
{
    int Item = 0;
    QString Tipo;
    qint64 IdProduto = 0;
    QString Nome;
    Currency Qtde;                          // sold minus already returned
    Currency QtdeVendida;                   // sold: what the surcharge and discount are of
    Currency QtdeDevolvida;                 // returned now
    Currency VUn, ValAcrecimo, ValDesconto; // the surcharge and discount of the whole sold quantity
    QString MedNLote;
    QString CstICMS, CstPIS, CstCOFINS, CstIPI;
    QString Origem = QStringLiteral("0"); // the product's entry origin (0 to 8)
    Currency PRedICMS, PICMS, PAgrICMSST, PRedICMSST, PICMSST, PPIS, PCOFINS, PIPI;

    // Unit value times the remaining quantity, plus surcharge, less discount.
    Currency VTotal() const;
    // The quantity the surcharge and the discount belong to: the sold one (the remaining one when
    // the sold one is not known). A second partial return shares them over what was sold.
    Currency QtdeBase() const;
};

std::optional<TVenda> LerVenda(TConexao &conexao, qint64 idMovimentacao);
// The emitted exits of the period (of one customer when idCliente is above 0), by date.
QList<TVenda> ListarVendas(TConexao &conexao, const QDate &inicio, const QDate &fim, int idCliente);
// The items not cancelled with a remaining quantity above 0, by item number.
QList<TItem> LerItens(TConexao &conexao, qint64 idMovimentacao);

// "A quantidade devolvida excede a quantidade vendida." when the item's return is above what
// remains; empty otherwise.
QString ChecarQuantidade(const TItem &item);

// The parts of the return, for the screen and its tests.
QString TextoReferencia(const TVenda &venda, const QList<TItem> &devolvidos);
TNotasReferenciadas Referencia(const TVenda &venda);
Currency Credito(const QList<TItem> &devolvidos);
// Zero for a sale without a seller or with no total.
Currency ComissaoEstornada(const TVenda &venda, const QList<TItem> &devolvidos);

struct TParametros
{
    int IdNatOp = 0;
    int IdEstoque = 0;
    QDate Hoje;
    QTime Agora;
    int Crt = 0; // the company's tax regime (the default complementary text)
};

struct TResultado
{
    qint64 IdMovimentacao = 0; // the return note
    Currency Comissao;         // the commission debit written, 0 when none
    Currency Credito;          // the customer's credit written, 0 when none
};

// Writes the return of the items whose QtdeDevolvida is above 0, in the caller's unit of work;
// raises core's Exception with the reason (nothing is committed here).
TResultado Gerar(TConexao &conexao, const TVenda &venda, const QList<TItem> &itens, const TParametros &parametros);

} // namespace Devolucao
