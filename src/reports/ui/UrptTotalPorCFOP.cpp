#include "reports/ui/UrptTotalPorCFOP.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosFiscais.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPainter>
#include <QShowEvent>

namespace {

const TColunasLinha UrptTotalPorCFOP_Cfop{{0, 150, 190}, {false, true}};
const TColunasLinha UrptTotalPorCFOP_Nota{{5, 27, 45, 60, 80, 160, 190}, {false, false, false, true, false, true}};

QString UrptTotalPorCFOP_Valor(TDataSet &q)
{
    return TextoMascara(DinheiroDoBanco(q.FieldByName(QStringLiteral("valor"))->Value()), 2, 4);
}

} // namespace

TrptTotalPorCFOP::TrptTotalPorCFOP(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Relatório de total por CFOP"));
    QuickRep.Titulo = QStringLiteral("Total por CFOP");
    QuickRep.Summary = false;
    cbCFOP = AddFiltro(QStringLiteral("CFOP"), new TComboBoxEx2(this));
    cbCFOP->setObjectName(QStringLiteral("cbCFOP"));
    QStringList cfops{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        cfops = ListFromQuery(DM1->ZConnection->Db(),
                              QStringLiteral("SELECT codCfop, descricao FROM cfops ORDER BY codCfop"),
                              QStringLiteral("codCfop"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
    }
    cbCFOP->SetItems(cfops);
    cbCFOP->SetItemIndex(0);
    AddFiltro(QStringLiteral("Período"), CriarPeriodoDias(this, dtpInicio, dtpFim));
    cbDetalhamento = AddFiltro(QString(), new QCheckBox(QStringLiteral("Detalhamento"), this));
    cbDetalhamento->setObjectName(QStringLiteral("cbDetalhamento"));
    InstalarLinhas(QuickRep, m_linhas);
    QuickRep.AddBandaLivre(
        5,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8, true));
            const QRectF a(r.left(), r.top(), 150 - 1, r.height());
            p.drawText(a, int(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("CFOP"));
            p.drawText(QRectF(r.left() + 150, r.top(), 39, r.height()), int(Qt::AlignRight | Qt::AlignVCenter),
                       QStringLiteral("Total"));
        },
        TReportBandaLugar::Cabecalho);
}

void TrptTotalPorCFOP::showEvent(QShowEvent *event)
{
    PeriodoDoMes(dtpInicio, dtpFim);
    TrptGerencial::showEvent(event);
}

void TrptTotalPorCFOP::BtnPrintClick()
{
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    m_linhas.clear();
    {
        const TCursorEspera espera;
        std::optional<QString> cfop;
        if (cbCFOP->currentIndex() > 0) {
            cfop = BracketCode(cbCFOP->currentText());
        }
        const QDate inicio = dtpInicio->date();
        const QDate fim = dtpFim->date();
        TDataSet mestre(zqMestre->Connection());
        AbrirSqlRelatorio(mestre, SqlTotalPorCfop(cfop, inicio, fim));
        for (mestre.First(); !mestre.Eof(); mestre.Next()) {
            m_linhas << TLinhaRelatorio{
                &UrptTotalPorCFOP_Cfop,
                {mestre.FieldByName(QStringLiteral("cfop"))->AsString(), UrptTotalPorCFOP_Valor(mestre)},
                gZebrado};
            gZebrado = !gZebrado;
            if (!cbDetalhamento->isChecked()) {
                continue;
            }
            TLinhaRelatorio cab{&UrptTotalPorCFOP_Nota,
                                {QStringLiteral("Dt. Movim."), QStringLiteral("Especie"), QStringLiteral("Série"),
                                 QStringLiteral("Número"), QStringLiteral("Destinatário/Emitente"),
                                 QStringLiteral("Valor")}};
            cab.Negrito = true;
            m_linhas << cab;
            TDataSet notas(zqMestre->Connection());
            AbrirSqlRelatorio(notas,
                              SqlNotasPorCfop(mestre.FieldByName(QStringLiteral("codCfop"))->AsString(), inicio, fim));
            bool cinza = false;
            for (notas.First(); !notas.Eof(); notas.Next()) {
                m_linhas << TLinhaRelatorio{&UrptTotalPorCFOP_Nota,
                                            {TextoData(notas.FieldByName(QStringLiteral("dtMovimentacao"))->AsDate()),
                                             notas.FieldByName(QStringLiteral("especie"))->AsString(),
                                             notas.FieldByName(QStringLiteral("serie"))->AsString(),
                                             notas.FieldByName(QStringLiteral("numNF"))->AsString(),
                                             notas.FieldByName(QStringLiteral("pessoa"))->AsString(),
                                             UrptTotalPorCFOP_Valor(notas)},
                                            cinza};
                cinza = !cinza;
            }
            TLinhaRelatorio regua;
            regua.Regua = true;
            m_linhas << regua;
        }
        QuickRep.Filtro = QStringLiteral("Periodo de:") + TextoData(inicio) + QStringLiteral(" a ") + TextoData(fim) +
                          QStringLiteral(" CFOP: ") + cbCFOP->currentText();
    }
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}
