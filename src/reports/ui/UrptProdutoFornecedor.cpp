#include "reports/ui/UrptProdutoFornecedor.h"

#include "core/UDataSet.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosProdutos.h"

#include <QLineEdit>
#include <QPushButton>

TrptProdutoFornecedor::TrptProdutoFornecedor(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Produto por Fornecedor"));
    QuickRep.Titulo = QStringLiteral("Produtos por Fornecedor");
    QuickRep.Summary = false;
    BitBtn1 = AddBusca(QStringLiteral("Fornecedor:"), edtFornecedor, QStringLiteral("edtFornecedor"),
                       QStringLiteral("BitBtn1"), QStringLiteral("[0] Todos"));
    connect(BitBtn1, &QPushButton::clicked, this, &TrptProdutoFornecedor::BitBtn1Click);
    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("Fornecedor"));
    g.Footer = false;
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Cód. Produto"), 22, QStringLiteral("idProduto"), TReportFormat::Text);
    QuickRep.AddColumn(QStringLiteral("Produto"), 90, QStringLiteral("nome"));
    QuickRep.AddColumn(QStringLiteral("Estoque"), 25, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(DinheiroDoBanco(r[QStringLiteral("estoque")]).toBrazilian(3)); };
    QuickRep.AddColumn(QStringLiteral("Estoq. Min"), 25, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(DinheiroDoBanco(r[QStringLiteral("EstoqueMin")]).toBrazilian(3)); };
    AddColunaReais(QStringLiteral("Val. Compra"), 28, QStringLiteral("valCompra"), 3);
}

void TrptProdutoFornecedor::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista auxiliar de Fornecedore"),
           {
               QStringLiteral("SELECT * FROM (SELECT 0 AS ID, 'Todos' AS Fornecedor"),
               QStringLiteral("UNION ALL SELECT p.idPessoa, p.razaoSocial FROM pessoas p WHERE p.tpFornecedor = 'S'"),
               QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%')"),
               QStringLiteral(") f ORDER BY ID"),
           },
           [this](TDataSet &q) {
               IdFornecedor = q.FieldByName(QStringLiteral("ID"))->AsInt64();
               MostrarCodigo(edtFornecedor, q, QStringLiteral("ID"), QStringLiteral("Fornecedor"));
           });
}

void TrptProdutoFornecedor::Filtrar()
{
    std::optional<qint64> fornecedor;
    if (edtFornecedor->text() != QLatin1String("[0] Todos") && IdFornecedor > 0) {
        fornecedor = IdFornecedor;
    }
    AddSQL(SqlProdutoFornecedor(fornecedor));
    QuickRep.Filtro.clear();
}
