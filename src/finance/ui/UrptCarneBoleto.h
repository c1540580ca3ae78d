// The sale booklet dialog: the boletos of the receivables of one finished sale, as a booklet.
#pragma once

#include "finance/ui/UrptBoleto.h"

class TrptCarneBoleto : public TrptBoleto
{
    Q_OBJECT
public:
    explicit TrptCarneBoleto(TConexao &conexao, QWidget *parent = nullptr);

    // The accounts' origin code ("MOV" from the sale list) and the sale's idVenda.
    QString TipoOrigem;
    QString IdOrigem;

protected:
    void Configurar(TEmissaoBoleto &emissao) override;
};
