#include "reports/ui/UrptProdutoEstoqueMinimo.h"

#include "core/UDataSet.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosProdutos.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QString UrptProdutoEstoqueMinimo_Qtde(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]).toBrazilian(3);
}

TReportResumo UrptProdutoEstoqueMinimo_Contagem(const QString &rotulo)
{
    TReportResumo s;
    s.Rotulo = rotulo;
    s.Format = TReportFormat::Text;
    s.Valor = [](const TReportRows &, int a, int b) { return QVariant(QString::number(b < a ? 0 : b - a + 1)); };
    return s;
}

} // namespace

TrptProdutoEstoqueMinimo::TrptProdutoEstoqueMinimo(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Produtos à baixo do Estoque Mínimo"));
    QuickRep.Titulo = QStringLiteral("Produtos à baixo do Estoque Mínimo");
    QuickRep.Summary = false;
    BitBtn1 = AddBusca(QStringLiteral("Fornecedor:"), edtFornecedor, QStringLiteral("edtFornecedor"),
                       QStringLiteral("BitBtn1"), QStringLiteral("Todos"));
    connect(BitBtn1, &QPushButton::clicked, this, &TrptProdutoEstoqueMinimo::BitBtn1Click);
    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("Fornecedor"));
    g.Header = [](const TReportRow &r) {
        return QVariant(QStringLiteral("Fornecedor: ") + r[QStringLiteral("Fornecedor")].toString() +
                        QStringLiteral("     Telefone: ") + r[QStringLiteral("tel")].toString());
    };
    g.Footer = false;
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Produto"), 70, QStringLiteral("Produto"));
    QuickRep.AddColumn(QStringLiteral("Estoq. Min"), 22, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptProdutoEstoqueMinimo_Qtde(r, "EstoqueMin")); };
    QuickRep.AddColumn(QStringLiteral("Estoque"), 22, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptProdutoEstoqueMinimo_Qtde(r, "estoque")); };
    QuickRep.AddColumn(QStringLiteral("Qtde Rep."), 22, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptProdutoEstoqueMinimo_Qtde(r, "FaltaEstoque")); };
    AddColunaReais(QStringLiteral("Val. Compra"), 25, QStringLiteral("valCompra"), 3);
    AddColunaReais(QStringLiteral("Sub. Total"), 25, QStringLiteral("FaltaPreco"), 2);
    AddSomaReais(QStringLiteral("Total:"), QStringLiteral("FaltaPreco"), 2, &QuickRep.Groups.back());
    QuickRep.Groups.back().Resumo.push_back(UrptProdutoEstoqueMinimo_Contagem(QStringLiteral("Qtde:")));
    AddSomaReais(QStringLiteral("Total Geral:"), QStringLiteral("FaltaPreco"), 2);
    QuickRep.Resumo.push_back(UrptProdutoEstoqueMinimo_Contagem(QStringLiteral("Qtde Total:")));
}

void TrptProdutoEstoqueMinimo::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista auxiliar de Fornecedore"),
           {
               QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS Fornecedor FROM pessoas p"),
               QStringLiteral(" WHERE p.tpFornecedor = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%')"),
           },
           [this](TDataSet &q) {
               IdFornecedor = q.FieldByName(QStringLiteral("ID"))->AsInt64();
               edtFornecedor->setText(q.FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral(" - ") +
                                      q.FieldByName(QStringLiteral("Fornecedor"))->AsString());
           });
}

void TrptProdutoEstoqueMinimo::Filtrar()
{
    AddSQL(SqlProdutoEstoqueMinimo(IdFornecedor > 0 ? std::optional<qint64>(IdFornecedor) : std::nullopt));
    QuickRep.Filtro.clear();
}
