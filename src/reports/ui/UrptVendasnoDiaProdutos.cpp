#include "reports/ui/UrptVendasnoDiaProdutos.h"

#include "core/UDataSet.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

TrptVendasnoDiaProdutos::TrptVendasnoDiaProdutos(QWidget *parent) : TrptGerencial(SqlVendasnoDiaProdutosBase(), parent)
{
    setWindowTitle(QStringLiteral("Produtos Vendidos por Dia"));
    QuickRep.Titulo = QStringLiteral("Produtos Vendidos por Dia");
    QuickRep.Paisagem = false;
    btnVendedor = AddBusca(QStringLiteral("Vendedor"), edtVendedor, QStringLiteral("edtVendedor"),
                           QStringLiteral("btnVendedor"), QStringLiteral("TODOS"));
    connect(btnVendedor, &QPushButton::clicked, this, &TrptVendasnoDiaProdutos::btnVendedorClick);
    btnProduto = AddBusca(QStringLiteral("Produto"), edtProduto, QStringLiteral("edtProduto"),
                          QStringLiteral("btnProduto"), QStringLiteral("TODOS"));
    connect(btnProduto, &QPushButton::clicked, this, &TrptVendasnoDiaProdutos::btnProdutoClick);
    AddPeriodo(QStringLiteral("Período de"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    MontarPorDia(QStringLiteral("dtMovimentacao"), 3);
}

void TrptVendasnoDiaProdutos::btnVendedorClick()
{
    Buscar("btnVendedorClick", QStringLiteral("Lista auxiliar de Vendedores"), SqlBuscaVendedores(),
           [this](TDataSet &q) { MostrarCodigo(edtVendedor, q, QStringLiteral("ID"), QStringLiteral("RazaoSocial")); });
}

void TrptVendasnoDiaProdutos::btnProdutoClick()
{
    Buscar("btnProdutoClick", QStringLiteral("Lista auxiliar de Produtos"), SqlBuscaProdutos(false),
           [this](TDataSet &q) { MostrarCodigo(edtProduto, q, QStringLiteral("ID"), QStringLiteral("Produto")); });
}

void TrptVendasnoDiaProdutos::Filtrar()
{
    TFiltroPorDia f;
    if (const auto v = CodigoDaCaixa(edtVendedor)) {
        f.IdVendedor = qint32(*v);
    }
    f.IdProduto = CodigoDaCaixa(edtProduto);
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    AddSQL(SqlVendasnoDiaProdutosCondicoes(f));
    QuickRep.Filtro = QStringLiteral("Vendas no Período ") + TextoDataHora(f.Inicio) + QStringLiteral(" à ") +
                      TextoDataHora(f.Fim) + QStringLiteral(" Vendedor: ") + edtVendedor->text() +
                      QStringLiteral(" Produto: ") + edtProduto->text();
}
