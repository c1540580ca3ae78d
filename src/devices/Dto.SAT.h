// The CF-e sale record: the consumer, the items (a product part and a tax part each) and the
// payment lines of a sale that a SAT device or the MF-e integrator authorises, with the layout's
// rounding rules, the item and sale totals, the Law 12,741 tax-burden value and the spreading of a
// sale-level surcharge or discount over the items. Amounts are Currency (four decimals); a
// percentage is held as a percentage (18.00 is 18 %).
#pragma once

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <memory>

// Refusal of a value by these records and by the SAT drivers; the record keeps its old value.
class ESat : public Exception
{
public:
    using Exception::Exception;
};

// An item rule that is neither rounding nor truncation.
class ESatIndRegra : public ESat
{
public:
    using ESat::ESat;
};

// ICMS situation: the regular regime's CST and the Simples Nacional's CSOSN in one list.
enum TCstCsosn : int {
    icmsVazio,
    icms00,
    icms10,
    icms20,
    icms30,
    icms40,
    icms41,
    icms45,
    icms50,
    icms51,
    icms60,
    icms70,
    icms80,
    icms81,
    icms90,
    cstPart10,
    cstPart90,
    cstRep41,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900
};

// clang-format off
enum TCstPis : int {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
    pis49,
    pis50, pis51, pis52, pis53, pis54, pis55, pis56,
    pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
    pis70, pis71, pis72, pis73, pis74, pis75,
    pis98, pis99,
    pisVazio
};

enum TCstCofins : int {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
    cof49,
    cof50, cof51, cof52, cof53, cof54, cof55, cof56,
    cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
    cof70, cof71, cof72, cof73, cof74, cof75,
    cof98, cof99,
    cofVazio
};
// clang-format on

// Origin of the goods: the digits 0 to 8 in this order.
enum TOrigemMercadoria : int {
    omNacional,
    omEstrangeiraImportacaoDireta,
    omEstrangeiraAdquiridaBrasil,
    omNacionalConteudoImportacaoSuperior40,
    omNacionalProcessosBasicos,
    omNacionalConteudoImportacaoInferiorIgual40,
    omEstrangeiraImportacaoDiretaSemSimilar,
    omEstrangeiraAdquiridaBrasilSemSimilar,
    omNacionalConteudoImportacaoSuperior70
};

enum TIndicadorRegra : int { irArredondamento, irTruncamento, irSem };

// Delivery address of the consumer.
class TEnderecoSATDto
{
public:
    QString Logradouro, Numero, Complemento, Bairro, Cidade, UF;
    void Clear();
};

class TPessoaSATDto
{
public:
    QString CnpjCpf; // digits of a CPF or CNPJ; empty for an unidentified consumer
    QString Nome;
    TEnderecoSATDto Endereco;
    void Clear();
};

// One payment line.
class TFormaPgtoSATDto
{
public:
    // CF-e payment means: 1 money, 2 cheque, 3 credit card, 4 debit card, 5 store credit,
    // 10 food, 11 meal, 12 gift and 13 fuel vouchers, 99 other.
    qint16 Codigo = 1;
    QString CodigoTipoPG; // the payment type of the line
    bool Cartao = false;

    Currency Valor() const { return fValor; }
    // A negative amount raises ESat and keeps the old one.
    void SetValor(Currency aValor);

    void Clear();

private:
    Currency fValor;
};

class TListaFormaPgtoSATDto : public TObjLst<TFormaPgtoSATDto>
{
public:
    TListaFormaPgtoSATDto() : TObjLst<TFormaPgtoSATDto>(true) {}
    using TObjLst<TFormaPgtoSATDto>::Add;
    // A new line, appended; the list owns it.
    TFormaPgtoSATDto *Add();
    TFormaPgtoSATDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The line at aIndex is freed; aValue, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TFormaPgtoSATDto *aValue);
};

// Product part of an item. The guarded members refuse a negative value (ESat, old value kept)
// and store the value brought to their decimals by the item's rule at the moment of writing.
class TProdutoSATDto
{
public:
    QString Codigo; // the product's id as text
    QString EAN;    // barcode (GTIN); empty when the product has none
    bool EhCombustivel = false;
    QString Nome, NCM, CFOP, Unidade;
    Currency ValRatDesc; // this item's share of a sale-level discount, stored as given
    Currency ValRatAcr;  // this item's share of a sale-level surcharge, stored as given

    Currency Quantidade() const { return fQuantidade; }   // 4 decimals
    Currency ValUnitario() const { return fValUnitario; } // 3 decimals
    Currency ValDesconto() const { return fValDesconto; } // 2 decimals, the item's own discount
    Currency ValOutro() const { return fValOutro; }       // 2 decimals, the item's own surcharge
    void SetQuantidade(Currency aValor);
    void SetValUnitario(Currency aValor);
    void SetValDesconto(Currency aValor);
    void SetValOutro(Currency aValor);

    // Truncation for fuel, rounding otherwise.
    TIndicadorRegra GetIndRegra() const { return EhCombustivel ? irTruncamento : irArredondamento; }
    // The value brought to `decimais` decimals by the rule: ABNT rounding or truncation; any
    // other rule raises ESatIndRegra.
    static Currency AplicarRegra(Currency aValor, int decimais, TIndicadorRegra aRegra);

    Currency GetSubtotal() const;  // Quantidade x ValUnitario, 2 decimals by the rule
    Currency GetDesconto() const;  // ValDesconto + ValRatDesc
    Currency GetAcrescimo() const; // ValOutro + ValRatAcr
    Currency GetTotal() const;     // subtotal - discount + surcharge, 2 decimals by the rule

    void Clear();

private:
    Currency guardado(Currency aValor, int decimais, const char *mensagem) const;

    Currency fQuantidade;
    Currency fValUnitario;
    Currency fValDesconto;
    Currency fValOutro;
};

class TICMSSATDto
{
public:
    TOrigemMercadoria orig = omNacional;
    TCstCsosn CST = icmsVazio;
    Currency Percentual;
    Currency Valor;

    // "000", "010", ... "090" for the regular codes, "101" ... "900" for the Simples Nacional
    // ones, the empty text for icmsVazio and for the partition and repass codes.
    static QString CstToString(TCstCsosn aCst);
    QString CstToString() const { return CstToString(CST); }
    // The position of the text in that table, compared exactly, the first match winning; -1
    // for a text outside it.
    static int StringToCst(const QString &aTexto);
    void Clear();
};

class TPISSATDto
{
public:
    TCstPis CST = pisVazio;
    Currency BaseCalculo, Percentual, Valor;

    // "01" ... "99" by position; the empty text for pisVazio.
    static QString CstToString(TCstPis aCst);
    QString CstToString() const { return CstToString(CST); }
    static int StringToCst(const QString &aTexto);
    void Clear();
};

class TPISSTSATDto
{
public:
    Currency BaseCalculo, Percentual, Valor;
    void Clear();
};

class TCOFINSSATDto
{
public:
    TCstCofins CST = cofVazio;
    Currency BaseCalculo, Percentual, Valor;

    static QString CstToString(TCstCofins aCst);
    QString CstToString() const { return CstToString(CST); }
    static int StringToCst(const QString &aTexto);
    void Clear();
};

class TCOFINSSTSATDto
{
public:
    Currency BaseCalculo, Percentual, Valor;
    void Clear();
};

class TISSQNSATDto
{
public:
    Currency vDeducISSQN, BaseCalculo, vAliq, vISSQN;
    int cMunFG = 0;
    int cListServ = 0;
    QString cServTribMun;
    int cNatOp = 0;
    bool IncentivoFisc = false;
    void Clear();
};

// The federal, state and municipal tax-burden percentages of the product's fiscal classification.
class TLei12741
{
public:
    Currency Nacional, Estadual, Municipal;
    void Clear();
};

// Tax part of an item. The ST and ISSQN parts are carried but not sent.
class TImpostosSATDto
{
public:
    TLei12741 Lei12741;
    TICMSSATDto ICMS;
    TPISSATDto PIS;
    TPISSTSATDto PISST;
    TCOFINSSATDto COFINS;
    TCOFINSSTSATDto COFINSST;
    TISSQNSATDto ISSQN;
    void Clear();
};

class TItemSATDto
{
public:
    TItemSATDto();

    int Item = 0; // item number, from 1

    TProdutoSATDto *Produto() const { return fProduto.get(); }
    TImpostosSATDto *Impostos() const { return fImpostos.get(); }
    // The part held before is released; an empty pointer is refused (ESat).
    void SetProduto(std::unique_ptr<TProdutoSATDto> aProduto);
    void SetImpostos(std::unique_ptr<TImpostosSATDto> aImpostos);

    // T x Nacional / 100 + T x Estadual / 100 + T x Municipal / 100 with T the product's total,
    // at four decimals.
    Currency GetValorLei12741() const;

    void Clear();

private:
    std::unique_ptr<TProdutoSATDto> fProduto;
    std::unique_ptr<TImpostosSATDto> fImpostos;
};

class TListaItensSATDto : public TObjLst<TItemSATDto>
{
public:
    TListaItensSATDto() : TObjLst<TItemSATDto>(true) {}
    using TObjLst<TItemSATDto>::Add;
    // A new item numbered after the last one (1 in an empty list), appended.
    TItemSATDto *Add();
    TItemSATDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    void SetObject(qsizetype aIndex, TItemSATDto *aValue);
    // Frees the item at aIndex and numbers the rest 1, 2, ... in list order.
    void Delete(qsizetype aIndex);
};

// The sale.
class TSATDto
{
public:
    TPessoaSATDto Destinatario;
    TListaItensSATDto Itens;
    TListaFormaPgtoSATDto Pagamento;
    QString InfCpl; // the sale's remarks, printed on the coupon
    // Written by the driver on authorisation.
    QString Chave; // the Id of the authorised coupon's infCFe
    QDate Data;
    QTime Hora;
    int NumCFe = 0;
    qint64 NumSerie = 0; // serial number of the SAT device
    // The session the sale is sent under (the caller reserves and stores it first); 0: the next.
    int NumeroSessao = 0;
    // Set by the driver when the coupon was issued but its file could not be read or archived.
    QString Aviso;

    // Plain sums over the items or the payment lines, in list order.
    Currency GetSubtotal() const;
    Currency GetTotal() const;
    Currency GetAcrecimo() const;    // items' ValOutro
    Currency GetDesconto() const;    // items' ValDesconto
    Currency GetRatAcrecimo() const; // items' ValRatAcr
    Currency GetRatDesconto() const; // items' ValRatDesc
    Currency GetTotalAcrecimo() const;
    Currency GetTotalDesconto() const;
    Currency GetTotalPago() const;
    Currency GetValorICMS() const;
    Currency GetValorPIS() const;
    Currency GetValorCOFINS() const;
    Currency GetValorLei12741() const;

    // Spread a sale-level surcharge (discount) over the items in proportion to their bases
    // (subtotal + own surcharge - own discount), each share rounded to two decimals, the
    // remainder on the item with the largest base (the earlier one on equal bases); the other
    // share member of every item becomes 0. Refused (ESat, items unchanged) for a negative value,
    // without items, or when the bases do not sum to more than zero.
    void SetAcrecimo(Currency Valor);
    void SetDesconto(Currency Valor);

    void Clear();

private:
    void ratear(Currency Valor, bool acrescimo);
};
