#include "reports/ui/UrptDezMelhoresClientesVendas.h"

#include <QSpinBox>

TrptDezMelhoresClientesVendas::TrptDezMelhoresClientesVendas()
    : TrptGraficoPizza(QStringLiteral("Relação do Dez Melhores Cliente em Vendas"),
                       QStringLiteral("rptDezMelhoresClientesVendas"))
{
    AddPeriodo(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    AddVendedor();
    AddCidade(QStringLiteral("TODOS"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 500);
    SpinEdit1->setValue(10);
    AddFiltro(QStringLiteral("Qtde."), SpinEdit1);
    AddLimpar();
    MontarGrafico(true);
    m_modelo->Colunas({QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("Valor"), QStringLiteral("pSimples"),
                       QStringLiteral("pAcumulado")},
                      {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Valor"), QStringLiteral("%"),
                       QStringLiteral("% Acumulado")});
    AoMudar(SpinEdit1, &QSpinBox::valueChanged);
}

void TrptDezMelhoresClientesVendas::Calcular(TConexao &conexao)
{
    TFiltroGrafico f = FiltroBase();
    f.N = SpinEdit1->value();
    Titulo(TituloRanking(f.N, QStringLiteral("melhores clientes"), QStringLiteral("Todos os Clientes")));
    m_linhas = CalcularRanking(conexao, TGraficoRanking::ClientesVendas, f);
    MostrarLinhas();
}
