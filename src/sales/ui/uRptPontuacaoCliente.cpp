/*
 * Lays out the points report and fills it for the chosen customer. The constructor adds the filter
 * row, the four columns and two hand-drawn bands; Filtrar later reads the customer from the edit,
 * sets the parameters of zqMestre and stores the texts of the customer band. The band's painter
 * reads those members when it draws, so Filtrar has to run before the page is painted.
 */
#include "sales/ui/uRptPontuacaoCliente.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "sales/Blo.Pontuacao.h"
#include "sales/TrocaPontos.h"
#include "sales/ui/uFrmTrocaPontos.h"
#include "shell/ui/UBaseForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Column places of the page (millimetres from the left of the printable area).
constexpr double uRptPontuacaoCliente_Cliente = 100;
// Shared by the three columns after the customer and by the customer band, which keeps the band's
// values under the headings: they start at 100, 130 and 160 and end at 190.
constexpr double uRptPontuacaoCliente_Coluna = 30;

} // namespace

TrptPontuacaoClientes::TrptPontuacaoClientes(QWidget *parent) : TrptFiltrado(SqlPontuacaoClientes(), parent)
{
    setWindowTitle(QStringLiteral("Pontuação por Cliente"));
    QuickRep.Titulo = QStringLiteral("Pontuação por Cliente");
    QuickRep.Summary = false;

    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    edtCliente = new QLineEdit(linha);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    edtCliente->setMinimumWidth(300);
    btnCliente = new QPushButton(QStringLiteral(". . ."), linha);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    h->addWidget(edtCliente, 1);
    h->addWidget(btnCliente);
    AddFiltro(QStringLiteral("Cliente"), linha);
    connect(btnCliente, &QPushButton::clicked, this, &TrptPontuacaoClientes::btnClienteClick);

    // The headings serve the customer band, and the detail rows borrow their columns: the field
    // total prints under "Crédito" and the date under "Saldo". "Cliente" and "Débito" have getters
    // that return an empty text, so they stay blank in the detail rows.
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    QuickRep.AddColumn(QStringLiteral("Cliente"), uRptPontuacaoCliente_Cliente, QString()).Getter =
        [](const TReportRow &) { return QVariant(QString()); };
    QuickRep.AddColumn(QStringLiteral("Crédito"), uRptPontuacaoCliente_Coluna, QStringLiteral("total"),
                       TReportFormat::Integer, direita);
    QuickRep.AddColumn(QStringLiteral("Débito"), uRptPontuacaoCliente_Coluna, QString(), TReportFormat::Text, direita)
        .Getter = [](const TReportRow &) { return QVariant(QString()); };
    QuickRep.AddColumn(QStringLiteral("Saldo"), uRptPontuacaoCliente_Coluna, QStringLiteral("dtLancamento"),
                       TReportFormat::Date, direita);

    // The customer band: the customer, credit, debit and balance under their headings, and the
    // heading of the expiry dates below them.
    QuickRep.AddBandaLivre(
        11,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            // The band has two lines of equal height, 5.5 each for a height of 11: the customer
            // and the values above, the "Expira em" heading below.
            const double alto = r.height() / 2;
            const auto direita = Qt::AlignRight | Qt::AlignVCenter;
            p.setFont(info.Fonte(8));
            p.drawText(QRectF(r.left(), r.top(), uRptPontuacaoCliente_Cliente, alto), Qt::AlignLeft | Qt::AlignVCenter,
                       qrlCliente);
            const QString valores[] = {qrlCredito, qrlDebito, qrlSaldo};
            double x = r.left() + uRptPontuacaoCliente_Cliente;
            for (const QString &v : valores) {
                p.drawText(QRectF(x, r.top(), uRptPontuacaoCliente_Coluna, alto), direita, v);
                x += uRptPontuacaoCliente_Coluna;
            }
            p.setFont(info.Fonte(8, true));
            // Placed from the right edge, one column wide, so it stands over the dates when the
            // band is exactly as wide as the columns, 190.
            p.drawText(QRectF(r.right() - uRptPontuacaoCliente_Coluna, r.top() + alto, uRptPontuacaoCliente_Coluna,
                              alto),
                       direita, QStringLiteral("Expira em"));
        },
        TReportBandaLugar::Inicio);
    // The summary: a rule line.
    QuickRep.AddBandaLivre(
        3,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &) {
            // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide whatever the scale
            // of the painter.
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
        },
        TReportBandaLugar::Fim);
}

// An empty answer means that no customer was chosen, and the previous one stays in the edit.
void TrptPontuacaoClientes::btnClienteClick()
{
    GuardHandler(this, "btnClienteClick", [this] {
        const QString escolhido = EscolherClientePontos(this);
        if (!escolhido.isEmpty()) {
            edtCliente->setText(escolhido);
        }
    });
}

void TrptPontuacaoClientes::Filtrar()
{
    if (!DM1) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    // The edit holds "[id] name", so "[12] Maria" gives 12. A code that is not a number, as with
    // an empty edit, becomes 0 through toInt.
    const qint32 idCliente = CodeFromBracketText(edtCliente->text()).toInt();
    TPontuacaoBlo blo(DM1->ZConnection);
    const TReturnPontuacaoValores valores = blo.GetValores(idCliente);
    // Only the parameters are set here; the query is not opened by this method. The band's values
    // come from GetValores, not from adding up the detail rows.
    zqMestre->SetParam(QStringLiteral("validade"), blo.GetValidadeMeses());
    zqMestre->SetParam(QStringLiteral("dtLancamento"), blo.LimiteValidade());
    zqMestre->SetParam(QStringLiteral("idCliente"), idCliente);
    qrlCliente = edtCliente->text();
    qrlCredito = PontosTexto(valores.Credito);
    qrlDebito = PontosTexto(valores.Debito);
    qrlSaldo = PontosTexto(valores.Saldo);
}
