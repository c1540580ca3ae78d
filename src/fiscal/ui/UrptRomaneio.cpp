/*
 * Prints one stock movement as a report: a header query supplies the party, dates and totals, a
 * second query supplies the item rows. The search button and the free function at the end both
 * leave the movement id in sID and its direction in sModo. BtnPrintClick then opens the two
 * datasets for that id, has the layout rebuilt and previews it. The layout depends on the kind of
 * note, known only once the header row is read, so it cannot be set up in the constructor. The
 * drawing callbacks read the header dataset while the report is drawn, so it must stay open on its
 * row until then.
 */
#include "fiscal/ui/UrptRomaneio.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "stock/UMovimentoEstoque.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <memory>

namespace {

const QColor UrptRomaneio_Zebra(238, 238, 238);

// The value passes through its text form into Currency, not through a double. The result is
// ready-made text, which is why the money columns in montar are of Text format.
QString UrptRomaneio_Dinheiro(const QVariant &v, int casas)
{
    return QStringLiteral("R$") + Currency::fromSql(v.toString()).toBrazilian(casas);
}

// A null date prints as blank; 5 March 2024 prints as 05/03/2024.
QString UrptRomaneio_Data(const TField *f)
{
    return f->IsNull() ? QString() : f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// One label and its value at (x, y) millimetres, the label in bold.
void UrptRomaneio_Campo(QPainter &p, const TReportDesenhoInfo &info, double x, double y, double w,
                        const QString &rotulo, const QString &valor)
{
    const QFont negrito = info.Fonte(8, true);
    const QFont normal = info.Fonte(8);
    p.setFont(negrito);
    // The label is measured for the report's own device, because its width decides where the value
    // starts, 1.5 mm after it. With w = 60 and a label 20 wide, lr is 21.5 and the value gets
    // 38.5.
    const double lr = QFontMetricsF(negrito, info.Dispositivo).horizontalAdvance(rotulo) + 1.5;
    p.drawText(QRectF(x, y, lr, 5), int(Qt::AlignLeft | Qt::AlignVCenter), rotulo);
    p.setFont(normal);
    // A label wider than the whole field would leave a negative width, so the value box keeps at
    // least 1 mm.
    p.drawText(QRectF(x + lr, y, std::max(1.0, w - lr), 5), int(Qt::AlignLeft | Qt::AlignVCenter), valor);
}

} // namespace

// The base receives the header query without a WHERE clause; BtnPrintClick adds the one that picks
// the movement. Person 42 comes out as "00042 - " plus the name. COALESCE is needed around city
// and state because CONCAT yields NULL as soon as one argument is NULL.
TrptRomaneio::TrptRomaneio(QWidget *parent)
    : TrptFiltrado(
          {QStringLiteral("SELECT m.idMovimentacao, m.stMov, m.tpNota, m.modoMov, m.dtEmissao, m.dtMovimentacao,"),
           QStringLiteral("  m.numNF, m.especie, CONCAT(LPAD(m.idPessoa, 5, '0'), ' - ', m.nomePessoa) AS Fornecedor,"),
           QStringLiteral("  CONCAT(COALESCE(m.cidade, ''), '-', COALESCE(m.uf, '')) AS Cidade, m.chaveNFe, m.bcICMS,"),
           QStringLiteral("  m.valFrete, m.totalLiquido"), QStringLiteral("FROM movimentacao m")},
          parent)
{
    setObjectName(QStringLiteral("rptRomaneio"));
    setWindowTitle(QStringLiteral("Romaneio"));
    QuickRep.Titulo = windowTitle();

    auto *linha = new QWidget(this);
    auto *ly = new QHBoxLayout(linha);
    ly->setContentsMargins(0, 0, 0, 0);
    edtNotaFiscal = new QLineEdit(linha);
    edtNotaFiscal->setObjectName(QStringLiteral("edtNotaFiscal"));
    // Read only, since the text merely describes the choice; the movement that gets printed is the
    // one in sID.
    edtNotaFiscal->setReadOnly(true);
    edtNotaFiscal->setMinimumWidth(320);
    Button1 = new QPushButton(QStringLiteral(". . ."), linha);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Keeps Enter pressed elsewhere in a dialog from triggering this search button.
    Button1->setAutoDefault(false);
    ly->addWidget(edtNotaFiscal, 1);
    ly->addWidget(Button1);
    AddFiltro(QStringLiteral("Nota Fiscal"), linha);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Button1Click throws when there is no connection, and an exception must not leave a Qt
        // slot, so it ends here as a message.
        try {
            Button1Click();
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        }
    });

    // Without DM1 the dataset gets a null connection, so the window can still be built; the lack
    // of a connection is reported when searching or printing.
    zqDetalhe = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqDetalhe->setObjectName(QStringLiteral("zqDetalhe"));
    zqDetalhe->ReadOnly = true;
    // The LEFT JOIN keeps an item whose product row is gone, and COALESCE then leaves its name
    // blank: product 1234 prints as "00001234 - ". BtnPrintClick binds :id.
    zqDetalhe->SetSQL(QStringList{
        QStringLiteral("SELECT i.idMovimentacao, i.idItem,"),
        QStringLiteral("  CONCAT(LPAD(i.idProduto, 8, '0'), ' - ', COALESCE(p.nome, '')) AS Produto, p.un, i.qtde,"),
        QStringLiteral("  i.vICMS, i.valDesconto, i.valUn, i.subTotal, p.pLucro, p.valVenda, i.infAdicionais"),
        QStringLiteral("FROM itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
        QStringLiteral("WHERE i.idMovimentacao = :id"),
        QStringLiteral("ORDER BY i.idItem"),
    });
    // The report is tied to zqDetalhe once; each print only reopens that dataset with another id.
    QuickRep.SetRows(std::make_unique<TDataSetRows>(*zqDetalhe));
}

void TrptRomaneio::SetModo(const QString &modo)
{
    // The comparison is exact, so a lower-case "e" counts as an exit.
    sModo = modo == QLatin1String("E") ? QStringLiteral("ENTRADA") : QStringLiteral("SAÍDA");
}

QString TrptRomaneio::Titulo(const QString &tpNota, const QString &modo)
{
    // The direction may arrive as "Entrada" from the search or as "ENTRADA" from SetModo; upper
    // case gives both the same title.
    const QString m = modo.toUpper();
    if (tpNota == QLatin1String(TpNotaAjuste)) {
        return m + QStringLiteral(" de AJUSTE");
    }
    if (tpNota == QLatin1String(TpNotaAvaria)) {
        return QStringLiteral("AVARIA");
    }
    if (tpNota == QLatin1String(TpNotaTransferencia)) {
        return m + QStringLiteral(" de TRANSFERENCIA");
    }
    return QStringLiteral("ROMANEIO de ") + m;
}

void TrptRomaneio::Button1Click()
{
    if (!DM1) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TlstAuxiliar busca(this, *DM1->ZConnection);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Notas Fiscais"));
    // The aliases ID, Modo, Fornecedor and Numero NF are read back by name below, so they must
    // change together with those reads.
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT m.idMovimentacao AS `ID`, IF(m.modoMov = 'E', 'Entrada', 'Saída') AS `Modo`,"),
        QStringLiteral("  m.tpNota AS `Nota`, m.dtEmissao AS `Dt. Emissão`, m.numNF AS `Numero NF`,"),
        QStringLiteral(
            "  m.nomePessoa AS `Fornecedor`, CONCAT(COALESCE(m.cidade, ''), '-', COALESCE(m.uf, '')) AS `Cidade`,"),
        QStringLiteral("  m.chaveNFe AS `Chave`"),
        QStringLiteral("FROM movimentacao m"),
        QStringLiteral("WHERE (m.idMovimentacao LIKE '%%' OR IF(m.modoMov = 'E', 'Entrada', 'Saída') LIKE '%%'"),
        QStringLiteral(
            "  OR m.tpNota LIKE '%%' OR m.dtEmissao LIKE '%%' OR m.numNF LIKE '%%' OR m.nomePessoa LIKE '%%'"),
        QStringLiteral(
            "  OR CONCAT(COALESCE(m.cidade, ''), '-', COALESCE(m.uf, '')) LIKE '%%' OR m.chaveNFe LIKE '%%')"),
        QStringLiteral("ORDER BY m.idMovimentacao DESC"),
    });
    busca.Open();
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    // A cancelled dialog or an empty list leaves the earlier choice as it was.
    if (r != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    // The dataset belongs to the local dialog, so what is needed is copied into members before the
    // method returns.
    TDataSet &q = *busca.zrqAuxiliar;
    sID = q.FieldByName(QStringLiteral("ID"))->AsString();
    edtNotaFiscal->setText(q.FieldByName(QStringLiteral("Fornecedor"))->AsString() + QStringLiteral(" NF: ") +
                           q.FieldByName(QStringLiteral("Numero NF"))->AsString());
    sModo = q.FieldByName(QStringLiteral("Modo"))->AsString();
    BtnPrint->setFocus();
}

// Expects the header dataset open on its row. Columns, bands and summaries are cleared first, or a
// second print from the same window would add them again.
void TrptRomaneio::montar(const QString &tpNota)
{
    // Adjustment, damage and transfer notes go without the tax, discount, margin and current price
    // columns and print in portrait; other kinds print in landscape.
    const bool semFiscal = tpNota == QLatin1String(TpNotaAjuste) || tpNota == QLatin1String(TpNotaAvaria) ||
                           tpNota == QLatin1String(TpNotaTransferencia);
    const bool avaria = tpNota == QLatin1String(TpNotaAvaria);
    QuickRep.Paisagem = !semFiscal;
    QuickRep.Titulo = Titulo(tpNota, sModo);
    QuickRep.Filtro.clear();
    QuickRep.Summary = false;
    QuickRep.Zebrado = true;
    QuickRep.ZebradoPrimeira = false;
    QuickRep.CorZebrado = UrptRomaneio_Zebra;
    QuickRep.Columns.clear();
    QuickRep.Bandas.clear();
    QuickRep.Resumo.clear();

    // The getter keeps only the pointer to the field name and runs after montar has returned, so
    // pass string literals.
    const auto dinheiro = [](const char *campo, int casas) {
        return [campo, casas](const TReportRow &r) {
            return QVariant(UrptRomaneio_Dinheiro(r[QString::fromLatin1(campo)], casas));
        };
    };
    // The column widths add up to 162 in the portrait layout and to 261 in the landscape one;
    // check these sums when adding a column.
    const double largo = semFiscal ? 80 : 95;
    QuickRep.AddColumn(QStringLiteral("Produto"), largo, QStringLiteral("Produto")).WordWrap = true;
    QuickRep.AddColumn(QStringLiteral("Unid."), 12, QStringLiteral("un"));
    TReportColumn &qtde =
        QuickRep.AddColumn(QStringLiteral("Qtde."), 20, QStringLiteral("qtde"), TReportFormat::Decimal, Qt::AlignRight);
    qtde.Decimals = 3;
    if (!semFiscal) {
        // The money columns name no field: the getter supplies the formatted text. Unit prices
        // take three decimals, other amounts two.
        QuickRep.AddColumn(QStringLiteral("Val. ICMS"), 22, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            dinheiro("vICMS", 2);
        QuickRep.AddColumn(QStringLiteral("Val. Desc."), 22, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            dinheiro("valDesconto", 2);
    }
    QuickRep.AddColumn(QStringLiteral("Val. UN"), 24, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        dinheiro("valUn", 3);
    QuickRep.AddColumn(QStringLiteral("Sub. Total"), 26, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
        dinheiro("subTotal", 2);
    if (!semFiscal) {
        TReportColumn &lucro = QuickRep.AddColumn(QStringLiteral("Lucro %"), 16, QStringLiteral("pLucro"),
                                                  TReportFormat::Decimal, Qt::AlignRight);
        lucro.Decimals = 2;
        QuickRep.AddColumn(QStringLiteral("Preço Atual"), 24, QString(), TReportFormat::Text, Qt::AlignRight).Getter =
            dinheiro("valVenda", 3);
    }
    if (avaria) {
        // The reason under each item: the item band twice as high.
        QuickRep.AddBandaLivre(4.5, [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            // info.Row is the item being drawn, so the reason comes from the same row as the
            // columns.
            UrptRomaneio_Campo(p, info, r.left() + 2, r.top(), r.width() - 2, QStringLiteral("Motivo:"),
                               info.Row[QStringLiteral("infAdicionais")].toString());
        });
    }

    // The movement band, from the header row.
    const QString parte =
        sModo.toUpper() == QStringLiteral("ENTRADA") ? QStringLiteral("Fornecedor:") : QStringLiteral("Destinatário:");
    TDataSet *m = zqMestre;
    QuickRep.AddBandaLivre(
        semFiscal ? 12 : 17,
        [m, parte, semFiscal](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const auto texto = [m](const char *campo) {
                return m->FieldByName(QString::fromLatin1(campo))->AsString();
            };
            const double w = r.width();
            const double x = r.left();
            double y = r.top() + 1;
            UrptRomaneio_Campo(p, info, x, y, w * 0.6, parte, texto("Fornecedor"));
            if (!semFiscal) {
                UrptRomaneio_Campo(p, info, x + w * 0.6, y, w * 0.4, QStringLiteral("Chave de Acesso:"),
                                   texto("chaveNFe"));
                y += 5;
                UrptRomaneio_Campo(p, info, x, y, w * 0.2, QStringLiteral("Número:"), texto("numNF"));
                UrptRomaneio_Campo(p, info, x + w * 0.2, y, w * 0.2, QStringLiteral("Especie:"), texto("especie"));
                UrptRomaneio_Campo(p, info, x + w * 0.4, y, w * 0.3, QStringLiteral("Base Cal.:"),
                                   UrptRomaneio_Dinheiro(m->FieldByName(QStringLiteral("bcICMS"))->Value(), 2));
                UrptRomaneio_Campo(p, info, x + w * 0.7, y, w * 0.3, QStringLiteral("Frete:"),
                                   UrptRomaneio_Dinheiro(m->FieldByName(QStringLiteral("valFrete"))->Value(), 2));
            }
            y += 5;
            UrptRomaneio_Campo(p, info, x, y, w * 0.4, QStringLiteral("Dt. Emissão:"),
                               UrptRomaneio_Data(m->FieldByName(QStringLiteral("dtEmissao"))));
            UrptRomaneio_Campo(p, info, x + w * 0.4, y, w * 0.4, QStringLiteral("Dt. Movimentação:"),
                               UrptRomaneio_Data(m->FieldByName(QStringLiteral("dtMovimentacao"))));
        },
        TReportBandaLugar::Inicio);

    // The summary: item rows (not quantities) and the movement's total.
    QuickRep.AddResumo(
        QStringLiteral("Total:"), [](const TReportRows &rows, int, int) { return QVariant(rows.Count()); },
        TReportFormat::Integer);
    // Read from the header row, not summed from the Sub. Total column, so the rows passed in are
    // ignored.
    QuickRep.AddResumo(
        QStringLiteral("Valor Total:"),
        [m](const TReportRows &, int, int) {
            return QVariant(UrptRomaneio_Dinheiro(m->FieldByName(QStringLiteral("totalLiquido"))->Value(), 2));
        },
        TReportFormat::Text);
}

void TrptRomaneio::BtnPrintClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on each way out: the early returns, an exception and the
    // normal end.
    struct Ampulheta
    {
        ~Ampulheta() { QApplication::restoreOverrideCursor(); }
    } ampulheta;
    if (sID.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione uma nota fiscal de Entrada"), windowTitle(), MsgFlags::Error);
        return;
    }
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() +
                        QStringLiteral(".\rA conexão com o banco de dados não foi criada."));
    }
    // Setting the base query again drops the WHERE clause of an earlier print; otherwise AddSQL
    // would append a second one.
    zqMestre->Close();
    zqMestre->SetSQL(SQLBase());
    AddSQL(QStringLiteral("WHERE m.idMovimentacao = :id"), QStringLiteral("id"), sID.toLongLong());
    zqMestre->Open();
    // The id may match no row. Stopping here keeps montar from reading tpNota out of an empty
    // dataset.
    if (zqMestre->IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    // Closed first, so that reopening runs the query with the new id.
    zqDetalhe->Close();
    zqDetalhe->SetParam(QStringLiteral("id"), sID.toLongLong());
    zqDetalhe->Open();
    montar(zqMestre->FieldByName(QStringLiteral("tpNota"))->AsString());
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true, true);
    // Called through ImprimirRomaneioMovimentacao the window was not shown, so there is nothing to
    // close.
    if (isVisible()) {
        close();
    }
}

// The form lives on the stack, so its datasets last just as long as BtnPrintClick runs. Exceptions
// such as the missing connection reach the caller. modoMov is the code "E" or another value, not
// the word. An id of 0 still makes a non-empty sID, so it reaches the query instead of the message
// asking for a choice.
void ImprimirRomaneioMovimentacao(qint64 idMovimentacao, const QString &modoMov, QWidget *parent)
{
    TrptRomaneio rpt(parent);
    rpt.SetID(idMovimentacao);
    rpt.SetModo(modoMov);
    rpt.BtnPrintClick();
}
