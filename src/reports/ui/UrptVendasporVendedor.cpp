/*
 * Sets up the period and city filters on construction; Calcular then fetches the sellers' ranking
 * for FiltroBase and hands its lines to MostrarLinhas for display.
 */
#include "reports/ui/UrptVendasporVendedor.h"

TrptVendasporVendedor::TrptVendasporVendedor()
    : TrptGraficoPizza(QStringLiteral("Percentual de vendas por vendedor"), QStringLiteral("rptVendasporVendedor"))
{
    AddPeriodo(QStringLiteral("dd/MM/yyyy"));
    AddCidade(QStringLiteral("TODOS"));
    AddLimpar();
    MontarGrafico(false);
    Titulo(windowTitle());
}

void TrptVendasporVendedor::Calcular(TConexao &conexao)
{
    m_linhas = CalcularRanking(conexao, TGraficoRanking::Vendedores, FiltroBase());
    MostrarLinhas();
}
