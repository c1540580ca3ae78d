// The payment types: their list and record screen over the data module's shared dataset, with
// the financing company, the instalment choice and the consumer-invoice payment code.
#pragma once

#include "registries/ui/UCatalogos.h"

class TComboBoxEx2;
class TDBEditEx;

// The payment codes of the consumer invoices offered for a payment type, "[01] Dinheiro" first.
QStringList ItensTPag();

class TlstTipoPg : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstTipoPg();
};

class TfchTipoPg : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchTipoPg();

    TDBEditEx *edtCodTipoPg = nullptr;
    TDBEditEx *edtDescricao = nullptr;
    TComboBoxEx2 *cbFinanceira = nullptr;
    TComboBoxEx2 *cbParcelado = nullptr;
    TDBEditEx *edtTaxa = nullptr;
    TComboBoxEx2 *cbTPag = nullptr;

protected:
    void FormShow() override;
    bool Validar() override;

private:
    // The financing companies ("Sem Financeira" first) with the row's one chosen.
    void CarregarFinanceiras();
};
