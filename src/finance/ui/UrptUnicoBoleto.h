// The single-boleto dialog: the boletos of the accounts selected in the accounts list, in the
// chosen printed layout, with their itemised lines.
#pragma once

#include "finance/ui/UrptBoleto.h"

class TRadioGroupEx;

class TrptUnicoBoleto : public TrptBoleto
{
    Q_OBJECT
public:
    explicit TrptUnicoBoleto(TConexao &conexao, QWidget *parent = nullptr);

    // The accounts to charge: idConta values joined by ",".
    QString IDs;
    TRadioGroupEx *rgModelo = nullptr;

protected:
    void Configurar(TEmissaoBoleto &emissao) override;
};
