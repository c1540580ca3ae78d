#include "finance/ui/UrptCarneBoleto.h"

TrptCarneBoleto::TrptCarneBoleto(TConexao &conexao, QWidget *parent)
    : TrptBoleto(conexao, QStringLiteral("Carnê de Boleto"), parent)
{
}

void TrptCarneBoleto::Configurar(TEmissaoBoleto &e)
{
    e.Selecao = TEmissaoBoleto::sCarne;
    e.TipoOrigem = TipoOrigem;
    e.IdOrigem = IdOrigem;
    e.Layout = lCarne;
}
