// The taxes of one item of a fiscal document: the bases and values of PIS, COFINS, IPI, the
// three FCP kinds, ICMS and ICMS ST, from the item's amounts and the rates the caller puts on
// the value holders. It reads and writes nothing else. Every amount is a Currency; each base
// and value is rounded to two decimals by TCalculo's ABNT rule from the exact product, and
// stored before the next step reads it.
#pragma once

#include "core/Currency.h"

#include <QString>

// ICMS of the operation.
struct TICMS
{
    Currency Valor;
    Currency Aliquota;
    // Reduction of the base, %.
    Currency PercentRed;
    Currency BC;
    // Carried for the caller; the calculation never reads it.
    QString CST;
};

// ICMS by tax substitution.
struct TICMSST
{
    Currency Valor;
    Currency Aliquota;
    // Added value margin on the base, %.
    Currency PercentAgr;
    // Reduction of the base, %.
    Currency PercentRed;
    Currency BC;
};

// PIS, COFINS or IPI.
struct TPisCofinsIpi
{
    Currency Valor;
    Currency Aliquota;
    Currency BC;
    // Carried for the caller; the calculation never reads it.
    QString CST;
};

// FCP, FCP ST or FCP ST retained. FCP is taken on the ICMS base, FCP ST on the ICMS ST base,
// the retained kind on the subtotal less the discount.
struct TFCP
{
    Currency Valor;
    Currency Aliquota;
    Currency BC;
};

class TcalcularImpostos
{
public:
    TcalcularImpostos() = default;
    TcalcularImpostos(const TcalcularImpostos &) = delete;
    TcalcularImpostos &operator=(const TcalcularImpostos &) = delete;

    // Each setter raises EParamError with the message for the user and keeps the stored value
    // when it refuses. The quantity must be above zero, the amounts zero or more.
    void SetQtde(Currency aValue);
    void SetValorUnit(Currency aValue);
    void SetValorDesconto(Currency aValue);
    void SetValorOutrasDespesas(Currency aValue);
    void SetValorSeguro(Currency aValue);
    // The document's NF-e freight modality and the item's freight; a refused value stores
    // neither. Only modality 0 puts the freight into the ICMS bases.
    void SetFrete(int aModalidade, Currency aValor);

    // Quantity times unit value, rounded to two decimals.
    Currency GetSubTotal() const;
    // Fills every holder from the inputs and the rates; checks nothing. A discount above the
    // subtotal gives negative bases and values; only the ICMS ST value never goes below zero.
    void Calcular();
    // Quantity, unit value, ICMS CST and every holder's rates, percentages, bases and values to
    // zero, for the next item; discount, other costs, insurance, freight and the CSTs of PIS,
    // COFINS and IPI are kept.
    void Limpar();

    // The holders, owned by the calculator; the caller writes the rates into them.
    TICMS &ICMS() { return fICMS; }
    TICMSST &ICMSST() { return fICMSST; }
    TPisCofinsIpi &PIS() { return fPIS; }
    TPisCofinsIpi &COMFINS() { return fCOFINS; }
    TPisCofinsIpi &IPI() { return fIPI; }
    TFCP &FCP() { return fFCP; }
    TFCP &FCPST() { return fFCPST; }
    TFCP &FCPSTRet() { return fFCPSTRet; }
    const TICMS &ICMS() const { return fICMS; }
    const TICMSST &ICMSST() const { return fICMSST; }
    const TPisCofinsIpi &PIS() const { return fPIS; }
    const TPisCofinsIpi &COMFINS() const { return fCOFINS; }
    const TPisCofinsIpi &IPI() const { return fIPI; }
    const TFCP &FCP() const { return fFCP; }
    const TFCP &FCPST() const { return fFCPST; }
    const TFCP &FCPSTRet() const { return fFCPSTRet; }

private:
    // The amount the ICMS bases start from: subtotal, other costs and insurance less the
    // discount, with the freight under modality 0.
    Currency BaseBrutaICMS() const;

    Currency fQtde;
    Currency fValorUnit;
    Currency fValorOutrasDespesas;
    Currency fValorSeguro;
    Currency fValorDesconto;
    int fModalidadeFrete = 0;
    Currency fValorFrete;

    TICMS fICMS;
    TICMSST fICMSST;
    TPisCofinsIpi fPIS;
    TPisCofinsIpi fCOFINS;
    TPisCofinsIpi fIPI;
    TFCP fFCP;
    TFCP fFCPST;
    TFCP fFCPSTRet;
};
