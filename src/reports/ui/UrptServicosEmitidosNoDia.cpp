#include "reports/ui/UrptServicosEmitidosNoDia.h"

#include "core/UDataSet.h"
#include "reports/URelatoriosVendas.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

TrptServicosEmitidosNoDia::TrptServicosEmitidosNoDia(QWidget *parent)
    : TrptGerencial(SqlServicosEmitidosNoDiaBase(), parent)
{
    setWindowTitle(QStringLiteral("Serviços prestados no dia"));
    QuickRep.Titulo = QStringLiteral("Servicos emitidos no dia");
    QuickRep.Paisagem = false;
    AddPeriodo(QStringLiteral("Período:"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy"));
    btnVendedor = AddBusca(QStringLiteral("Vendedor"), edtVendedor, QStringLiteral("edtVendedor"),
                           QStringLiteral("btnVendedor"), QStringLiteral("Todos"));
    connect(btnVendedor, &QPushButton::clicked, this, &TrptServicosEmitidosNoDia::btnVendedorClick);
    btnServico = AddBusca(QStringLiteral("Serviços"), edtServico, QStringLiteral("edtServico"),
                          QStringLiteral("btnServico"), QStringLiteral("Todos"));
    connect(btnServico, &QPushButton::clicked, this, &TrptServicosEmitidosNoDia::btnServicoClick);
    MontarPorDia(QStringLiteral("dtEmissao"), 2);
}

void TrptServicosEmitidosNoDia::btnVendedorClick()
{
    Buscar("btnVendedorClick", QStringLiteral("Lista auxiliar de Vendedores"), SqlBuscaVendedores(),
           [this](TDataSet &q) { MostrarCodigo(edtVendedor, q, QStringLiteral("ID"), QStringLiteral("RazaoSocial")); });
}

void TrptServicosEmitidosNoDia::btnServicoClick()
{
    Buscar("btnServicoClick", QStringLiteral("Lista auxiliar de Produtos"), SqlBuscaProdutos(true),
           [this](TDataSet &q) { MostrarCodigo(edtServico, q, QStringLiteral("ID"), QStringLiteral("Produto")); });
}

void TrptServicosEmitidosNoDia::Filtrar()
{
    TFiltroPorDia f;
    if (const auto v = CodigoDaCaixa(edtVendedor)) {
        f.IdVendedor = qint32(*v);
    }
    f.IdProduto = CodigoDaCaixa(edtServico);
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    AddSQL(SqlServicosEmitidosNoDiaCondicoes(f));
    const QString formato = QStringLiteral("dd/MM/yyyy");
    QuickRep.Filtro = QStringLiteral("Vendas no Período ") + f.Inicio.date().toString(formato) + QStringLiteral(" à ") +
                      f.Fim.date().toString(formato) + QStringLiteral(" Vendedor: ") + edtVendedor->text() +
                      QStringLiteral(" Serviço: ") + edtServico->text();
}
