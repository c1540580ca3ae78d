#include "reports/ui/UrptDezMelhoresClientesContas.h"

#include "core/ui/RadioGroupEx.h"

TrptDezMelhoresClientesContas::TrptDezMelhoresClientesContas()
    : TrptGraficoPizza(QStringLiteral("Relação dos Dez Melhores Clientes em Pagamento"),
                       QStringLiteral("rptDezMelhoresClientesContas"))
{
    AddPeriodo(QStringLiteral("dd/MM/yyyy"));
    AddCidade(QStringLiteral("TODOS"));
    rgTipo = new TRadioGroupEx(this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->AddItem(QStringLiteral("Todos"));
    rgTipo->AddItem(QStringLiteral("Em Dia"));
    rgTipo->SetItemIndex(0);
    AddFiltro(QStringLiteral("Tipo"), rgTipo);
    AddLimpar();
    MontarGrafico(false);
    Titulo(QStringLiteral("Dez Melhores Clientes em Vendas"));
    AoMudar(rgTipo, &TRadioGroupEx::ItemClicked);
}

void TrptDezMelhoresClientesContas::Calcular(TConexao &conexao)
{
    TFiltroGrafico f = FiltroBase();
    f.Tipo = rgTipo->ItemIndex() == 1 ? 1 : 0;
    m_linhas = CalcularRanking(conexao, TGraficoRanking::ClientesContas, f);
    MostrarLinhas();
}
