// A product as a sale, a note, a transfer or a stock adjustment handles it (TProdutoDto): its
// fiscal, cost and price columns, plus what the moment adds (stock location, quantity, stock
// found, the price tiers of the chosen price table). Plain values; nothing here writes the
// database. Also the kind of a product group (TTipoGrupo) and a list of products.
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/UConexao.h"
#include "registries/uDtoOpcional.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoTamanho.h"
#include "registries/uListaObjetos.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <memory>

// The kind of a product group, kept by the group as a one-letter code (P, S, V, M, C, G, D).
enum class TTipoGrupo : qint8 {
    tgProduto = 0,
    tgServico = 1,
    tgVeiculo = 2,
    tgMedicamento = 3,
    tgCombustivel = 4,
    tgGas = 5,
    tgDiarias = 6
};
// What GetTipoToEnum gives for a code that names no kind: the value -1, which is no member.
inline constexpr TTipoGrupo TTipoGrupoNenhum = static_cast<TTipoGrupo>(-1);

// The plain values of a product, copied as a whole by Clone and reset as a whole by Clear.
struct TProdutoDtoValores
{
    // The columns of produtos that the import writer reads and writes, in its order where the
    // names agree (the column where the name differs is in the comment).
    qint64 ID = 0; // idProduto
    qint32 idgrupoProduto = 0;
    qint32 idCnae = 0;
    QString codServico;
    qint32 codFortes = 0;
    QString status;
    QString ncm;
    QString cest;
    QDate dtCadastro = Datas::ZeroDate();
    QDate dtAtualizacao = Datas::ZeroDate();
    QString nome;
    QString descricao;
    QString referencia;
    QString un;
    QString codBarras;
    QString localizacao;
    Currency EstoqueMin;
    qint32 idOperador = 0;
    QString Manufatura; // tpManufatura: "P" own production, "T" third parties, "K" kit
    QString IAT;        // "A" rounding, "T" truncation
    Currency pesoLiquido;
    Currency pesoBruto;
    Currency pSN;
    QString Origem; // origem
    QString cstICMS;
    Currency PercentRedICMS;   // pRedICMS
    Currency PercentICMS;      // pICMS
    Currency PercentAgrICMSST; // pAgrICMSST
    Currency PercentRedICMSST; // pRedICMSST
    Currency PercentICMSST;    // pICMSST
    QString cstIPI;
    Currency PercentIPI; // pIPI
    QString exIPI;
    QString cstPIS;
    Currency PercentPIS; // pPIS
    qint32 idNatReceitaPIS = 0;
    QString natReceitaPIS;
    QString natComtribuicaoEstPIS;
    QString natCreditoEstPIS;
    QString cstCOFINS;
    Currency PercentCOFINS; // pCOFINS
    qint32 idNatReceitaCOFINS = 0;
    QString natReceitaCOFINS;
    QString natComtribuicaoEstCOFINS;
    QString natCreditoEstCOFINS;
    QString OrigemEnt; // origemEnt
    QString cstICMSEnt;
    Currency pRedICMSEnt;
    Currency pICMSEnt;
    Currency pAgrICMSSTEnt;
    Currency pRedICMSSTEnt;
    Currency pICMSSTEnt;
    QString cstPISEnt;
    Currency pPISEnt;
    QString cstCOFINSEnt;
    Currency pCOFINSEnt;
    QString cstIPIEnt;
    Currency pIPIEnt;
    qint32 qtdeDiasVenc = 0;
    QString cargaBalanca;
    Currency valorCompra; // valCompra
    Currency pDescontoComp;
    Currency pImpCompra;
    Currency pImpVenda;
    Currency pFrete;
    Currency pSeguro;
    Currency pOutrDesp;
    Currency valorAquisicao; // valAquisicao
    Currency Comissao;       // pComissao
    Currency pCusto;
    Currency ValorCusto; // custo
    Currency pLucro;
    Currency valVenda;
    bool controleNumSerie = true; // the column holds "S"
    QString automatico;

    // What the stock lookup adds.
    QString Fracionado;     // "S" when the group is sold in fractions
    qint64 IdEstoque = 0;   // the stock location
    Currency Quantidade;    // the quantity of the line being entered
    QString Tipo;           // the group's kind code (TTipoGrupo)
    Currency PercentIBPTax; // approximate tax burden, %
    QString CodigoANP;      // comb_cProdANP
    QString CODIF;          // comb_CODIF
};

class TProdutoDto : public TProdutoDtoValores
{
public:
    // The connection is used only by GetOpcionais and must outlive the product.
    explicit TProdutoDto(TConexao *aConector);
    TProdutoDto(const TProdutoDto &) = delete;
    TProdutoDto &operator=(const TProdutoDto &) = delete;

    TConexao *Conector() const { return fConector; }

    // The price tiers, ascending by minimum quantity as the stock lookup loads them.
    TListaPrecosDto ListaPrecos;

    // The stock found at the location, unchanged.
    Currency Estoque() const { return fEstoque; }
    void SetEstoque(const Currency &aEstoque) { fEstoque = aEstoque; }

    // Every value back to empty text, 0 or the zero date, controleNumSerie to true, the price
    // tiers freed; the connection and the list object stay.
    void Clear();
    // A new product on the same connection with every value and a copy of each tier.
    std::unique_ptr<TProdutoDto> Clone() const;

    // The tier with the largest minimum that the quantity reaches (of equal minimums the later
    // one); none for an empty list or a quantity below every minimum. The list keeps it.
    TPrecoDto *GetValorVenda(const Currency &Quantidade) const;
    // "CEST<code> " in front when there is a CEST, and with a tax burden the tax text behind
    // the name: " Impostos: <percent>% <amount>$". Without a tier for qtde the tax text is
    // left out, as there is no price to take it from.
    QString GetNomeEstendido(const Currency &qtde) const;
    // The product's add-ons with their prices, for the size when one is given (the size's
    // price of the add-on, else its sale price). A new list that belongs to the caller; a
    // database failure raises core's Exception.
    std::unique_ptr<TListaOpcionaisDto> GetOpcionais(const TTamanhoDto *tamanho) const;
    // Tipo as a group kind, letter case ignored; TTipoGrupoNenhum for any other code.
    TTipoGrupo GetTipoToEnum() const;

private:
    TConexao *fConector;
    Currency fEstoque;
};

// Owns its products.
class TListaProdutosDto : public TListaObjetos<TProdutoDto>
{
};
