// The CF-e documents of the SAT drivers, on libxml2: the sale (TCFe) and the cancellation
// (TCFeCanc) as the layout names their groups and fields, for the layout versions 0.07 and 0.08.
// A document is filled from a sale record or read from a coupon the equipment authorised; it
// writes the request the equipment takes (the application's tags only) and gives back a coupon it
// read exactly as received, so the archived coupon keeps its signature.
//
// Written documents: UTF-8 without declaration, elements indented by three blanks, lines ended by
// carriage return and line feed; every value is a text node or an attribute value of the tree, so
// markup in a value is written as text. Amounts with two decimals, quantities with four, the unit
// price with two or three; PIS and COFINS rates are held here as percentages (1.65 for 1.65 %) and
// written as the fraction the layout takes (0.0165). Texts are written as they are: CNPJs keep
// their letters, sizes are the equipment's to check.
#pragma once

#include "core/Currency.h"
#include "devices/Dto.SAT.h"
#include "devices/USat.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>

struct TCFeIde
{
    int cUF = 0;
    QString cNF;
    int mod = 0;
    qint64 nserieSAT = 0;
    int nCFe = 0;
    QDate dEmi;
    QTime hEmi;
    int cDV = 0;
    int tpAmb = 0;  // 1 production, 2 tests, as the coupon states it
    QString CNPJ;   // the software house's
    QString signAC; // its signature
    QString assinaturaQRCODE;
    int numeroCaixa = 0;
};

struct TCFeEnderEmit
{
    QString xLgr, nro, xCpl, xBairro, xMun, CEP;
};

struct TCFeEmit
{
    QString CNPJ, xNome, xFant;
    TCFeEnderEmit EnderEmit;
    QString IE, IM;
    TRegimeTributario cRegTrib = rtSimplesNacional;   // 1 Simples Nacional, 3 regular regime
    TRegimeTributarioISSQN cRegTribISSQN = rtiNenhum; // rtiNenhum leaves the field out
    bool indRatISSQN = false;
};

struct TCFeDest
{
    QString CNPJCPF; // 14 characters: a CNPJ; any other non-empty text: a CPF
    QString xNome;
};

struct TCFeEntrega
{
    QString xLgr, nro, xCpl, xBairro, xMun, UF; // written only with a street
};

struct TCFeObsFiscoDet
{
    QString xCampoDet, xTextoDet;
};

struct TCFeProd
{
    QString cProd, cEAN, xProd, NCM, CFOP, uCom;
    Currency qCom, vUnCom;
    TIndicadorRegra indRegra = irArredondamento;
    Currency vDesc, vOutro; // written when above zero
    QList<TCFeObsFiscoDet> obsFiscoDet;
    // Computed by the equipment: read from an authorised coupon, never written.
    Currency vProd, vItem, vRatDesc, vRatAcr;
};

struct TCFeICMS
{
    TOrigemMercadoria orig = omNacional;
    // Regular regime: 00, 20, 90 (group ICMS00 with the rate) or 40, 41, 50, 60 (group
    // ICMS40); Simples Nacional: 102, 300, 400, 500 (ICMSSN102) or 900 (ICMSSN900 with the rate).
    TCstCsosn CST = icmsVazio;
    Currency pICMS;
    Currency vICMS; // read only
};

struct TCFePIS
{
    // 01, 02, 05 (PISAliq), 03 (PISQtde), 04, 06 to 09 (PISNT), 49 (PISSN), 99 (PISOutr).
    TCstPis CST = pisVazio;
    Currency vBC;
    Currency pPIS; // a percentage
    Currency qBCProd, vAliqProd;
    Currency vPIS; // read only
};

struct TCFeCOFINS
{
    TCstCofins CST = cofVazio;
    Currency vBC;
    Currency pCOFINS; // a percentage
    Currency qBCProd, vAliqProd;
    Currency vCOFINS; // read only
};

struct TCFeImposto
{
    Currency vItem12741; // written rounded to two decimals, when above zero
    TCFeICMS ICMS;
    TCFePIS PIS;
    TCFeCOFINS COFINS;
};

struct TCFeDet
{
    int nItem = 0;
    TCFeProd Prod;
    TCFeImposto Imposto;
    QString infAdProd;
};

struct TCFeICMSTot
{
    Currency vICMS, vProd, vDesc, vPIS, vCOFINS, vPISST, vCOFINSST, vOutro;
};

struct TCFeTotal
{
    TCFeICMSTot ICMSTot;                // read only
    Currency vCFe;                      // read only
    Currency vDescSubtot, vAcresSubtot; // DescAcrEntr, written when above zero
    Currency vCFeLei12741;              // written rounded to two decimals, when above zero
};

struct TCFeMP
{
    int cMP = 1; // payment means, written with two digits
    Currency vMP;
    int cAdmC = 0; // card acquirer; 0 leaves it out
};

struct TCFePgto
{
    QList<TCFeMP> MP;
    Currency vTroco; // read only
};

struct TCFeObsFisco
{
    QString xCampo, xTexto;
};

struct TCFeInfAdic
{
    QString infCpl;               // written when not empty
    QList<TCFeObsFisco> obsFisco; // read only
};

// The CF-e of a sale.
class TCFe
{
public:
    QString Id;             // "CFe" and the access key, on an authorised coupon
    QString versao;         // the authorised coupon's layout version
    QString versaoSB;       // the basic software's version on an authorised coupon
    QString versaoDadosEnt; // the request's layout version: "0.07" or "0.08"
    TCFeIde Ide;
    TCFeEmit Emit;
    TCFeDest Dest;
    TCFeEntrega Entrega;
    QList<TCFeDet> Det;
    TCFeTotal Total;
    TCFePgto Pgto;
    TCFeInfAdic InfAdic;

    void Clear();

    // The document of a sale: the configuration's software house, signature, point of sale,
    // issuer and layout version; the consumer and delivery address; one det per item with
    // its product, rule and tax codes (PIS and COFINS 49 under the Simples Nacional); one MP
    // per payment line with the acquirer 999; the sale-level surcharge or discount, the
    // Law 12,741 values and the additional information. The equipment fills everything else.
    void PreencherVenda(const TSATDto &aVenda, const TConfigSat &aConfig);

    // The sale request. Raises ESat for a layout version other than 0.07 or 0.08, a document
    // without items or payments, or a tax code the layout does not take for the regime.
    QString GerarXML() const;

    // Reads a sale document (a request or an authorised coupon) and keeps its text as given.
    // Raises ESat ("TCFe.SetXMLString: ...") for a text that is no CF-e or a value of the
    // wrong form; the document is then cleared.
    void SetXMLString(const QString &aXML);
    void LoadFromFile(const QString &aArquivo);
    // The text last read, as it was; for a document filled here, its request.
    QString GetAsXMLString() const;

private:
    QString m_xmlLido;
};

// The CF-e of a cancellation: the request and the cancellation coupon.
class TCFeCanc
{
public:
    QString Id;     // the cancellation coupon's own identifier
    QString chCanc; // the identifier of the cancelled coupon
    QString versao;
    QDate dEmi; // emission of the cancelled coupon
    QTime hEmi;
    TCFeIde Ide;
    TCFeEmit Emit;
    TCFeDest Dest;
    TCFeTotal Total;
    TCFeInfAdic InfAdic;

    void Clear();

    // The cancellation request: ide with the software house, signature and point of sale,
    // empty emit and total, dest with the consumer's CNPJ or CPF when the coupon named one.
    // Raises ESat without the cancelled coupon's identifier.
    QString GerarXML() const;

    void SetXMLString(const QString &aXML);
    void LoadFromFile(const QString &aArquivo);
    QString GetAsXMLString() const;

private:
    QString m_xmlLido;
};

// The cancellation request of an authorised coupon: its identifier, its ide's software house,
// signature and point of sale, and its consumer's CNPJ or CPF. Raises ESat when the coupon
// has no identifier.
void CFe2CFeCanc(const TCFe &aCFe, TCFeCanc &aCanc);
