// The controls of one tax rule by CFOP or NCM (table impostos) as the CFOP and NCM record
// screens show it: the CST combos with their rates, the reversal natures and the revenue
// natures of PIS and COFINS, shown from a rule and written back into one.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class TConexao;
class TlstAuxiliar;
class QPushButton;
class QWidget;
class TComboBoxEx2;
class TEditNumericEx;
class TImpostosDto;

class TPainelImpostos
{
public:
    // Which optional controls the panel has.
    struct TOpcoes
    {
        bool NatCredito = true;      // "Nat. Crédito Estorno PIS/COFINS"
        bool NatContribuicao = true; // "Nat. Contribuição Est. PIS/COFINS"
        bool NatReceita = true;      // the revenue-nature numbers with their ". . ." buttons
    };
    // Builds the controls into `pai` (a grid of labelled controls); names end in `sufixo`.
    TPainelImpostos(QWidget *pai, const QString &sufixo, TOpcoes opcoes);

    // The bracketed code of the entry a combo shows; empty when it shows none.
    static QString Codigo(const TComboBoxEx2 *cb);
    // Selects the entry of the code (none when the code is empty or not listed); true when found.
    static bool Selecionar(TComboBoxEx2 *cb, const QString &codigo);

    // Shows the rule: the combos by code (none where not listed), the rates rounded to two
    // decimals, the revenue natures as numbers (0 when empty or not a number).
    void Mostrar(const TImpostosDto &r);
    // Writes the CSTs, the rates and the panel's own reversal natures into the rule; the
    // revenue natures too when `natReceita` (the texts of their numbers).
    void Preencher(TImpostosDto &r, bool natReceita) const;
    // Writes only the panel's own reversal natures.
    void PreencherNaturezas(TImpostosDto &r) const;
    // Every read-only rate becomes zero.
    void ZerarSomenteLeitura();
    // Every combo but the ICMS one shows nothing (with `icms` that one too).
    void LimparCodigos(bool icms);
    // The rate editors and buttons that the shown CSTs use become editable, the others read-only
    // (ICMS by `direcaoIcms`, PIS, COFINS and IPI as exits); a combo showing nothing changes nothing.
    void HabilitarIcms(const QString &direcaoIcms);
    void HabilitarPis();
    void HabilitarCofins();
    void HabilitarIpi();

    TComboBoxEx2 *cbCstICMS, *cbCstPIS, *cbCstCOFINS, *cbCstIPI;
    TComboBoxEx2 *cbNatCreditoEstPIS = nullptr, *cbNatCreditoEstCOFINS = nullptr;
    TComboBoxEx2 *cbNatComtribuicaoEstPIS = nullptr, *cbNatComtribuicaoEstCOFINS = nullptr;
    TEditNumericEx *edtPRedICMS, *edtPICMS, *edtPRedICMSST, *edtPAgrICMSST, *edtPICMSST, *edtPPIS, *edtPCOFINS,
        *edtPIPI;
    TEditNumericEx *edtIdNatReceitaPIS = nullptr, *edtNatReceitaPIS = nullptr, *edtIdNatReceitaCOFINS = nullptr,
                   *edtNatReceitaCOFINS = nullptr;
    QPushButton *btnNatReceitaPIS = nullptr, *btnNatReceitaCOFINS = nullptr;
    QLabel *lblPICMS;

private:
    QList<TEditNumericEx *> Taxas() const;
};

// A rate editor's value as a percentage of two decimals.
Currency PainelImpostos_Percentual(const TEditNumericEx *e);

// How the tax screens run their search dialogs: exec() unless a test answers it.
using TExecutarBusca = std::function<int(TlstAuxiliar &)>;

// A revenue nature (nat_receita) of the PIS or COFINS CST `cst`, chosen in the search dialog
// "Lista auxiliar de Natureza de Receita": its key and its code read as a number.
struct TNaturezaReceita
{
    int IdNatReceita = 0;
    qint64 NatReceita = 0;
};
bool BuscarNaturezaReceita(QWidget *owner, TConexao &conexao, const QString &cst, const TExecutarBusca &executar,
                           TNaturezaReceita &escolhida);
// An exit CFOP (beginning with 5) chosen in "Lista auxiliar de CFOPs"; with NFC-e enabled only
// those of the nature set for NFC-e.
bool BuscarCfopSaida(QWidget *owner, TConexao &conexao, const TExecutarBusca &executar, QString &cfop);
