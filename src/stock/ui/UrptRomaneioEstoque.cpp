/*
 * Prints the item list of one stock movement through the report preview. The movement's type is
 * read first, because it decides both the title and whether each item gets a second line with its
 * motive. The items are then copied into a shared list of printable lines, and the column getters
 * read that list by row index, so the report no longer depends on the dataset's position.
 */
#include "stock/ui/UrptRomaneioEstoque.h"

#include "core/Currency.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "shell/ui/UrptFiltrado.h"
#include "stock/UMovimentoEstoque.h"

#include <QList>
#include <memory>

namespace {

// One printed line, which is not always one item. Rows are appended as brace lists, so the order
// of these fields must match the values given there.
struct UrptRomaneioEstoque_Linha
{
    QVariant Item;
    QVariant Codigo;
    QString Produto;
    QString Un;
    QVariant Qtde;
};

} // namespace

// Damage overrides the direction of the movement. Otherwise "E" means entry and any other value
// exit, with a suffix for adjustments: "E" with the adjustment type gives "ENTRADA de AJUSTE".
QString TituloRomaneioEstoque(const QString &modoMov, const QString &tpNota)
{
    if (tpNota == QLatin1String(TpNotaAvaria)) {
        return QStringLiteral("AVARIA");
    }
    const QString modo = modoMov == QLatin1String("E") ? QStringLiteral("ENTRADA") : QStringLiteral("SAÍDA");
    return tpNota == QLatin1String(TpNotaAjuste) ? modo + QStringLiteral(" de AJUSTE") : modo;
}

void ImprimirRomaneioEstoque(TConexao &conexao, qint64 idMovimentacao, const QString &modoMov, QWidget *parent)
{
    TDataSet mov(&conexao);
    mov.SetSQL(QStringLiteral("SELECT tpNota FROM movimentacao WHERE idMovimentacao = :id"));
    mov.SetParam(QStringLiteral("id"), idMovimentacao);
    mov.Open();
    // Only a missing movement stops here; one that exists without items goes on to a report with
    // no rows.
    if (mov.IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    const QString tpNota = mov.FieldByName(QStringLiteral("tpNota"))->AsString();
    const bool avaria = tpNota == QLatin1String(TpNotaAvaria);

    TDataSet itens(&conexao);
    // The left join keeps items whose product record is gone, so they still appear with their code
    // and quantity.
    itens.SetSQL(QStringList{
        QStringLiteral("SELECT i.idItem, i.idProduto, p.nome, p.un, i.qtde, i.infAdicionais"),
        QStringLiteral("FROM itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
        QStringLiteral("WHERE i.idMovimentacao = :id"),
        QStringLiteral("ORDER BY i.idItem"),
    });
    itens.SetParam(QStringLiteral("id"), idMovimentacao);
    itens.Open();
    // Shared ownership lets each getter hold the list without copying it.
    auto linhas = std::make_shared<QList<UrptRomaneioEstoque_Linha>>();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        linhas->append({itens.FieldByName(QStringLiteral("idItem"))->AsInteger(),
                        itens.FieldByName(QStringLiteral("idProduto"))->AsInt64(),
                        itens.FieldByName(QStringLiteral("nome"))->AsString(),
                        itens.FieldByName(QStringLiteral("un"))->AsString(),
                        itens.FieldByName(QStringLiteral("qtde"))->AsCurrency().toSql()});
        if (avaria) {
            // The motive on its own line under the item.
            linhas->append({QVariant(), QVariant(),
                            QStringLiteral("Motivo: ") + itens.FieldByName(QStringLiteral("infAdicionais"))->AsString(),
                            QString(), QVariant()});
        }
    }

    TReport rpt;
    rpt.Titulo = TituloRomaneioEstoque(modoMov, tpNota);
    rpt.Filtro = QStringLiteral("Movimentação: ") + QString::number(idMovimentacao);
    rpt.Empresa = ReportCompanyLines(EmpresaDoRelatorio());
    rpt.Logo = LoadReportLogo();
    rpt.Summary = false;
    rpt.AddColumn(QStringLiteral("Item"), 14, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        [linhas](const TReportRow &r) { return linhas->at(r.index).Item; };
    rpt.AddColumn(QStringLiteral("Código"), 22, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        [linhas](const TReportRow &r) { return linhas->at(r.index).Codigo; };
    TReportColumn &produto = rpt.AddColumn(QStringLiteral("Produto"), 110, QString());
    produto.Getter = [linhas](const TReportRow &r) { return QVariant(linhas->at(r.index).Produto); };
    produto.WordWrap = true;
    rpt.AddColumn(QStringLiteral("UN"), 12, QString()).Getter = [linhas](const TReportRow &r) {
        return QVariant(linhas->at(r.index).Un);
    };
    TReportColumn &qtde = rpt.AddColumn(QStringLiteral("Qtde"), 28, QString(), TReportFormat::Decimal, Qt::AlignRight);
    qtde.Decimals = 3;
    qtde.Getter = [linhas](const TReportRow &r) { return linhas->at(r.index).Qtde; };
    // The row source only supplies the count; its field lookup returns nothing because each column
    // has its own getter. A column added without one would print empty.
    rpt.SetRows(std::make_unique<TFuncRows>([linhas] { return int(linhas->size()); },
                                            [](int, const QString &) { return QVariant(); }));
    PrintReport(rpt, parent, rpt.Titulo, true);
}
