// The fiscal movement in memory, as the movement writer fills and stores it: the header of
// movimentacao owning its items (itens) and the documents it refers to (notas_referenciadas).
// Codes are held as the columns store them (tpNota, stMov and modoMov as code texts; the
// readers are in core/UConstantes.h). Amounts are Currency.
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/UConstantes.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <memory>

// One item of a movement (a row of itens), with the product's name and unit, which have no column.
class TItemMovimentacaoDto
{
public:
    // Texts empty, numbers and percentages 0, dates the zero date; Cancelado "N".
    void Clear() { *this = TItemMovimentacaoDto(); }
    std::unique_ptr<TItemMovimentacaoDto> Clone() const { return std::make_unique<TItemMovimentacaoDto>(*this); }

    // Qtde x ValUn taken exactly and brought once to 2 decimals (truncated for Tipo "C" or "c",
    // rounded by the ABNT rule otherwise), less ValDesconto plus ValAcrescimo, rounded again.
    Currency GetTotal() const;

    qint64 IdMovimentacao = 0;
    int IdItem = 0; // number within the document
    int IdEstoque = 0;
    QString Tipo; // product kind as sold; "C" truncates the total
    qint64 IdProduto = 0;
    Currency Qtde;
    Currency ValUn;
    Currency PesoLiquido; // of one unit
    Currency PesoBruto;
    QString CodCfop;
    Currency ValAcrescimo;
    Currency ValDesconto;
    Currency Subtotal;
    Currency ValFrete;
    Currency ValSeguro;
    Currency ValOutrasDespesas;
    int Orig = 0;    // 0 national, 1 imported
    QString CstIcms; // CST or CSOSN
    Currency PRedicms;
    Currency BcIcms;
    Currency PIcms;
    Currency VIcms;
    QString CstIpi;
    Currency BcIpi;
    Currency PIpi;
    Currency VIpi;
    Currency bcII;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;
    Currency PAgrIcmsSt;
    Currency PRedicmsSt;
    Currency BcIcmsSt;
    Currency PIcmsSt;
    Currency VIcmsSt;
    QString CstPis;
    Currency BcPis;
    Currency PPis;
    Currency VPis;
    QString CstCofins;
    Currency BcCofins;
    Currency PCofins;
    Currency VCofins;
    Currency PFCPUFDest;
    Currency PICMSUFDest;
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    int VeicTpOperacao = 0;
    QString VeicChassi;
    QString VeicCodCor;
    QString VeicDesccor;
    int VeicPotencia = 0;
    int VeicCilindrada = 0;
    QString VeicNumSerie;
    int VeicTpCombustivel = 0;
    QString VeicNumMotor;
    Currency VeicCmt;
    Currency VeicDistEntreEixos;
    int VeicAnoModelo = 0;
    int VeicAnoFabricacao = 0;
    QString VeicTpPintura;
    int VeicTpVeiculo = 0;
    int VeicEspecieVeiculo = 0;
    int VeicCodMarcaModelo = 0;
    int VeicCorDenatran = 0;
    int VeicLotacao = 0;
    QString MedNLote;
    Currency MedQLote;
    QDate MedDFab = Datas::ZeroDate();
    QDate MedDVal = Datas::ZeroDate();
    Currency MedVPmc;
    QString Comb_cProdANP;
    QString Comb_CODIF;
    QString InfAdicionais;
    QString Cancelado = QStringLiteral("N"); // "N" counts, "S" cancelled
    Currency QtdedeVolvida;                  // quantity already returned
    QString Nome;                            // the product's name
    QString Un;                              // its unit of measure
};

// A document the movement refers to (a row of notas_referenciadas). The keys are 64-bit like
// their columns.
class TNotasReferenciadas
{
public:
    // Numbers 0, texts empty, the zero date, Tipo nfrSemTipo.
    void Clear() { *this = TNotasReferenciadas(); }
    std::unique_ptr<TNotasReferenciadas> Clone() const { return std::make_unique<TNotasReferenciadas>(*this); }

    qint64 IdNotasReferenciadas = 0; // 0 in a new record: the database assigns the key
    qint64 IdMovimentacao = 0;
    TTipoNFRef Tipo = nfrSemTipo;
    QString RefNFe; // access key of a referenced NF-e, NFC-e or CF-e
    int CUF = 0;    // state code of a referenced paper note
    QDate DtEmissao = Datas::ZeroDate();
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int NNF = 0;
    int NECF = 0; // fiscal printer of a referenced coupon
    int NCOO = 0; // the coupon's operation counter
};

class TListaItemMovimentacao : public TObjLst<TItemMovimentacaoDto>
{
public:
    TListaItemMovimentacao() : TObjLst<TItemMovimentacaoDto>(true) {}
    TItemMovimentacaoDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The item at aIndex is freed; aValue, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TItemMovimentacaoDto *aValue);
    // The first item whose IdItem is aIdItem; null when none.
    TItemMovimentacaoDto *Find(int aIdItem) const;
};

class TListaNotasReferenciadas : public TObjLst<TNotasReferenciadas>
{
public:
    TListaNotasReferenciadas() : TObjLst<TNotasReferenciadas>(true) {}
    TNotasReferenciadas *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    void SetObject(qsizetype aIndex, TNotasReferenciadas *aValue);
};

// The header's plain values (one per column of movimentacao that the record holds), which
// Clear resets and Clone copies together.
struct TMovimentacaoCampos
{
    qint64 IdMovimentacao = 0;
    qint64 IdVenda = 0; // 0 when none
    QString Uuid;
    QString NumFabricacao; // serial number of the issuing SAT device
    QString StMov = QStringLiteral("M");
    QString TpNota = QStringLiteral("-");
    QString ModoMov;
    QDate DtMovimentacao = Datas::ZeroDate();
    QTime HrMovimentacao = QTime(0, 0);
    QString TpEmissao = QStringLiteral("1");
    QDate DtEmissao = Datas::ZeroDate();
    QTime HrEmissao = QTime(0, 0);
    int NumNf = 0;
    int IdPessoa = 0;
    QString CpfCnpj;
    QString Rgie;
    QString NomePessoa;
    QString Codcidade;
    QString CodPais;
    QString Uf;
    QString Cidade;
    QString Bairro;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Cep;
    QString Telefone;
    QString Emial; // the person's e-mail address
    Currency TotalBruto;
    Currency ValAcrecimo;
    Currency ValDesconto;
    Currency ValOutrasDespesas;
    Currency ValFrete;
    Currency ValSeguro;
    Currency BcIcms;
    Currency ValIcms;
    QString SomaIcmsSt;
    Currency BcIcmsSt;
    Currency ValIcmsSt;
    Currency ValPis;
    Currency ValCofins;
    Currency ValIpi;
    Currency ValII;
    Currency TotalLiquido;
    Currency Troco;
    int IdNatOp = 0;
    int IdAidf = 0;
    QString Especie;
    QString Serie;
    QString Aidf;
    QString DocProprio;
    QString ChaveNfe;
    QString MotivoCancelamento;
    int IdTransportador = 0;
    int ModFrete = 0;
    int QtdeVolumes = 0;
    QString EspecieVolumes;
    QString MarcaVolumes;
    QString NumeracaoVolumes;
    Currency PesoLiquido;
    Currency PesoBruto;
    QString InfAdFisco;
    QString InfCpl;
    QString EnderecoTransp;
    QString CidadeTransp;
    QString UfTransp;
    TFinNFe FinNfe = TFinNFe::Sem;
    QString PlacaveicTransp;
    QString UfVeicTrans;
    QString RNTC;
    int IdOperador = 0;
    int NumCce = 0;
    QString TextoCce;
    QString nDI;
    QDate dDI = Datas::ZeroDate();
    QString xLocDesemb;
    QString UFDesemb;
    QDate dDesemb = Datas::ZeroDate();
    QString tpViaTransp;
    Currency vAFRMM;
    QString tpIntermedio;
};

class TMovimentacao : public TMovimentacaoCampos
{
public:
    // A cleared header with two empty lists.
    TMovimentacao() = default;
    TMovimentacao(const TMovimentacao &) = delete;
    TMovimentacao &operator=(const TMovimentacao &) = delete;

    // Every text empty and every number, date and time 0, except StMov "M", TpNota "-" and
    // TpEmissao "1" (ModoMov, DocProprio, CodPais and SomaIcmsSt empty, FinNfe Sem: a header
    // saved without setting them stores these, not the columns' defaults); both lists emptied,
    // their records freed.
    void Clear();
    // A new header with every value and a copy of every item and referenced document, in order:
    // it shares nothing with this one.
    std::unique_ptr<TMovimentacao> Clone() const;

    TListaNotasReferenciadas LstNFRef;
    TListaItemMovimentacao Itens;
};
