// The rules of the note editor and its item editor that need no screen: the CFOP first digits
// by the note's destination, the CFOP check of an item, the note's CFOP list, the next item
// number, and the stock an exit item may still take, read under lock in the caller's
// transaction; and what a change of the nature of operation does to the note and its items.
#pragma once

#include "core/Currency.h"

#include "core/uReturnCustom.h"
#include "registries/Dto.Impostos.h"

#include <QString>
#include <QStringList>
#include <functional>

class TConexao;
class TDataSet;
class QDate;

namespace RegrasEditorNota {

// The allowed first digits of a CFOP for a note whose person is in `uf`: "37" abroad ("EX"),
// "15" in the company's state (or when `uf` is empty), "26" in another state. The first digit
// is the entry's, the second the exit's.
QString DigitosCfop(const QString &uf, const QString &ufEmpresa);
// The CFOP check of an item on Salvar: the error text, empty when it passes. Only NF-e notes are
// checked against the destination; a note without a state is one of the company's state.
QString ConferirCfop(const QString &tpNota, const QString &uf, const QString &ufEmpresa, const QString &codCfop);
// The CFOP list of the item editor: "[codCFOP]  descricao" of the nature's CFOPs whose first
// digit suits the destination, ordered by code. The nature and the digits are bound.
QStringList ListaCfops(TConexao &conexao, qint64 idNatOp, const QString &uf, const QString &ufEmpresa);

// The number the next new item of the note takes: the highest idItem of the rows + 1, 1 when
// there are none. The dataset's position is kept.
int ProximoItem(TDataSet &itens);

// The stock figure of a product for an item of a note: the product's stock less what the other
// items of the same note take (cancelled items do not count); 0 without a stock row. The
// product's and its stock's rows stay locked (FOR UPDATE) until the caller's transaction ends,
// so that two workstations cannot both take the last units. Found is false for no product.
struct TEstoqueItem
{
    bool Encontrado = false;
    QString TpManufatura;
    Currency Estoque;
};
TEstoqueItem EstoqueDoItem(TConexao &conexao, qint64 idMovimentacao, int idItem, qint64 idProduto);
// The refusal of an item quantity beyond that figure, empty when it fits: "Só existem 2,000
// unidades disponíveis.".
QString MensagemEstoque(const Currency &estoque, const Currency &qtde);

// --- Lookups of the note editor ---------------------------------------------------------------
// The SQL of the search dialogs: every '%%' marker is the typed filter, which the dialog binds.
// The "PorId" forms take the one row whose ID is the bound :id (a number typed in the field).

// Suppliers (`fornecedores`) or customers with their city; codPais is to be hidden.
QStringList SqlPessoas(bool fornecedores);
QStringList SqlPessoaPorId(bool fornecedores);
// Whether a CFOP returns goods: the returns of the CFOP table that only a note of purpose 4
// carries (NT 2013.005, Anexo XI.01; rejections 327 and 328).
bool CfopDeDevolucao(const QString &codCfop);
// Whether a note returns goods: its purpose is 4 (finNFe), or a CFOP of its nature is a return.
bool NotaDeDevolucao(TConexao &conexao, int finNFe, qint64 idNatOp);
// Whose note it is: suppliers on an entry and customers on an exit, the counterpart on a return
// (a customer's goods coming in, goods going back to a supplier).
inline bool BuscaFornecedores(bool entrada, bool devolucao)
{
    return entrada != devolucao;
}
QStringList SqlTransportadores();
QStringList SqlTransportadorPorId();
QStringList SqlCidades();
QStringList SqlAidfs();
// The note's items with their product, the note bound as :idMovimentacao.
QStringList SqlBuscaItens();
// A text that is a whole number of at least 0 (what makes a field start its lookup).
bool NumeroDigitado(const QString &texto, qint64 &numero);
// The note type an AIDF's species gives: "NFCe", "NVC" or "NF1"; any other keeps `atual`.
QString TpNotaDaEspecie(const QString &especie, const QString &atual);

// The key of a received note checked and split: an invalid key gives the validator's message
// (information), a model without an AIDF of its species "AIDF NFe não cadastrada." (error).
struct TChaveRecebida
{
    bool Valida = false;
    bool Erro = false; // Mensagem is an error (not information)
    QString Mensagem;
    QString Cnpj;
    QString Especie;
    QString Aidf;
    qint64 IdAidf = 0;
    QString Serie;
    int Numero = 0;
};
TChaveRecebida ConferirChaveRecebida(TConexao &conexao, const QString &chave);

// The product updates of a saved entry note of a nature that changes products: with
// `recalcular` each item's product gets its sale price recalculated from the item's purchase
// price and percentages (`impCompraDoProduto`: the purchase taxes are the product's own, else
// the item's PIS + COFINS + ICMS); with `alterarCompra` its purchase price becomes the item's
// unit value. Each product row is read FOR UPDATE inside the caller's transaction; an item whose
// product does not exist is skipped. The rows of `itens` are walked and the position kept.
void AtualizarProdutosEntrada(TConexao &conexao, TDataSet &itens, bool recalcular, bool alterarCompra,
                              bool impCompraDoProduto);

// --- The nature of operation -------------------------------------------------------------------

// The first digits of the nature's CFOP for the destination: "37" abroad ("EX"), "15" in the
// company's state, "26" in any other (an empty state too, unlike the item editor's list).
QString DigitosNatureza(const QString &uf, const QString &ufEmpresa);
// The CFOP of a nature for the destination: the first of its CFOPs with those digits, by code;
// empty when it has none.
QString CfopDaNatureza(TConexao &conexao, qint64 idNatOp, const QString &uf, const QString &ufEmpresa);

// The reading of a CFOP's tax rule; the default asks the tax-rule table.
using TLerRegraCfop = std::function<TReturnCustom<TImpostosDto>(TConexao &, const QString &codCfop)>;

struct TTrocaNatureza
{
    bool Ok = true;
    bool Erro = false; // Mensagem is an error (else information)
    QString Mensagem;
};
// The change of nature over the items: every item gets the nature's CFOP for the note's `uf`,
// and, when that CFOP has one tax rule, the rule's CSTs and rates and its taxes recomputed
// (RegrasImpostosItem::Recalcular). A CFOP without a rule ("diverge de um") leaves the item with
// only its new CFOP. The pass is one unit of work: when an item stops it (another failure of the
// rule's reading, the calculator's refusal, a negative base), every item goes back to its former
// CFOP and taxes, in the database and in the dataset, so a note never holds two natures.
// The header's `tipoNatOp` is set from the nature on success.
TTrocaNatureza TrocarNatureza(TDataSet &movimentacao, TDataSet &itens, qint64 idNatOp, const QString &ufEmpresa,
                              const TLerRegraCfop &lerRegra = {});

// The chosen nature into the header (`idNatOp`, `alteraProduto`) and the program-wide transfer
// flag; nothing without a nature (idNatOp 0).
void AplicarNatureza(TDataSet &movimentacao, qint64 idNatOp);

// Whether a nature is a transfer (`transferencia` "S"); false for none.
bool NaturezaDeTransferencia(TConexao &conexao, qint64 idNatOp);

// Whether the product has fuel tanks to choose from: false when the database keeps no tank list
// (no `tanques` table) or none for the product, so a fuel item of it is saved without a tank.
bool ProdutoTemTanques(TConexao &conexao, qint64 idProduto);
// The note's check of a fuel item without tank when its product has none: "A lista de tanques
// não é mantida: " and the items saved so ("item de combustível 3 gravado sem tanque.").
QString AvisoSemTanque(const QStringList &itens);

// Every "@dataAtual" (exact case) replaced by `hoje` as dd/mm/yyyy.
QString SubstituirMacros(const QString &texto, const QDate &hoje);
// The note's additional information rebuilt (the "InfoGeral"/"infCplNFe" setting, its default
// by the company's CRT, and the nature's observation), replacing what was typed; for a note
// without number, the default NF-e AIDF (`idAidf`, `especie`, `serie`, `aidf`).
void InformacoesNatureza(TDataSet &movimentacao, qint64 idNatOp, int crt, const QDate &hoje);

} // namespace RegrasEditorNota
