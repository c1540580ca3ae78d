/*
 * Paints boletos on a QPainter in tenths of a millimetre, so one set of coordinates serves a PDF,
 * a printer, a picture and a report band. Pintar and Imagem scale the painter from dots to layout
 * units and call PintarPagina, which places one title, or three in the booklet, through
 * PintarTitulo; report bands call PintarTitulo directly. PintarTitulo stacks the parts of the
 * chosen layout downwards, and the last of them is always the slip drawn by Ficha. Bank-specific
 * texts and the barcode digits come from the bank object, which is held by pointer and must stay
 * alive while anything is painted.
 */
#include "finance/ui/UBoletoImpresso.h"

#include "core/Exception.h"
#include "core/ui/BarrasModulos.h"
#include "core/ui/UReport.h"
#include "finance/UEmissaoBoleto.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <vector>

namespace {

// Layout units: tenths of a millimetre.
constexpr double UBoletoImpresso_Margem = 100;
// The heights AlturaFicha and AlturaRecibo in the header are fixed numbers that count rows of this
// height, so a change here has to be carried over to them.
constexpr double UBoletoImpresso_Linha = 75;    // a field box: caption and value
// On the 1900 wide printable area this leaves 1450 for the left-hand boxes.
constexpr double UBoletoImpresso_Direita = 450; // the right-hand column of the slip

// Sizes are in pixels because the painter is already scaled: 26 is 2.6 mm on every device. A point
// size would be converted by the device's resolution and then scaled again.
QFont UBoletoImpresso_Fonte(int tamanho, bool negrito = false, bool fixa = false)
{
    QFont f(fixa ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    // The hint picks the fallback family where DejaVu is not installed; the itemised lines need
    // one of fixed pitch to keep their columns aligned.
    f.setStyleHint(fixa ? QFont::Monospace : QFont::SansSerif);
    // Without hinting the glyph widths grow in proportion to the scale, so text takes the same
    // share of its box in a coarse picture and in a 300 dpi PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(tamanho);
    f.setBold(negrito);
    return f;
}

QString UBoletoImpresso_Data(const QDate &d)
{
    // An invalid date gives an empty text, so the box is printed with its caption alone.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString UBoletoImpresso_Dinheiro(Currency v)
{
    return v.toBrazilian(2);
}

// A box with its caption in small letters at the top and its value below.
void UBoletoImpresso_Campo(QPainter &p, const QRectF &r, const QString &rotulo, const QString &valor,
                           Qt::Alignment alinhamento = Qt::AlignLeft, bool negrito = false)
{
    // The box sets its own pen, so it comes out solid whatever was drawn before, and it leaves
    // that pen set. Code that draws a plain rectangle after a box relies on this.
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(r);
    p.setFont(UBoletoImpresso_Fonte(20));
    p.drawText(r.adjusted(8, 2, -8, 0), Qt::AlignLeft | Qt::AlignTop, rotulo);
    p.setFont(UBoletoImpresso_Fonte(26, negrito));
    // The value area starts 24 below the top to clear the caption. In a 75 high box it spans 24 to
    // 73, and the value is centred in those 49 units.
    p.drawText(r.adjusted(8, 24, -8, -2), alinhamento | Qt::AlignVCenter, valor);
}

QString UBoletoImpresso_Inscricao(const QString &cpfCnpj)
{
    // As typed, in capitals (the alphanumeric CNPJ's letters).
    return cpfCnpj.trimmed().toUpper();
}

} // namespace

// Delegates to the constructor below. e.Banco is dereferenced here, so the issue must already have
// its bank.
TBoletoImpresso::TBoletoImpresso(const TEmissaoBoleto &e)
    : TBoletoImpresso(*e.Banco, e.Cedente, e.Titulos, e.Layout, e.DirLogo)
{
}

// The beneficiary and the titles are kept as values, but only the address of the bank is stored:
// `banco` must outlive this object, and a temporary must not be passed.
TBoletoImpresso::TBoletoImpresso(const TBancoBoleto &banco, const TCedenteBoleto &cedente,
                                 const QList<TTituloBoleto> &titulos, TLayoutBoleto layout, const QString &dirLogo)
    : m_banco(&banco), m_cedente(cedente), m_titulos(titulos), m_layout(layout)
{
    // Tries the three extensions in order and keeps the first picture that loads; a file that
    // exists but cannot be read as an image lets the next one be tried. If none loads, m_logo
    // stays null and CabecalhoBanco writes the bank's name instead.
    const QDir dir(dirLogo);
    for (const char *ext : {".png", ".bmp", ".jpg"}) {
        const QString f = dir.filePath(banco.Numero() + QLatin1String(ext));
        // The folder is tested for empty because a QDir on an empty path means the current
        // directory, where an unrelated picture could be picked up.
        if (!dirLogo.isEmpty() && QFile::exists(f) && m_logo.load(f)) {
            break;
        }
    }
}

int TBoletoImpresso::Paginas() const
{
    if (m_layout == lCarne) {
        // Rounds up to whole pages of three slips: 3 titles give 1 page, 4 give (4 + 2) / 3 = 2,
        // and none gives 0.
        return int((m_titulos.size() + 2) / 3);
    }
    return int(m_titulos.size());
}

namespace {

// The bars of `codigo` in the symbology filling `area`, one module wide each (zxing-cpp's writer).
void UBoletoImpresso_Barras(QPainter &p, ZXing::BarcodeFormat formato, const QString &codigo, const QRectF &area)
{
    // Width 0 asks the writer for the symbol at its natural size, one column per module, and
    // height 1 for a single row. Scaling is left to DesenharModulos, so no module is rounded to
    // whole pixels here.
    ZXing::MultiFormatWriter w(formato);
    // No blank columns at the ends: the first bar starts at the left edge of `area`, and the
    // caller has to leave the quiet zones outside it.
    w.setMargin(0);
    const ZXing::BitMatrix m = w.encode(codigo.toStdString(), 0, 1);
    const int n = m.width();
    if (n <= 0) {
        throw Exception(QStringLiteral("TBoletoImpresso: não foi possível gerar o código de barras."));
    }
    // Row 0 holds the whole pattern, as the bars of a linear code are the same at any height. True
    // marks a black module.
    std::vector<bool> modulos(static_cast<std::size_t>(n), false);
    for (int x = 0; x < n; ++x) {
        modulos[std::size_t(x)] = m.get(x, 0);
    }
    DesenharModulos(p, modulos, area);
}

} // namespace

// ITF codes digits in pairs, so `codigo` must hold an even number of digits; the 44 positions of a
// boleto do.
void TBoletoImpresso::DesenharITF(QPainter &p, const QString &codigo, const QRectF &area)
{
    UBoletoImpresso_Barras(p, ZXing::BarcodeFormat::ITF, codigo, area);
}

// Takes the same route as DesenharITF. The area is fixed by the caller, so a longer text gives
// more modules and narrower bars.
void TBoletoImpresso::DesenharCode128(QPainter &p, const QString &codigo, const QRectF &area)
{
    UBoletoImpresso_Barras(p, ZXing::BarcodeFormat::Code128, codigo, area);
}

// The order is also a priority: Ficha prints from the top and stops when its box is full, so the
// free messages at the end are the first to be lost.
QStringList TBoletoImpresso::Instrucoes(const TTituloBoleto &t) const
{
    QStringList r;
    if (!t.PercentualMulta.isZero()) {
        // Only %1 is replaced; the percent sign after it is literal and prints behind the number.
        r << QStringLiteral("Após o vencimento cobrar multa de %1%").arg(t.PercentualMulta.toBrazilian(2));
    }
    if (!t.ValorMoraJuros.isZero()) {
        r << QStringLiteral("Após o vencimento cobrar juros de R$ %1 por dia de atraso")
                 .arg(UBoletoImpresso_Dinheiro(t.ValorMoraJuros));
    }
    if (!t.Competencia.isEmpty()) {
        r << QStringLiteral("Competência: ") + t.Competencia;
    }
    // A single payment, with a total of 1 or 0, gets no instalment line here, while the booklet
    // stub prints its instalment box in any case.
    if (t.TotalParcelas > 1) {
        r << QStringLiteral("Parcela %1/%2").arg(t.Parcela).arg(t.TotalParcelas);
    }
    for (const QString &m : t.Mensagem) {
        // Blank messages are dropped so that they do not use up lines of the instruction box.
        if (!m.trimmed().isEmpty()) {
            r << m.trimmed();
        }
    }
    return r;
}

// The strip over each form: logo or bank name, bank number between two thick bars, and `direita`
// at the right, which is a title or the digitable line. It is 80 high; callers move down 85 before
// their first box.
void TBoletoImpresso::CabecalhoBanco(QPainter &p, double x, double y, double largura, const QString &direita) const
{
    const QRectF logo(x, y, 450, 80);
    if (!m_logo.isNull()) {
        // The logo is fitted into 450 by 80 without distortion and kept at the top left. A 300 by
        // 100 picture is limited by its height: factor 0.8, drawn as 240 by 80.
        const QSizeF s = m_logo.size().scaled(logo.size().toSize(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(logo.topLeft(), s), m_logo);
    } else {
        p.setFont(UBoletoImpresso_Fonte(36, true));
        p.drawText(logo, Qt::AlignLeft | Qt::AlignVCenter, m_banco->Nome());
    }
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(QPointF(x + 460, y + 10), QPointF(x + 460, y + 80));
    p.drawLine(QPointF(x + 640, y + 10), QPointF(x + 640, y + 80));
    p.setFont(UBoletoImpresso_Fonte(44, true));
    p.drawText(QRectF(x + 460, y, 180, 80), Qt::AlignCenter, m_banco->NumeroComDigito());
    p.setFont(UBoletoImpresso_Fonte(32, true));
    p.drawText(QRectF(x + 650, y, largura - 650, 80), Qt::AlignRight | Qt::AlignVCenter, direita);
    // Puts back the thin pen, as the bars above were drawn with one of width 4.
    p.setPen(QPen(Qt::black, 2));
}

double TBoletoImpresso::ReciboPagador(QPainter &p, const TTituloBoleto &t, double x, double y, double largura) const
{
    CabecalhoBanco(p, x, y, largura, QStringLiteral("Recibo do Pagador"));
    y += 85;
    const double esq = largura - UBoletoImpresso_Direita;
    const double h = UBoletoImpresso_Linha;
    UBoletoImpresso_Campo(p, QRectF(x, y, esq, h), QStringLiteral("Beneficiário"),
                          m_cedente.Nome + QStringLiteral(" - CNPJ/CPF: ") + UBoletoImpresso_Inscricao(m_cedente.CNPJCPF));
    UBoletoImpresso_Campo(p, QRectF(x + esq, y, UBoletoImpresso_Direita, h), QStringLiteral("Vencimento"),
                          UBoletoImpresso_Data(t.Vencimento), Qt::AlignRight, true);
    y += h;
    UBoletoImpresso_Campo(p, QRectF(x, y, esq, h), QStringLiteral("Pagador"),
                          t.Sacado.NomeSacado + QStringLiteral(" - CPF/CNPJ: ") + UBoletoImpresso_Inscricao(t.Sacado.CNPJCPF));
    UBoletoImpresso_Campo(p, QRectF(x + esq, y, UBoletoImpresso_Direita, h), QStringLiteral("Agência/Código do Beneficiário"),
                          m_banco->AgenciaCodigoCedente(m_cedente), Qt::AlignRight);
    y += h;
    // The third row splits the left part into three equal boxes, 483.3 wide each when esq is 1450.
    const double q = esq / 3;
    UBoletoImpresso_Campo(p, QRectF(x, y, q, h), QStringLiteral("Data do Documento"), UBoletoImpresso_Data(t.DataDocumento));
    UBoletoImpresso_Campo(p, QRectF(x + q, y, q, h), QStringLiteral("Nº do Documento"), t.NumeroDocumento);
    UBoletoImpresso_Campo(p, QRectF(x + 2 * q, y, q, h), QStringLiteral("(=) Valor do Documento"),
                          UBoletoImpresso_Dinheiro(t.ValorDocumento), Qt::AlignRight);
    UBoletoImpresso_Campo(p, QRectF(x + esq, y, UBoletoImpresso_Direita, h), QStringLiteral("Nosso Número"),
                          m_banco->NossoNumeroImpresso(m_cedente, t), Qt::AlignRight);
    y += h;
    p.setFont(UBoletoImpresso_Fonte(20));
    p.drawText(QRectF(x, y + 5, largura, 30), Qt::AlignRight, QStringLiteral("Autenticação Mecânica"));
    return y + 60;
}

// Draws the slip downwards from y and returns the y below it. The strip takes 85, four rows 300,
// the instructions 375, the payer 120 and the barcode part 184: 1064 in all, just inside
// AlturaFicha. Any added row has to be counted in that constant, since the booklet scale and the
// invoice limit are worked out from it.
double TBoletoImpresso::Ficha(QPainter &p, const TTituloBoleto &t, double x, double y, double largura) const
{
    // Computed once for both uses: the digitable line in the strip and the bars at the foot come
    // from the same digits and cannot disagree.
    const QString barras = m_banco->CodigoBarras(m_cedente, t);
    CabecalhoBanco(p, x, y, largura, Febraban::LinhaDigitavelFormatada(barras));
    y += 85;
    const double esq = largura - UBoletoImpresso_Direita;
    const double dir = x + esq;
    const double h = UBoletoImpresso_Linha;
    UBoletoImpresso_Campo(p, QRectF(x, y, esq, h), QStringLiteral("Local de Pagamento"), t.LocalPagamento);
    UBoletoImpresso_Campo(p, QRectF(dir, y, UBoletoImpresso_Direita, h), QStringLiteral("Vencimento"),
                          UBoletoImpresso_Data(t.Vencimento), Qt::AlignRight, true);
    y += h;
    UBoletoImpresso_Campo(p, QRectF(x, y, esq, h), QStringLiteral("Beneficiário"),
                          m_cedente.Nome + QStringLiteral(" - CNPJ/CPF: ") + UBoletoImpresso_Inscricao(m_cedente.CNPJCPF));
    UBoletoImpresso_Campo(p, QRectF(dir, y, UBoletoImpresso_Direita, h), QStringLiteral("Agência/Código do Beneficiário"),
                          m_banco->AgenciaCodigoCedente(m_cedente), Qt::AlignRight);
    y += h;
    // The left part is divided into sixths, and the box widths of the next two rows are multiples
    // of one. They must add up to 6 (1.3 + 1.4 + 0.9 + 0.8 + 1.6) for the row to meet the
    // right-hand column.
    const double c = esq / 6;
    UBoletoImpresso_Campo(p, QRectF(x, y, c * 1.3, h), QStringLiteral("Data do Documento"), UBoletoImpresso_Data(t.DataDocumento));
    UBoletoImpresso_Campo(p, QRectF(x + c * 1.3, y, c * 1.4, h), QStringLiteral("Nº do Documento"), t.NumeroDocumento);
    UBoletoImpresso_Campo(p, QRectF(x + c * 2.7, y, c * 0.9, h), QStringLiteral("Espécie Doc."), t.EspecieDoc);
    UBoletoImpresso_Campo(p, QRectF(x + c * 3.6, y, c * 0.8, h), QStringLiteral("Aceite"),
                          t.Aceite ? QStringLiteral("S") : QStringLiteral("N"));
    UBoletoImpresso_Campo(p, QRectF(x + c * 4.4, y, c * 1.6, h), QStringLiteral("Data Processamento"),
                          UBoletoImpresso_Data(t.DataProcessamento.date()));
    UBoletoImpresso_Campo(p, QRectF(dir, y, UBoletoImpresso_Direita, h), QStringLiteral("Nosso Número"),
                          m_banco->NossoNumeroImpresso(m_cedente, t), Qt::AlignRight);
    y += h;
    UBoletoImpresso_Campo(p, QRectF(x, y, c * 1.3, h), QStringLiteral("Uso do Banco"), QString());
    UBoletoImpresso_Campo(p, QRectF(x + c * 1.3, y, c * 1.4, h), QStringLiteral("Carteira"), t.Carteira);
    UBoletoImpresso_Campo(p, QRectF(x + c * 2.7, y, c * 0.9, h), QStringLiteral("Espécie"), QStringLiteral("R$"));
    UBoletoImpresso_Campo(p, QRectF(x + c * 3.6, y, c * 0.8, h), QStringLiteral("Quantidade"), QString());
    UBoletoImpresso_Campo(p, QRectF(x + c * 4.4, y, c * 1.6, h), QStringLiteral("Valor"), QString());
    UBoletoImpresso_Campo(p, QRectF(dir, y, UBoletoImpresso_Direita, h), QStringLiteral("(=) Valor do Documento"),
                          UBoletoImpresso_Dinheiro(t.ValorDocumento), Qt::AlignRight, true);
    y += h;
    // Instructions at the left, the five value boxes at the right.
    const double alturaInstr = 5 * h;
    // Uses the solid pen left by the last box drawn above.
    p.drawRect(QRectF(x, y, esq, alturaInstr));
    p.setFont(UBoletoImpresso_Fonte(20));
    p.drawText(QRectF(x + 8, y + 2, esq - 16, 24), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Instruções (Texto de responsabilidade do beneficiário)"));
    p.setFont(UBoletoImpresso_Fonte(24));
    double yi = y + 34;
    for (const QString &l : Instrucoes(t)) {
        // Stops before a line would cross the lower border. With a 375 high box, a start at 34 and
        // a step of 30, eleven lines fit: the eleventh ends at 362 and a twelfth would end at 392.
        if (yi + 28 > y + alturaInstr) {
            break;
        }
        p.drawText(QRectF(x + 8, yi, esq - 16, 28), Qt::AlignLeft | Qt::AlignVCenter, l);
        yi += 30;
    }
    const char *const rotulos[] = {"(-) Desconto / Abatimento", "(-) Outras Deduções", "(+) Mora / Multa",
                                   "(+) Outros Acréscimos", "(=) Valor Cobrado"};
    // The five boxes are as high together as the instruction box (5 * h), so both sides end on the
    // same line. They are printed without values.
    for (int i = 0; i < 5; ++i) {
        UBoletoImpresso_Campo(p, QRectF(dir, y + i * h, UBoletoImpresso_Direita, h), QString::fromUtf8(rotulos[i]),
                              QString());
    }
    y += alturaInstr;
    const double alturaPagador = 120;
    p.drawRect(QRectF(x, y, largura, alturaPagador));
    p.setFont(UBoletoImpresso_Fonte(20));
    p.drawText(QRectF(x + 8, y + 2, 200, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Pagador"));
    p.setFont(UBoletoImpresso_Fonte(24));
    const TSacadoBoleto &s = t.Sacado;
    // Without a house number the street stands alone, with no comma left hanging after it.
    const QString endereco = s.Numero.trimmed().isEmpty() ? s.Logradouro : s.Logradouro + QStringLiteral(", ") + s.Numero;
    const QStringList pagador{
        s.NomeSacado + QStringLiteral(" - CPF/CNPJ: ") + UBoletoImpresso_Inscricao(s.CNPJCPF),
        endereco + (s.Bairro.isEmpty() ? QString() : QStringLiteral(" - ") + s.Bairro),
        QStringLiteral("CEP: ") + s.CEP + QStringLiteral(" - ") + s.Cidade + QStringLiteral("/") + s.UF,
    };
    // Three lines at a step of 36 end at 6 + 72 + 34 = 112, inside the 120 of the box. A fourth
    // would run over its border.
    for (int i = 0; i < pagador.size(); ++i) {
        p.drawText(QRectF(x + 110, y + 6 + i * 36, largura - 120, 34), Qt::AlignLeft | Qt::AlignVCenter, pagador.at(i));
    }
    y += alturaPagador;
    p.setFont(UBoletoImpresso_Fonte(20));
    p.drawText(QRectF(x, y + 4, largura, 26), Qt::AlignRight,
               QStringLiteral("Autenticação Mecânica - Ficha de Compensação"));
    // The bars: 103 mm by 13 mm, with the quiet zones the reader needs.
    DesenharITF(p, barras, QRectF(x + 20, y + 34, 1030, 130));
    return y + 34 + 130 + 20;
}

// The stub has its own size and is not scaled with the slip, so its rows do not line up with the
// slip's. The fields are listed by importance, as the loop drops those that no longer fit.
void TBoletoImpresso::Canhoto(QPainter &p, const TTituloBoleto &t, double x, double y, double largura, double altura) const
{
    p.setFont(UBoletoImpresso_Fonte(28, true));
    p.drawText(QRectF(x, y, largura, 80), Qt::AlignLeft | Qt::AlignVCenter, m_banco->NumeroComDigito());
    const double h = UBoletoImpresso_Linha;
    const QList<QPair<QString, QString>> campos{
        {QStringLiteral("Parcela"), QStringLiteral("%1/%2").arg(t.Parcela).arg(t.TotalParcelas)},
        {QStringLiteral("Vencimento"), UBoletoImpresso_Data(t.Vencimento)},
        {QStringLiteral("Agência/Código do Beneficiário"), m_banco->AgenciaCodigoCedente(m_cedente)},
        {QStringLiteral("Nosso Número"), m_banco->NossoNumeroImpresso(m_cedente, t)},
        {QStringLiteral("(=) Valor do Documento"), UBoletoImpresso_Dinheiro(t.ValorDocumento)},
        {QStringLiteral("Nº do Documento"), t.NumeroDocumento},
        {QStringLiteral("Pagador"), t.Sacado.NomeSacado},
    };
    double yc = y + 85;
    for (const auto &c : campos) {
        // In the booklet the height is about 883, and the seven boxes end at 85 + 7 * 75 = 610, so
        // all of them are printed; a smaller area would cut from the end.
        if (yc + h > y + altura) {
            break;
        }
        UBoletoImpresso_Campo(p, QRectF(x, yc, largura, h), c.first, c.second);
        yc += h;
    }
}

// A booklet page starts at title pagina * 3, so page 1 shows titles 3, 4 and 5, each in a strip of
// 2770 / 3 = 923.3. Indexes past the last title are passed on as they are, and PintarTitulo leaves
// those strips blank.
void TBoletoImpresso::PintarPagina(QPainter &p, int pagina) const
{
    const double largura = LarguraPagina - 2 * UBoletoImpresso_Margem;
    const double altura = AlturaPagina - 2 * UBoletoImpresso_Margem;
    p.save();
    p.translate(UBoletoImpresso_Margem, UBoletoImpresso_Margem);
    if (m_layout == lCarne) {
        for (int i = 0; i < 3; ++i) {
            // Each strip is offset from the top of the page, so the painter is restored after
            // every slip; otherwise the offsets would add up.
            p.save();
            p.translate(0, i * altura / 3);
            PintarTitulo(p, pagina * 3 + i, largura, altura / 3);
            p.restore();
        }
    } else {
        PintarTitulo(p, pagina, largura, altura);
    }
    p.restore();
}

void TBoletoImpresso::PintarTitulo(QPainter &p, int indice, double largura, double altura) const
{
    // Needed for the last booklet page: with 4 titles, page 1 asks for indexes 3, 4 and 5, and
    // only the first exists.
    if (indice < 0 || indice >= m_titulos.size()) {
        return;
    }
    const TTituloBoleto &t = m_titulos.at(indice);
    // Saved here and restored on both ways out, the booklet's early return included, so the pen,
    // font, offset and scale set below do not reach the next title.
    p.save();
    p.setPen(QPen(Qt::black, 2));
    const double x = 0;
    if (m_layout == lCarne) {
        // A booklet slip: the stub at the left, the slip at the right, cut lines around it.
        const double canhoto = 430;
        Canhoto(p, t, x, 0, canhoto - 20, altura - 40);
        p.setPen(QPen(Qt::black, 2, Qt::DashLine));
        p.drawLine(QPointF(x + canhoto - 10, 0), QPointF(x + canhoto - 10, altura - 30));
        p.drawLine(QPointF(x, altura - 15), QPointF(x + largura, altura - 15));
        p.setPen(QPen(Qt::black, 2));
        // The slip is drawn smaller to fit beside the stub.
        const double escala = std::min((largura - canhoto) / largura, (altura - 40) / AlturaFicha);
        p.translate(x + canhoto, 0);
        p.scale(escala, escala);
        // The full width is passed on, since the painter's scale shrinks it to the 1470 beside the
        // stub.
        Ficha(p, t, 0, 0, largura);
        p.restore();
        return;
    }
    // From here on y carries the lower edge of what has been drawn. The two layouts below put
    // their own part first; any other goes straight to the receipt and the slip.
    double y = 0;
    if (m_layout == lPadraoEntrega) {
        // The delivery receipt: what the payer signs on receiving the boleto.
        CabecalhoBanco(p, x, y, largura, QStringLiteral("Recibo de Entrega"));
        y += 85;
        const double esq = largura - UBoletoImpresso_Direita;
        UBoletoImpresso_Campo(p, QRectF(x, y, esq, UBoletoImpresso_Linha), QStringLiteral("Pagador"),
                              t.Sacado.NomeSacado + QStringLiteral(" - CPF/CNPJ: ") + UBoletoImpresso_Inscricao(t.Sacado.CNPJCPF));
        UBoletoImpresso_Campo(p, QRectF(x + esq, y, UBoletoImpresso_Direita, UBoletoImpresso_Linha),
                              QStringLiteral("Vencimento"), UBoletoImpresso_Data(t.Vencimento), Qt::AlignRight, true);
        y += UBoletoImpresso_Linha;
        UBoletoImpresso_Campo(p, QRectF(x, y, esq, UBoletoImpresso_Linha), QStringLiteral("Beneficiário"), m_cedente.Nome);
        UBoletoImpresso_Campo(p, QRectF(x + esq, y, UBoletoImpresso_Direita, UBoletoImpresso_Linha),
                              QStringLiteral("(=) Valor do Documento"), UBoletoImpresso_Dinheiro(t.ValorDocumento),
                              Qt::AlignRight);
        y += UBoletoImpresso_Linha;
        UBoletoImpresso_Campo(p, QRectF(x, y, esq / 2, UBoletoImpresso_Linha), QStringLiteral("Data do Recebimento"),
                              QStringLiteral("____/____/________"));
        // The signature box takes the other half of the left part and the right-hand column: 725 +
        // 450 = 1175.
        UBoletoImpresso_Campo(p, QRectF(x + esq / 2, y, esq / 2 + UBoletoImpresso_Direita, UBoletoImpresso_Linha),
                              QStringLiteral("Assinatura do Recebedor"), QString());
        y += UBoletoImpresso_Linha + 60;
    } else if (m_layout == lFaturaDetal) {
        // The itemised invoice: the lines of the account in a fixed-pitch font, as wide as the
        // two fixed lines over them.
        p.setFont(UBoletoImpresso_Fonte(36, true));
        p.drawText(QRectF(x, y, largura, 50), Qt::AlignLeft | Qt::AlignVCenter, m_cedente.Nome);
        y += 60;
        p.setFont(UBoletoImpresso_Fonte(24));
        p.drawText(QRectF(x, y, largura, 34), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Pagador: ") + t.Sacado.NomeSacado + QStringLiteral(" - CPF/CNPJ: ") +
                       UBoletoImpresso_Inscricao(t.Sacado.CNPJCPF));
        y += 50;
        p.setFont(UBoletoImpresso_Fonte(19, false, true));
        const double altLinha = 28;
        // The lowest y the account lines may reach, with the receipt, the slip and 60 for the cut
        // line kept free below. On a 2770 high area this is 2770 - 1070 - 400 - 60 = 1240.
        const double limite = altura - AlturaFicha - AlturaRecibo - 60;
        for (const QString &l : t.Detalhamento) {
            // Lines beyond the limit are not printed and do not go on to another page. From y =
            // 110 at 28 a line, 40 lines fit and end at 1230.
            if (y + altLinha > limite) {
                break;
            }
            p.drawText(QRectF(x, y, largura, altLinha), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += altLinha;
        }
        // A short account leaves a gap so that the receipt stays at the foot of the page, at 1240.
        // A full one pushes it to 1230 + 40 = 1270, and the slip then ends at 1270 + 400 + 1064 =
        // 2734, still inside 2770.
        y = std::max(y + 40, limite);
        p.setPen(QPen(Qt::black, 2, Qt::DashLine));
        p.drawLine(QPointF(x, y - 20), QPointF(x + largura, y - 20));
        p.setPen(QPen(Qt::black, 2));
    }
    y = ReciboPagador(p, t, x, y, largura);
    p.setPen(QPen(Qt::black, 2, Qt::DashLine));
    p.drawLine(QPointF(x, y), QPointF(x + largura, y));
    p.setPen(QPen(Qt::black, 2));
    Ficha(p, t, x, y + 30, largura);
    p.restore();
}

void TBoletoImpresso::Pintar(QPagedPaintDevice &device) const
{
    // Set before the painter begins, while the device still accepts a layout. Its margins are zero
    // because PintarPagina shifts by its own 100; both together would push the form off the page.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&device)) {
        throw Exception(QStringLiteral("TBoletoImpresso: não foi possível iniciar a impressão."));
    }
    // An inch is 254 tenths of a millimetre: at 300 dpi one layout unit is 300 / 254 = 1.18 dots.
    const double escala = device.logicalDpiX() / 254.0;
    for (int i = 0; i < Paginas(); ++i) {
        // The first page is already open once the painter has begun; asking for one only between
        // pages avoids a blank sheet at either end.
        if (i > 0) {
            device.newPage();
        }
        // The painter keeps its transform from page to page, so without save and restore the
        // second page would be scaled twice.
        p.save();
        p.scale(escala, escala);
        PintarPagina(p, i);
        p.restore();
    }
    p.end();
}

void TBoletoImpresso::GravarPDF(const QString &arquivo) const
{
    QPdfWriter pdf(arquivo);
    // Must come before Pintar, which takes its scale from the device's resolution.
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Kelmora"));
    Pintar(pdf);
    if (!QFile::exists(arquivo)) {
        throw Exception(QStringLiteral("TBoletoImpresso: não foi possível gravar %1.").arg(arquivo));
    }
}

QImage TBoletoImpresso::Imagem(int pagina, int dpi) const
{
    // The size is cut to whole pixels: 96 dpi gives 793 by 1122. A page number out of range yields
    // a white picture, since PintarTitulo ignores its titles.
    QImage img(int(LarguraPagina * dpi / 254.0), int(AlturaPagina * dpi / 254.0), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the form paints no background of its own.
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(dpi / 254.0, dpi / 254.0);
    PintarPagina(p, pagina);
    p.end();
    return img;
}

// The report supplies the paper and margins, so the bands go to PintarTitulo and not to
// PintarPagina, which would add the margin a second time.
void TBoletoImpresso::MontarRelatorio(TReport &r) const
{
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.Papel = TReportPapel::A4;
    r.Paisagem = false;
    r.MarginMm = UBoletoImpresso_Margem / 10;
    const int n = Titulos();
    // One row per title and no field values: the band needs only the row's index to find its
    // title.
    r.SetRows(std::make_unique<TFuncRows>([n] { return n; }, [](int, const QString &) { return QVariant(); }));
    // Three slips fill the printable height; a hair less so that rounding keeps them on it.
    const double altura = m_layout == lCarne ? (AlturaPagina - 2 * UBoletoImpresso_Margem) / 30 - 0.01 : 0;
    r.AddBandaLivre(altura, [this](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        p.save();
        p.translate(rect.topLeft());
        // The band's rectangle is in millimetres. The painter is scaled down to tenths, and the
        // width and height are multiplied by 10 to match.
        p.scale(0.1, 0.1);
        PintarTitulo(p, info.Row.index, rect.width() * 10, rect.height() * 10);
        p.restore();
    });
}
