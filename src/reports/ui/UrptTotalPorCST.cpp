#include "reports/ui/UrptTotalPorCST.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UReportPreview.h"
#include "fiscal/URegimeICMS.h"
#include "registries/Cst.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosFiscais.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPainter>
#include <QShowEvent>

namespace {

const TColunasLinha UrptTotalPorCST_Cst{{0, 20, 150, 190}, {false, false, true}};
const TColunasLinha UrptTotalPorCST_Nota{{5, 25, 40, 52, 72, 160, 190}, {false, false, false, true, false, true}};
const TColunasLinha UrptTotalPorCST_Item{{10, 90, 110, 130, 160, 190}, {false, false, true, true, true}};

QString UrptTotalPorCST_M(TDataSet &q, const char *campo, int minimo)
{
    return TextoMascara(DinheiroDoBanco(q.FieldByName(QLatin1String(campo))->Value()), minimo, 4);
}

TLinhaRelatorio UrptTotalPorCST_Cab(const TColunasLinha &c, const QStringList &textos)
{
    TLinhaRelatorio l{&c, textos};
    l.Negrito = true;
    return l;
}

} // namespace

TrptTotalPorCST::TrptTotalPorCST(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Relatório de total por CST"));
    QuickRep.Titulo = QStringLiteral("Total por CST");
    QuickRep.Summary = false;
    cbOperacao = AddFiltro(QStringLiteral("Operação"), new QComboBox(this));
    cbOperacao->setObjectName(QStringLiteral("cbOperacao"));
    cbOperacao->addItems({QStringLiteral("Todos"), QStringLiteral("[E] Entrada"), QStringLiteral("[S] Saída")});
    cbCST = AddFiltro(QStringLiteral("CST"), new QComboBox(this));
    cbCST->setObjectName(QStringLiteral("cbCST"));
    cbCST->addItem(QStringLiteral("Todos"));
    cbCST->addItems(TCst::Icms());
    cbCST->setMinimumWidth(300);
    AddFiltro(QStringLiteral("Período"), CriarPeriodoDias(this, dtpInicio, dtpFim));
    cbDetalheNotas = AddFiltro(QString(), new QCheckBox(QStringLiteral("Detalhe Notas"), this));
    cbDetalheNotas->setObjectName(QStringLiteral("cbDetalheNotas"));
    cbDetalheItens = AddFiltro(QString(), new QCheckBox(QStringLiteral("Detalhe Itens"), this));
    cbDetalheItens->setObjectName(QStringLiteral("cbDetalheItens"));
    connect(cbDetalheItens, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado) {
            cbDetalheNotas->setChecked(true);
        }
    });
    InstalarLinhas(QuickRep, m_linhas);
    QuickRep.AddBandaLivre(
        5,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8, true));
            p.drawText(QRectF(r.left(), r.top(), 149, r.height()), int(Qt::AlignLeft | Qt::AlignVCenter),
                       QStringLiteral("CST"));
            p.drawText(QRectF(r.left() + 150, r.top(), 39, r.height()), int(Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("Valor"));
        },
        TReportBandaLugar::Cabecalho);
}

void TrptTotalPorCST::showEvent(QShowEvent *event)
{
    PeriodoDoMes(dtpInicio, dtpFim);
    TrptGerencial::showEvent(event);
}

void TrptTotalPorCST::BtnPrintClick()
{
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    m_linhas.clear();
    {
        const TCursorEspera espera;
        TFiltroTotalCst f;
        f.Inicio = dtpInicio->date();
        f.Fim = dtpFim->date();
        f.CstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
        if (cbOperacao->currentIndex() > 0) {
            f.ModoMov = BracketCode(cbOperacao->currentText());
        }
        if (cbCST->currentIndex() > 0) {
            f.Cst = BracketCode(cbCST->currentText());
        }
        const bool notas = cbDetalheNotas->isChecked() || cbDetalheItens->isChecked();
        const bool itens = cbDetalheItens->isChecked();
        TDataSet mestre(zqMestre->Connection());
        AbrirSqlRelatorio(mestre, SqlTotalPorCst(f));
        for (mestre.First(); !mestre.Eof(); mestre.Next()) {
            const QString codigo = mestre.FieldByName(QStringLiteral("codCst"))->AsString();
            bool conhecido = false;
            const QString descricao = DescricaoCstIcms(codigo, &conhecido);
            if (!conhecido) {
                continue; // a code outside the catalogue is no row of the report
            }
            m_linhas << TLinhaRelatorio{
                &UrptTotalPorCST_Cst, {codigo, descricao, UrptTotalPorCST_M(mestre, "valor", 2)}, gZebrado};
            gZebrado = !gZebrado;
            if (!notas) {
                continue;
            }
            m_linhas << UrptTotalPorCST_Cab(UrptTotalPorCST_Nota,
                                            {QStringLiteral("Moviment."), QStringLiteral("Esp."),
                                             QStringLiteral("Serie"), QStringLiteral("Número"),
                                             QStringLiteral("Emitente/Destinatário"), QStringLiteral("Valor")});
            TDataSet nota(zqMestre->Connection());
            AbrirSqlRelatorio(nota, SqlNotasPorCst(codigo, f));
            bool cinzaNota = false;
            for (nota.First(); !nota.Eof(); nota.Next()) {
                m_linhas << TLinhaRelatorio{&UrptTotalPorCST_Nota,
                                            {TextoData(nota.FieldByName(QStringLiteral("dtMovimentacao"))->AsDate()),
                                             nota.FieldByName(QStringLiteral("especie"))->AsString(),
                                             nota.FieldByName(QStringLiteral("serie"))->AsString(),
                                             nota.FieldByName(QStringLiteral("numNF"))->AsString(),
                                             nota.FieldByName(QStringLiteral("pessoa"))->AsString(),
                                             UrptTotalPorCST_M(nota, "valor", 2)},
                                            cinzaNota};
                cinzaNota = !cinzaNota;
                if (!itens) {
                    continue;
                }
                m_linhas << UrptTotalPorCST_Cab(
                    UrptTotalPorCST_Item, {QStringLiteral("Produto"), QStringLiteral("NCM"), QStringLiteral("Qtde."),
                                           QStringLiteral("Val. UN"), QStringLiteral("Valor")});
                TDataSet item(zqMestre->Connection());
                AbrirSqlRelatorio(
                    item, SqlItensDaNotaPorProduto(nota.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64()));
                bool cinzaItem = false;
                for (item.First(); !item.Eof(); item.Next()) {
                    m_linhas << TLinhaRelatorio{
                        &UrptTotalPorCST_Item,
                        {item.FieldByName(QStringLiteral("produto"))->AsString(),
                         item.FieldByName(QStringLiteral("ncm"))->AsString(), UrptTotalPorCST_M(item, "qtde", 2),
                         UrptTotalPorCST_M(item, "valUn", 3), UrptTotalPorCST_M(item, "valor", 2)},
                        cinzaItem};
                    cinzaItem = !cinzaItem;
                }
            }
        }
        const qsizetype fecha = cbOperacao->currentText().indexOf(QLatin1Char(']'));
        const QString operacao = fecha < 0 ? QString() : cbOperacao->currentText().mid(fecha + 1).trimmed();
        QuickRep.Filtro = QStringLiteral("Operação: ") + operacao + QStringLiteral(" Periodo de:") +
                          TextoData(f.Inicio) + QStringLiteral(" a ") + TextoData(f.Fim) + QStringLiteral(" CST: ") +
                          cbCST->currentText();
    }
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}
