/*
 * Turns a list of label rows, filled in by the caller, into a previewed sheet. Enter or the print
 * button leads to BtnPrintClick, which stores the chosen kind, has Relatorio build a report with a
 * single free-drawn band, passes it to the preview and then closes the window. Relatorio copies
 * the rows and settles the kind while it builds, so the drawing lambdas read nothing from the
 * window. FormShow restores the stored kind the next time the window is shown.
 */
#include "stock/ui/UrptEtiquetaA4.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ui/BarrasModulos.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "stock/UImpressoraEtiqueta.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <vector>

namespace {

// Counted both in the band height and in where the drawing starts: a shelf band is 0.3 + 24.1 =
// 24.4 high and its content begins 0.3 down. Dropping it from the height alone would let the
// content run lower than planned.
constexpr double UrptEtiquetaA4_Espaco = 0.3;   // the thin band before each label
constexpr double UrptEtiquetaA4_Gondola = 24.1; // shelf label height
constexpr double UrptEtiquetaA4_Preco = 26.2;   // price label height

// The variant must hold a Currency, as the row source in Relatorio supplies it; the text gets two
// decimals.
QString UrptEtiquetaA4_Preco2(const QVariant &v)
{
    return CurrencyToTextF(v.value<Currency>(), ffCurrency, 2);
}

// The EAN-13 bars of `codigo` filling the top of `area`, its digits below at the left.
void UrptEtiquetaA4_EAN13(QPainter &p, const TReportDesenhoInfo &info, const QString &codigo, const QRectF &area)
{
    // A code that fails the check leaves the area blank, while the label keeps its name and price.
    // It also keeps unsuitable text from the ZXing writer, which throws on it.
    if (!EtqEAN13Valido(codigo)) {
        return;
    }
    // Without margin and with a requested width of 0, the writer returns its smallest form: a
    // single row with one pixel per module, 95 for an EAN-13. The scaling to the label is left to
    // DesenharModulos.
    ZXing::MultiFormatWriter w(ZXing::BarcodeFormat::EAN13);
    w.setMargin(0);
    const ZXing::BitMatrix m = w.encode(codigo.toStdString(), 0, 1);
    const int n = m.width();
    if (n <= 0) {
        return;
    }
    // Height kept free under the bars: of the price label's 14.6, the bars get 14.6 - 3.2 = 11.4.
    const double digitos = 3.2;
    std::vector<bool> modulos(static_cast<std::size_t>(n), false);
    for (int x = 0; x < n; ++x) {
        modulos[std::size_t(x)] = m.get(x, 0);
    }
    DesenharModulos(p, modulos, QRectF(area.left(), area.top(), area.width(), area.height() - digitos));
    p.save();
    p.setPen(Qt::black);
    p.setFont(info.Fonte(7));
    // A 12-digit code still lacks its check digit, so it is worked out and appended for the text;
    // a longer one is printed as it stands.
    p.drawText(QRectF(area.left(), area.bottom() - digitos, area.width(), digitos), Qt::AlignLeft | Qt::AlignVCenter,
               codigo.size() == 12 ? codigo + EAN13CheckDigit(codigo) : codigo);
    p.restore();
}

} // namespace

TrptEtiquetaA4::TrptEtiquetaA4(TConexao *conexao) : m_conexao(conexao)
{
    setWindowTitle(QStringLiteral("Etiqueta A4"));
    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto *l = new QVBoxLayout(pnlBotoes);
    rgTipoImpressao = new TRadioGroupEx(pnlBotoes);
    rgTipoImpressao->setObjectName(QStringLiteral("rgTipoImpressao"));
    rgTipoImpressao->setTitle(QStringLiteral("Tipo de impressão"));
    // The position of each item is what gets stored and what Relatorio tests, so reordering them
    // would change the meaning of settings already saved.
    rgTipoImpressao->AddItem(QStringLiteral("Gondola"), 0);
    rgTipoImpressao->AddItem(QStringLiteral("Etiqueta"), 1);
    rgTipoImpressao->SetItemIndex(0);
    l->addWidget(rgTipoImpressao);
    auto *botoes = new QHBoxLayout;
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), pnlBotoes);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), pnlBotoes);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    botoes->addWidget(BtnPrint);
    botoes->addWidget(BtnCancel);
    l->addLayout(botoes);
    m_layout->addWidget(pnlBotoes);
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, Protegido(this, "BtnCancelClick", [this] { BtnCancelClick(); }));
}

TrptEtiquetaA4::~TrptEtiquetaA4() = default;

// A connection given to the constructor wins; otherwise the shared one is asked for at each call.
// Callers test the result for null and then go on without reading or saving the setting.
TConexao *TrptEtiquetaA4::conexao() const
{
    return m_conexao ? m_conexao : ConexaoCompartilhada();
}

void TrptEtiquetaA4::FormShow()
{
    if (TConexao *c = conexao()) {
        bool ok = false;
        const int i =
            GetConfig(QStringLiteral("rptEtiquetaA4"), QStringLiteral("rgTipoImpressao"), 0, *c).toString().toInt(&ok);
        // Text that is not a number, or a number outside 0 to 1, falls back to the shelf label:
        // both "2" and "abc" select 0.
        rgTipoImpressao->SetItemIndex(ok && i >= 0 && i <= 1 ? i : 0);
    }
    // The window is the size of its button panel.
    pnlBotoes->adjustSize();
    pnlBotoes->move(0, 0);
    // Measured after adjustSize, since the panel's size depends on its contents. Equal minimum and
    // maximum sizes keep the window from being resized.
    const QSize s(pnlBotoes->width() + 15, pnlBotoes->height() + 40);
    setMinimumSize(s);
    setMaximumSize(s);
    if (QWidget *w = parentWidget()) {
        w->setMinimumSize(s);
    }
}

// The keys press the buttons rather than call the handlers, so keyboard and mouse follow the same
// path. Other keys return false, as not handled here.
bool TrptEtiquetaA4::FormKeyDown(QKeyEvent *event, QWidget *)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Pressionar(BtnPrint);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Pressionar(BtnCancel);
        return true;
    }
    return false;
}

std::unique_ptr<TReport> TrptEtiquetaA4::Relatorio() const
{
    auto r = std::make_unique<TReport>();
    r->Titulo = QStringLiteral("Etiqueta A4");
    r->Papel = TReportPapel::A4;
    r->Paisagem = false;
    r->CabecalhoPagina = false;
    r->Summary = false;
    r->MarginMm = 8;
    // The lambdas own this copy, so later changes to the window's list do not reach a report
    // already built.
    const QList<TItemEtiqueta> linhas = fdmtProdutos;
    // Fields are matched by name, and the names must agree with those the drawing lambdas read; an
    // unknown one yields an empty variant, which draws as blank text.
    r->SetRows(std::make_unique<TFuncRows>([linhas] { return int(linhas.size()); },
                                           [linhas](int i, const QString &campo) -> QVariant {
                                               const TItemEtiqueta &e = linhas.at(i);
                                               if (campo == QLatin1String("idProduto")) {
                                                   return e.idProduto;
                                               }
                                               if (campo == QLatin1String("codBarras")) {
                                                   return e.codBarras;
                                               }
                                               if (campo == QLatin1String("nome")) {
                                                   return e.nome;
                                               }
                                               if (campo == QLatin1String("valVenda")) {
                                                   return QVariant::fromValue(e.valVenda);
                                               }
                                               return QVariant();
                                           }));
    // Only the band of the chosen kind prints: the shelf label for "Gondola", the price label for
    // "Etiqueta".
    const bool gondola = rgTipoImpressao->ItemIndex() != 1;
    TReportDesenho desenho;
    if (gondola) {
        // Loaded once for the whole report and captured, not once per label; a null image simply
        // leaves its corner empty.
        const QImage logo = LoadReportLogo();
        desenho = [logo](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            // Offsets run from the label's top left corner. A4's 210 mm less two margins of 8
            // leaves 194, about 64.7 for each of three columns, and the content ends at 1.1 + 62.4
            // = 63.5. Wider boxes would reach into the next label.
            const double x = rect.left();
            const double y = rect.top() + UrptEtiquetaA4_Espaco;
            p.setPen(Qt::black);
            p.setFont(info.Fonte(11, true));
            p.drawText(QRectF(x + 1.1, y + 0.8, 62.4, 8.7), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       info.Row[QStringLiteral("nome")].toString());
            p.setFont(info.Fonte(6));
            p.drawText(QRectF(x + 1.1, y + 10.1, 6.8, 4.5), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("COD:"));
            p.drawText(QRectF(x + 7.9, y + 10.1, 18.3, 4.5), Qt::AlignLeft | Qt::AlignTop,
                       info.Row[QStringLiteral("codBarras")].toString());
            p.setFont(info.Fonte(8));
            p.drawText(QRectF(x + 26.5, y + 10.1, 1.3, 4.5), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("/"));
            p.drawText(QRectF(x + 27.8, y + 10.1, 3.7, 4.5), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("ID:"));
            p.drawText(QRectF(x + 31.5, y + 10.1, 11.1, 4.5), Qt::AlignLeft | Qt::AlignTop,
                       info.Row[QStringLiteral("idProduto")].toString());
            p.setFont(info.Fonte(16, true));
            p.drawText(QRectF(x + 1.1, y + 15.1, 29.4, 7.9), Qt::AlignLeft | Qt::AlignVCenter,
                       UrptEtiquetaA4_Preco2(info.Row[QStringLiteral("valVenda")]));
            if (!logo.isNull()) {
                p.drawImage(QRectF(x + 42.3, y + 10.1, 21.2, 13.0), logo);
            }
        };
    } else {
        desenho = [](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            const double x = rect.left();
            const double y = rect.top() + UrptEtiquetaA4_Espaco;
            p.setPen(Qt::black);
            p.setFont(info.Fonte(8, true));
            // Unlike on the shelf label, the name does not wrap here: its box is only 4.5 high and
            // the price starts right below, at 5.3.
            p.drawText(QRectF(x + 1.1, y + 0.8, 62.4, 4.5), Qt::AlignLeft | Qt::AlignTop,
                       info.Row[QStringLiteral("nome")].toString());
            p.setFont(info.Fonte(9, true));
            p.drawText(QRectF(x + 1.1, y + 5.3, 24.0, 4.5), Qt::AlignLeft | Qt::AlignTop,
                       UrptEtiquetaA4_Preco2(info.Row[QStringLiteral("valVenda")]));
            // The barcode area ends at 26.5 + 36.8 = 63.3 across and 10.1 + 14.6 = 24.7 down,
            // within the 26.2 of the price label.
            UrptEtiquetaA4_EAN13(p, info, info.Row[QStringLiteral("codBarras")].toString(),
                                 QRectF(x + 26.5, y + 10.1, 36.8, 14.6));
        };
    }
    TReportBandaLivre &b =
        r->AddBandaLivre(UrptEtiquetaA4_Espaco + (gondola ? UrptEtiquetaA4_Gondola : UrptEtiquetaA4_Preco), desenho);
    b.Colunas = 3;
    b.EspacoColunasMm = 0;
    return r;
}

void TrptEtiquetaA4::BtnPrintClick()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Checked before the setting is saved, so an empty list changes nothing, and the normal cursor
    // is back before the message appears.
    if (fdmtProdutos.isEmpty()) {
        QGuiApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
        return;
    }
    try {
        // Stored before the preview opens, so the choice is kept whatever the user does there;
        // cancelling this window stores nothing.
        if (TConexao *c = conexao()) {
            SetConfig(QStringLiteral("rptEtiquetaA4"), QStringLiteral("rgTipoImpressao"), rgTipoImpressao->ItemIndex(),
                      true, *c);
        }
        std::unique_ptr<TReport> r = Relatorio();
        // The wait cursor covers only the building of the report, since the user works in the
        // preview.
        QGuiApplication::restoreOverrideCursor();
        PrintReport(*r, this, windowTitle(), true);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        // Passing the exception on skips Fechar, so the window stays open with its rows.
        throw;
    }
    Fechar();
}

void TrptEtiquetaA4::BtnCancelClick()
{
    Fechar();
}
