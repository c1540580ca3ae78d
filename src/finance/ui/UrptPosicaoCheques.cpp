/*
 * Builds a cheque report whose rows are drawn as free blocks instead of columns. The constructor
 * sets up the group, its footer figures and the drawing routine once; Filtrar later hands the row
 * order to FiltrarCheques. No footer figure is stored: each is worked out from the group's row
 * range by the summary helper when the report asks for it.
 */
#include "finance/ui/UrptPosicaoCheques.h"

#include "core/Currency.h"
#include "core/UDataSet.h"

#include <QDate>
#include <QPainter>

namespace {

// A null amount counts as a default Currency; other values are read from their text form.
Currency UrptPosicaoCheques_Money(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// Adds up rows primeira to ultima, both included; a range with ultima below primeira gives an
// empty summary. Each of the eight footer lines calls it again for its own figure, so a long group
// is scanned eight times.
TResumoCheques UrptPosicaoCheques_Resumo(const TReportRows &rows, int primeira, int ultima)
{
    TResumoCheques r;
    for (int i = primeira; i <= ultima; ++i) {
        r.Somar(rows.Value(i, QStringLiteral("status")).toString(),
                UrptPosicaoCheques_Money(rows.Value(i, QStringLiteral("valor"))));
    }
    return r;
}

// A null or invalid date prints as empty text, which is what QDate::toString returns for it.
QString UrptPosicaoCheques_Data(const QVariant &v)
{
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TrptPosicaoCheques::TrptPosicaoCheques(QWidget *parent) : TrptFiltroCheques(parent)
{
    setWindowTitle(QStringLiteral("Relatório de Posição dos Cheques"));
    QuickRep.Titulo = QStringLiteral("Relatório de Posição dos Cheques");
    TReport &r = QuickRep;
    TReportGroup &g = r.AddGroup(QString());
    g.Key = [](const TReportRow &row) { return GrupoPosicaoCheque(row[QStringLiteral("tipo")].toString()); };
    g.Header = g.Key;
    g.FooterCaption = QString();
    // The member pointer picks the count, so one lambda serves three footer lines. The count is
    // padded to at least four digits: 7 becomes 0007, 12345 stays whole. The result is already
    // text, hence TReportFormat::Text below.
    const auto qtde = [](int TResumoCheques::*m) {
        return [m](const TReportRows &rows, int a, int b) {
            return QVariant(QStringLiteral("%1").arg(UrptPosicaoCheques_Resumo(rows, a, b).*m, 4, 10, QLatin1Char('0')));
        };
    };
    // Hands over the Currency itself, not text, so the formatting is left to the report.
    const auto valor = [](Currency TResumoCheques::*m) {
        return [m](const TReportRows &rows, int a, int b) {
            return QVariant::fromValue(UrptPosicaoCheques_Resumo(rows, a, b).*m);
        };
    };
    g.Resumo.push_back({QStringLiteral("Abertos:"), qtde(&TResumoCheques::Abertos), TReportFormat::Text});
    g.Resumo.push_back({QStringLiteral("Compensados:"), qtde(&TResumoCheques::Compensados), TReportFormat::Text});
    g.Resumo.push_back({QStringLiteral("Devolvidos:"), qtde(&TResumoCheques::Devolvidos), TReportFormat::Text});
    g.Resumo.push_back({QStringLiteral("Total:"),
                        [](const TReportRows &rows, int a, int b) {
                            return QVariant(QStringLiteral("%1").arg(UrptPosicaoCheques_Resumo(rows, a, b).Total(), 4, 10,
                                                                     QLatin1Char('0')));
                        },
                        TReportFormat::Text});
    g.Resumo.push_back({QStringLiteral("Valor Abertos:"), valor(&TResumoCheques::ValAbertos)});
    g.Resumo.push_back({QStringLiteral("Valor Compensados:"), valor(&TResumoCheques::ValCompensados)});
    g.Resumo.push_back({QStringLiteral("Valor Devolvidos:"), valor(&TResumoCheques::ValDevolvidos)});
    g.Resumo.push_back({QStringLiteral("Valor Total:"), [](const TReportRows &rows, int a, int b) {
                            return QVariant::fromValue(UrptPosicaoCheques_Resumo(rows, a, b).ValTotal());
                        }});
    // Each cheque as a block of labelled values, three lines of four.
    r.AddBandaLivre(16, [](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        const TReportRow &row = info.Row;
        const auto v = [&row](const char *campo) { return row[QString::fromLatin1(campo)].toString(); };
        const QString linhas[3][4][2] = {
            {{QStringLiteral("Cliente:"), v("cliente")},
             {QStringLiteral("Titular:"), v("proprietario")},
             {QStringLiteral("Dt.Cadastro:"), UrptPosicaoCheques_Data(row[QStringLiteral("dtCadastro")])},
             {QStringLiteral("Bom Para:"), UrptPosicaoCheques_Data(row[QStringLiteral("bomPara")])}},
            {{QStringLiteral("Banco:"), v("nomeBanco")},
             {QStringLiteral("Agência:"), v("agencia")},
             {QStringLiteral("Conta:"), v("conta")},
             {QStringLiteral("Valor:"), UrptPosicaoCheques_Money(row[QStringLiteral("valor")]).toBrazilian(2)}},
            {{QStringLiteral("Cheque N.:"), v("numero")},
             {QStringLiteral("Fone 1:"), v("fone1")},
             {QStringLiteral("Fone 2:"), v("forne2")},
             {QStringLiteral("Status:"), StatusCheque(v("status"))}},
        };
        p.setFont(info.Fonte(8));
        const double w = rect.width() / 4;
        for (int l = 0; l < 3; ++l) {
            for (int c = 0; c < 4; ++c) {
                // Lines are 5 high, so three take 15 of the band's 16. Each cell gives up 1 of its
                // width as a gap: in a rect 200 wide, cells start every 50 and are 49 wide.
                const QRectF cel(rect.left() + c * w, rect.top() + l * 5, w - 1, 5);
                p.drawText(cel, Qt::AlignLeft | Qt::AlignVCenter, linhas[l][c][0] + QLatin1Char(' ') + linhas[l][c][1]);
            }
        }
    });
}

// The first sort key has to agree with GrupoPosicaoCheque: a footer covers one run of rows, so
// kinds that alternated would not stay in one group. The id at the end settles the order among
// equal keys.
void TrptPosicaoCheques::Filtrar()
{
    // A cheque without account goes with the debits, so the two kinds make two groups.
    FiltrarCheques(QStringLiteral("CASE WHEN c.tipo = 'C' THEN 0 ELSE 1 END, ch.status, p.razaoSocial, ch.idCheque"));
}
