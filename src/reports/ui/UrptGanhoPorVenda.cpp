#include "reports/ui/UrptGanhoPorVenda.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace {

Currency UrptGanhoPorVenda_V(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]);
}

TItemGanho UrptGanhoPorVenda_Item(const TReportRow &r)
{
    return TItemGanho{
        UrptGanhoPorVenda_V(r, "qtde"),      UrptGanhoPorVenda_V(r, "valUn"),      UrptGanhoPorVenda_V(r, "vAcrescimo"),
        UrptGanhoPorVenda_V(r, "vDesconto"), UrptGanhoPorVenda_V(r, "vAquisicao"), UrptGanhoPorVenda_V(r, "comissao"),
        UrptGanhoPorVenda_V(r, "vtotal"),    UrptGanhoPorVenda_V(r, "totalVenda"), UrptGanhoPorVenda_V(r, "pImpVenda")};
}

QString UrptGanhoPorVenda_Pct(Currency parte)
{
    return (parte * Currency(100)).toFixed(2, QLatin1Char(',')) + QLatin1Char('%');
}

QString UrptGanhoPorVenda_Rs(Currency valor, int casas = 2)
{
    return valor.toFixed(casas, QLatin1Char(',')) + QLatin1Char('$');
}

// Column places (millimetres) of the landscape page: Data, Venda, Vendedor, Produto, then the
// eight amounts.
const double UrptGanhoPorVenda_X[] = {0, 18, 38, 73, 133, 151, 169, 187, 205, 223, 241, 259, 277};
const char *const UrptGanhoPorVenda_Titulos[] = {"Data",  "Venda",   "Vendedor", "Produto",  "V. Venda", "Acres.",
                                                 "Desc.", "V. Real", "CMV",      "Impostos", "Comis.",   "MC"};

void UrptGanhoPorVenda_Celula(QPainter &p, const QRectF &r, int coluna, double y, double alto, const QString &texto)
{
    const double x0 = r.left() + UrptGanhoPorVenda_X[coluna];
    const double x1 = r.left() + UrptGanhoPorVenda_X[coluna + 1];
    const auto alinhar = coluna >= 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
    p.drawText(QRectF(x0, y, x1 - x0 - 1, alto), int(alinhar), texto);
}

} // namespace

TrptGanhoPorVenda::TrptGanhoPorVenda(QWidget *parent) : TrptGerencial(SqlGanhoPorVendaBase(), parent)
{
    setWindowTitle(QStringLiteral("Ganho por Venda"));
    QuickRep.Titulo = QStringLiteral("Ganho por Venda");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;

    cbVendedor = AddFiltro(QStringLiteral("Vendedor"), new TComboBoxEx2(this));
    cbVendedor->setObjectName(QStringLiteral("cbVendedor"));
    QStringList vendedores{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        vendedores =
            ListFromQuery(DM1->ZConnection->Db(),
                          QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE tpVendedor = 'S' "
                                         "ORDER BY razaoSocial"),
                          QStringLiteral("idPessoa"), false, QStringLiteral("Todos"), QStringLiteral("razaoSocial"));
    }
    cbVendedor->SetItems(vendedores);
    cbVendedor->SetItemIndex(0);
    rgSituacao = new QWidget(this);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    auto *h = new QHBoxLayout(rgSituacao);
    h->setContentsMargins(0, 0, 0, 0);
    rbAberto = new QRadioButton(QStringLiteral("Aberto"), rgSituacao);
    rbFinalizado = new QRadioButton(QStringLiteral("Finalizado"), rgSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), rgSituacao);
    for (QRadioButton *b : {rbAberto, rbFinalizado, rbTodos}) {
        h->addWidget(b);
    }
    rbAberto->setChecked(true);
    AddFiltro(QStringLiteral("Situação/Venda"), rgSituacao);
    auto *periodo = new QWidget(this);
    auto *hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    dpInicio = new QDateTimeEdit(InicioDoMes(QDate::currentDate()), periodo);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpFim = new QDateTimeEdit(FimDoMes(QDate::currentDate()), periodo);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    for (QDateTimeEdit *d : {dpInicio, dpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    hp->addWidget(dpInicio);
    hp->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    hp->addWidget(dpFim);
    AddFiltro(QStringLiteral("Período de"), periodo);

    // The column headings under the title, on every page.
    QuickRep.AddBandaLivre(
        6,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(7, true));
            for (int c = 0; c < 12; ++c) {
                UrptGanhoPorVenda_Celula(p, r, c, r.top(), r.height(), QString::fromUtf8(UrptGanhoPorVenda_Titulos[c]));
            }
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.bottom() - 0.2), QPointF(r.right(), r.bottom() - 0.2));
        },
        TReportBandaLugar::Cabecalho);
    // A detail row of two lines: the shares above, the amounts below; the totals add it.
    QuickRep.AddBandaLivre(
        9,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TItemGanho i = UrptGanhoPorVenda_Item(info.Row);
            const TGanhoLinha l = CalcularGanho(i);
            const bool cinza = QuickRep.ZebradoPrimeira != (info.Row.index % 2 == 1);
            p.fillRect(r, cinza ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
            p.setFont(info.Fonte(7));
            const double alto = r.height() / 2;
            const double y2 = r.top() + alto;
            const TReportRow &row = info.Row;
            UrptGanhoPorVenda_Celula(p, r, 0, r.top(), alto,
                                     row[QStringLiteral("dtVenda")].toDate().toString(QStringLiteral("dd/MM/yyyy")));
            UrptGanhoPorVenda_Celula(p, r, 1, r.top(), alto, Zeros(row[QStringLiteral("idVenda")].toLongLong(), 10));
            UrptGanhoPorVenda_Celula(p, r, 2, r.top(), alto, row[QStringLiteral("vendedor")].toString());
            UrptGanhoPorVenda_Celula(p, r, 3, r.top(), alto,
                                     Zeros(row[QStringLiteral("idProduto")].toLongLong(), 10) + QStringLiteral(" - ") +
                                         row[QStringLiteral("nome")].toString());
            UrptGanhoPorVenda_Celula(p, r, 4, r.top(), alto, UrptGanhoPorVenda_Rs(l.vVenda, 3));
            UrptGanhoPorVenda_Celula(p, r, 5, r.top(), alto, UrptGanhoPorVenda_Pct(l.pAcrescimo));
            UrptGanhoPorVenda_Celula(p, r, 5, y2, alto, UrptGanhoPorVenda_Rs(i.vAcrescimo));
            UrptGanhoPorVenda_Celula(p, r, 6, r.top(), alto, UrptGanhoPorVenda_Pct(l.pDesconto));
            UrptGanhoPorVenda_Celula(p, r, 6, y2, alto, UrptGanhoPorVenda_Rs(i.vDesconto));
            UrptGanhoPorVenda_Celula(p, r, 7, r.top(), alto, UrptGanhoPorVenda_Rs(i.vtotal, 3));
            UrptGanhoPorVenda_Celula(p, r, 8, r.top(), alto, UrptGanhoPorVenda_Pct(l.pCmv));
            UrptGanhoPorVenda_Celula(p, r, 8, y2, alto, UrptGanhoPorVenda_Rs(l.cmv));
            UrptGanhoPorVenda_Celula(p, r, 9, r.top(), alto,
                                     i.pImpVenda.toFixed(2, QLatin1Char(',')) + QLatin1Char('%'));
            UrptGanhoPorVenda_Celula(p, r, 9, y2, alto, UrptGanhoPorVenda_Rs(l.impostos));
            UrptGanhoPorVenda_Celula(p, r, 10, r.top(), alto, UrptGanhoPorVenda_Pct(l.pComissao));
            UrptGanhoPorVenda_Celula(p, r, 10, y2, alto, UrptGanhoPorVenda_Rs(l.comissao));
            UrptGanhoPorVenda_Celula(p, r, 11, r.top(), alto, UrptGanhoPorVenda_Pct(l.pMc));
            UrptGanhoPorVenda_Celula(p, r, 11, y2, alto, UrptGanhoPorVenda_Rs(l.mc));
        },
        TReportBandaLugar::PorLinha);
    // The totals line, summed anew for every pass over the rows.
    QuickRep.AddBandaLivre(
        7,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            Totais.Zerar();
            const TReportRows *rows = info.Row.rows ? info.Row.rows : QuickRep.Rows();
            for (int k = 0; rows && k < rows->Count(); ++k) {
                const TItemGanho i = UrptGanhoPorVenda_Item(TReportRow{rows, k});
                Totais.Somar(i, CalcularGanho(i));
            }
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
            p.setFont(info.Fonte(7, true));
            const double y = r.top() + 1;
            const double alto = r.height() - 1;
            UrptGanhoPorVenda_Celula(p, r, 3, y, alto, QStringLiteral("TOTAL:"));
            const Currency tt[] = {Totais.ttVenda, Totais.ttAcescrimo, Totais.ttDesconto, Totais.ttVD,
                                   Totais.ttCMV,   Totais.ttImpostos,  Totais.ttComissao, Totais.ttMC};
            for (int c = 0; c < 8; ++c) {
                UrptGanhoPorVenda_Celula(p, r, 4 + c, y, alto, tt[c].abs().toFixed(2, QLatin1Char(',')));
            }
        },
        TReportBandaLugar::Fim);
}

void TrptGanhoPorVenda::Filtrar()
{
    TFiltroGanho f;
    f.IdVenda = IdVenda;
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    if (cbVendedor->currentIndex() > 0) {
        f.IdVendedor = cbVendedor->GetCode().toInt();
    }
    if (rbAberto->isChecked()) {
        f.Status = QStringLiteral("A");
    } else if (rbFinalizado->isChecked()) {
        f.Status = QStringLiteral("F");
    }
    AddSQL(SqlGanhoPorVendaCondicoes(f));
    Totais.Zerar();
    if (!IdVenda.isEmpty()) {
        QuickRep.Filtro = QStringLiteral("Venda: ") + IdVenda.rightJustified(10, QLatin1Char('0'));
    } else {
        const QString vendedor =
            cbVendedor->currentIndex() > 0 ? BracketTextPart(cbVendedor->currentText(), 0).trimmed() : QString();
        QuickRep.Filtro = QStringLiteral("Periodo de ") + TextoDataHora(f.Inicio) + QStringLiteral(" a ") +
                          TextoDataHora(f.Fim) + QStringLiteral(" Vendedor: ") + vendedor;
    }
}
