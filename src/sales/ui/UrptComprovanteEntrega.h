// The delivery receipt of a sale ("Comprovante de Entrega"): the sale printout with the receipt's
// title, the down payment and instalments in the customer box, the remark alone in the summary
// and the customer's signature under the receipt declaration.
#pragma once

#include "sales/ui/UrptVenda.h"

class TrptComprovanteEntrega : public TrptVenda
{
    Q_OBJECT
public:
    explicit TrptComprovanteEntrega(QWidget *parent = nullptr, TConexao *conexao = nullptr);
};
