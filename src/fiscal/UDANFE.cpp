/*
 * Draws electronic invoice forms: the A4 sheet, the 80 mm consumer receipt and the correction
 * letter, on a paged paint device, or sends the receipt to a roll printer. ImprimirDANFE picks the
 * route: the roll for a note without an event, otherwise the page callback held in s_paginas,
 * which has to be registered first. PintarDANFE sets page size and margins, opens the painter,
 * scales it and calls one painting routine; GerarPDFDANFE runs it into memory. The painting
 * routines therefore work in tenths of a millimetre from the paper corner. LinhasNFCe composes the
 * receipt text once for both page and roll, and the QR code is added by those callers.
 */
#include "fiscal/UDANFE.h"
#include "fiscal/UDANFEPintura.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "devices/UEscPos.h"
#include "devices/UMiniImpressora.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <memory>
#include <qrencode.h>

namespace UDANFE {

// Callback that prints whole pages. It starts empty, and ImprimirDANFE throws for page output
// until SetImpressaoPaginasDANFE has filled it.
TImpressaoPaginasDANFE s_paginas;

// Reads the XML number with its decimal point and writes it the Brazilian way with a fixed number
// of decimals: "1234.5" becomes "1.234,50". Text that is no number comes back unchanged, so an
// absent field stays blank instead of turning into zero.
QString Moeda(const QString &valor, int casas = 2)
{
    bool ok = false;
    const double v = valor.toDouble(&ok);
    return ok ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas) : valor;
}

// Punctuates by length alone, without checking digits: 14 characters such as 12345678000199 become
// 12.345.678/0001-99, and 11 such as 12345678901 become 123.456.789-01. Other lengths, the empty
// string included, pass through as they are.
QString Documento(const QString &doc)
{
    if (doc.size() == 14) {
        return doc.left(2) + QLatin1Char('.') + doc.mid(2, 3) + QLatin1Char('.') + doc.mid(5, 3) + QLatin1Char('/') +
               doc.mid(8, 4) + QLatin1Char('-') + doc.right(2);
    }
    if (doc.size() == 11) {
        return doc.left(3) + QLatin1Char('.') + doc.mid(3, 3) + QLatin1Char('.') + doc.mid(6, 3) + QLatin1Char('-') +
               doc.right(2);
    }
    return doc;
}

// Falls back to the raw text when the date cannot be parsed, so the form still shows what the note
// holds.
QString DataBr(const QString &dh)
{
    const QDateTime d = LerDataHoraNFe(dh);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : dh;
}

// The size is in painter units, which after Escalar are tenths of a millimetre: 22 means 2.2 mm.
// It replaces the painter's whole font and restores nothing, so drawing code sets its font again
// after calling something that changes it.
void Fonte(QPainter &p, int decimos, bool negrito = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(decimos);
    f.setBold(negrito);
    p.setFont(f);
}

// A labelled box: the caption small at the top, the value below.
void Caixa(QPainter &p, const QRectF &r, const QString &rotulo, const QString &valor, int tamanho = 24,
           Qt::Alignment alinhamento = Qt::AlignLeft)
{
    // The value area begins 20 units down to clear the 16-unit caption. The painter is left with
    // the bold value font, which is why callers call Fonte before drawing text of their own. An
    // empty value still gives the frame and caption.
    p.drawRect(r);
    Fonte(p, 16);
    p.drawText(r.adjusted(6, 3, -6, 0), Qt::AlignLeft | Qt::AlignTop, rotulo);
    Fonte(p, tamanho, true);
    p.drawText(r.adjusted(6, 20, -6, -2), alinhamento | Qt::AlignVCenter | Qt::TextWordWrap, valor);
}

// Stretches the bars over the full width of the area. No quiet zone is added, so the caller has to
// leave white space at both sides.
void Barras128(QPainter &p, const QString &codigo, const QRectF &area)
{
    ZXing::MultiFormatWriter w(ZXing::BarcodeFormat::Code128);
    w.setMargin(0);
    // Asking for width 0 and height 1 yields the smallest matrix, one column per bar module and a
    // single row, which is then scaled as vectors. With 277 columns over 740 units, a module is
    // about 2.67 units wide.
    const ZXing::BitMatrix m = w.encode(codigo.toStdString(), 0, 1);
    const int n = m.width();
    if (n <= 0) {
        return;
    }
    const double largura = area.width() / n;
    p.save();
    // Without a pen the rectangles keep their exact width; an outline would widen the dark bars
    // into the white gaps and harm scanning.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x = 0; x < n; ++x) {
        if (m.get(x, 0)) {
            p.drawRect(QRectF(area.left() + x * largura, area.top(), largura, area.height()));
        }
    }
    p.restore();
}

// Draws the symbol as filled squares from the top left of the area, sized by its shorter side, so
// it stays square in an oblong area.
void QRCode(QPainter &p, const QString &texto, const QRectF &area)
{
    const QByteArray dados = texto.toUtf8();
    // Version 0 lets the library choose the smallest symbol that holds the data; the final 1 keeps
    // upper and lower case distinct, which a web address needs. The result is null when encoding
    // fails, for instance on too much data, and then nothing is drawn.
    QRcode *q = QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!q) {
        return;
    }
    const int n = q->width;
    const double lado = qMin(area.width(), area.height()) / n;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Each module is one byte in row order, and only its lowest bit tells dark from light;
            // the other bits carry the library's own flags and must be masked off.
            if (q->data[y * n + x] & 1) {
                p.drawRect(QRectF(area.left() + x * lado, area.top() + y * lado, lado, lado));
            }
        }
    }
    p.restore();
    // The symbol belongs to this function and has to be freed with the library's own call.
    QRcode_free(q);
}

// Stamps red text across the middle of the given rectangle, sized from its width: 2100 units give
// letters of 233 and a band 525 high. It paints over what is already there, so callers invoke it
// after the content; save and restore keep its pen and font from leaking.
void Marca(QPainter &p, const QRectF &pagina, const QString &texto)
{
    p.save();
    p.setPen(QColor(200, 0, 0));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pagina.width() / 9));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(pagina.left(), pagina.center().y() - pagina.width() / 8, pagina.width(), pagina.width() / 4),
               Qt::AlignCenter, texto);
    p.restore();
}

// Joins the origin digit and the tax situation code for the item table. The group under ICMS is
// taken as its first child whatever its name, so no list of group names is needed. Origin 0 with
// CST 00 gives "000"; without a CST the CSOSN is used, so 0 and 102 give "0102". A missing group
// gives an empty cell.
QString CST(const TNoXML &det)
{
    const TNoXML *icms = det.Filho(QStringLiteral("imposto/ICMS"));
    if (!icms || icms->TodosFilhos().empty()) {
        return {};
    }
    const TNoXML &g = *icms->TodosFilhos().front();
    const QString orig = g.Valor(QStringLiteral("orig"));
    const QString cst = g.Valor(QStringLiteral("CST"));
    return orig + (cst.isEmpty() ? g.Valor(QStringLiteral("CSOSN")) : cst);
}

// Makes one painter unit a tenth of a millimetre, since an inch has 254 of them. At 300 dpi the
// factor is about 1.181, so a width of 2100 units covers some 2480 dots. Scaling accumulates, so
// it must run just once per painter.
void Escalar(QPainter &p, QPagedPaintDevice &d)
{
    p.scale(d.logicalDpiX() / 254.0, d.logicalDpiY() / 254.0);
}

// The A4 form; the header repeats on each page.
void PintarA4(QPainter &p, QPagedPaintDevice &d, const TDocumentoDANFE &doc)
{
    // Dereferenced without a test here; PintarDANFE has already refused a document that has no
    // note.
    const TNotaNFe &nota = *doc.Nota;
    const TNoXML &inf = nota.InfNFe();
    const QRectF pagina(0, 0, 2100, 2970);
    const double esq = 60, larg = 1980;
    const QList<const TNoXML *> itens = nota.Itens();
    const double alturaItem = 34;
    // Index of the next item to print. It lives outside the page loop so that each sheet continues
    // where the previous one stopped.
    int item = 0;
    int folha = 1;
    // These limits follow from the layout. On the first sheet the rows start at 1220, and 26 of 34
    // units end at 2104; on later sheets they start at 590, and 52 end at 2358. Both stay above
    // 2500, where the additional data begins, so changing a box height or alturaItem means
    // checking them again.
    const int porPrimeira = 26;
    const int porOutra = 52;
    // Rounds the remaining items up to whole sheets, because the total is printed on the first
    // sheet before the rest exist. 26 items give 1, 27 give 1 + 52/52 = 2, 78 still give 2, and 79
    // give 1 + 104/52 = 3. It has to agree with the row limit used in the loop below.
    const int folhas = itens.size() <= porPrimeira ? 1 : 1 + int((itens.size() - porPrimeira + porOutra - 1) / porOutra);
    // One pass draws one sheet. The end test comes after the drawing, so a note without items
    // still gets a complete page.
    while (true) {
        double y = 60;
        // Receipt stub.
        if (folha == 1) {
            Caixa(p, QRectF(esq, y, larg - 380, 100),
                  QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO")
                      .arg(inf.Valor(QStringLiteral("emit/xNome"))),
                  QString(), 20);
            Caixa(p, QRectF(esq + larg - 380, y, 380, 100), QStringLiteral("NF-e"),
                  QStringLiteral("Nº %1  Série %2").arg(nota.Numero()).arg(nota.Serie()), 22, Qt::AlignCenter);
            y += 130;
        }
        // Issuer, DANFE box, key.
        const QRectF emitente(esq, y, 800, 300);
        // Two texts share this frame, so it is drawn by hand instead of with Caixa: the name takes
        // the upper part, down to 120 units, and the address starts at 130.
        p.drawRect(emitente);
        Fonte(p, 30, true);
        p.drawText(emitente.adjusted(10, 10, -10, -180), Qt::AlignCenter | Qt::TextWordWrap, inf.Valor(QStringLiteral("emit/xNome")));
        Fonte(p, 20);
        const QString endereco = inf.Valor(QStringLiteral("emit/enderEmit/xLgr")) + QStringLiteral(", ") +
                                 inf.Valor(QStringLiteral("emit/enderEmit/nro")) + QStringLiteral(" - ") +
                                 inf.Valor(QStringLiteral("emit/enderEmit/xBairro")) + QStringLiteral("\n") +
                                 inf.Valor(QStringLiteral("emit/enderEmit/xMun")) + QStringLiteral(" - ") +
                                 inf.Valor(QStringLiteral("emit/enderEmit/UF")) + QStringLiteral(" CEP ") +
                                 inf.Valor(QStringLiteral("emit/enderEmit/CEP"));
        p.drawText(emitente.adjusted(10, 130, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, endereco);
        const QRectF danfe(esq + 800, y, 380, 300);
        p.drawRect(danfe);
        Fonte(p, 40, true);
        p.drawText(danfe.adjusted(0, 10, 0, -220), Qt::AlignCenter, QStringLiteral("DANFE"));
        Fonte(p, 18);
        p.drawText(danfe.adjusted(10, 80, -10, -150), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica"));
        Fonte(p, 20);
        p.drawText(danfe.adjusted(10, 150, -10, -90), Qt::AlignLeft,
                   QStringLiteral("0 - ENTRADA\n1 - SAÍDA      [%1]").arg(inf.Valor(QStringLiteral("ide/tpNF"))));
        Fonte(p, 22, true);
        // The inner arg pads the number to nine digits, 123 becoming 000000123, before the outer
        // text takes it. The remaining arg calls fill the markers in ascending order, so their
        // sequence matters.
        p.drawText(danfe.adjusted(10, 215, -10, 0), Qt::AlignCenter,
                   QStringLiteral("Nº %1\nSÉRIE %2  FOLHA %3/%4")
                       .arg(QStringLiteral("%1").arg(nota.Numero(), 9, 10, QLatin1Char('0')))
                       .arg(nota.Serie())
                       .arg(folha)
                       .arg(folhas));
        const QRectF chave(esq + 1180, y, larg - 1180, 300);
        p.drawRect(chave);
        // The 30 units left free at each side serve as the quiet zone that Barras128 does not add.
        Barras128(p, nota.Chave(), QRectF(chave.left() + 30, y + 15, chave.width() - 60, 110));
        Caixa(p, QRectF(chave.left(), y + 140, chave.width(), 80), QStringLiteral("CHAVE DE ACESSO"),
              ChaveFormatadaDANFE(nota.Chave()), 20, Qt::AlignCenter);
        Fonte(p, 18);
        p.drawText(QRectF(chave.left() + 10, y + 225, chave.width() - 20, 70), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                                  "ou no site da Sefaz Autorizadora"));
        y += 300;
        Caixa(p, QRectF(esq, y, 1180, 70), QStringLiteral("NATUREZA DA OPERAÇÃO"), inf.Valor(QStringLiteral("ide/natOp")));
        // A note without a protocol gets an empty box, so the layout below keeps its position.
        const QString protocolo =
            nota.Protocolo ? nota.Protocolo->nProt + QStringLiteral(" - ") + DataBr(nota.Protocolo->dhRecbto) : QString();
        Caixa(p, QRectF(esq + 1180, y, larg - 1180, 70), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo);
        y += 70;
        Caixa(p, QRectF(esq, y, 660, 70), QStringLiteral("INSCRIÇÃO ESTADUAL"), inf.Valor(QStringLiteral("emit/IE")));
        Caixa(p, QRectF(esq + 660, y, 660, 70), QStringLiteral("INSC. ESTADUAL DO SUBST. TRIB."),
              inf.Valor(QStringLiteral("emit/IEST")));
        Caixa(p, QRectF(esq + 1320, y, 660, 70), QStringLiteral("CNPJ"),
              Documento(inf.Valor(QStringLiteral("emit/CNPJ"))));
        y += 90;
        // Recipient, totals and carrier appear on the first sheet only. Together with the receipt
        // stub they take 630 units, the reason later sheets have room for more rows.
        if (folha == 1) {
            Fonte(p, 20, true);
            p.drawText(QRectF(esq, y, larg, 30), Qt::AlignLeft, QStringLiteral("DESTINATÁRIO / REMETENTE"));
            y += 30;
            // A recipient is identified by CNPJ or else by CPF; Documento tells them apart by
            // length, so one box serves both.
            QString dest = inf.Valor(QStringLiteral("dest/CNPJ"));
            if (dest.isEmpty()) {
                dest = inf.Valor(QStringLiteral("dest/CPF"));
            }
            Caixa(p, QRectF(esq, y, 1200, 70), QStringLiteral("NOME / RAZÃO SOCIAL"), inf.Valor(QStringLiteral("dest/xNome")));
            Caixa(p, QRectF(esq + 1200, y, 480, 70), QStringLiteral("CNPJ / CPF"), Documento(dest));
            Caixa(p, QRectF(esq + 1680, y, 300, 70), QStringLiteral("DATA DA EMISSÃO"),
                  nota.DataEmissao().toString(QStringLiteral("dd/MM/yyyy")));
            y += 70;
            Caixa(p, QRectF(esq, y, 1000, 70), QStringLiteral("ENDEREÇO"),
                  inf.Valor(QStringLiteral("dest/enderDest/xLgr")) + QStringLiteral(", ") +
                      inf.Valor(QStringLiteral("dest/enderDest/nro")));
            Caixa(p, QRectF(esq + 1000, y, 500, 70), QStringLiteral("BAIRRO"),
                  inf.Valor(QStringLiteral("dest/enderDest/xBairro")));
            Caixa(p, QRectF(esq + 1500, y, 480, 70), QStringLiteral("MUNICÍPIO / UF"),
                  inf.Valor(QStringLiteral("dest/enderDest/xMun")) + QStringLiteral(" / ") +
                      inf.Valor(QStringLiteral("dest/enderDest/UF")));
            y += 90;
            Fonte(p, 20, true);
            p.drawText(QRectF(esq, y, larg, 30), Qt::AlignLeft, QStringLiteral("CÁLCULO DO IMPOSTO"));
            y += 30;
            // Pairs a caption with its field under total/ICMSTot, in print order. The captions
            // hold accented letters and are decoded as UTF-8; the field names are plain ASCII.
            const struct
            {
                const char *rotulo;
                const char *campo;
            } totais[] = {{"BASE DE CÁLC. DO ICMS", "vBC"},  {"VALOR DO ICMS", "vICMS"},
                          {"BASE DE CÁLC. ICMS S.T.", "vBCST"}, {"VALOR DO ICMS SUBST.", "vST"},
                          {"V. TOTAL PRODUTOS", "vProd"},      {"VALOR DO FRETE", "vFrete"},
                          {"VALOR DO SEGURO", "vSeg"},         {"DESCONTO", "vDesc"},
                          {"OUTRAS DESPESAS", "vOutro"},       {"VALOR TOTAL IPI", "vIPI"},
                          {"V. TOT. TRIB.", "vTotTrib"},       {"V. TOTAL DA NOTA", "vNF"}};
            const double w = larg / 6;
            // Fills two rows of six boxes, each 330 units wide. Entry 7, the discount, lands in
            // column 1 of row 1, at x = 60 + 330 and 70 units down. The literal 12 must follow the
            // length of the table above.
            for (int i = 0; i < 12; ++i) {
                Caixa(p, QRectF(esq + (i % 6) * w, y + (i / 6) * 70, w, 70), QString::fromUtf8(totais[i].rotulo),
                      Moeda(inf.Valor(QStringLiteral("total/ICMSTot/") + QString::fromLatin1(totais[i].campo))), 24,
                      Qt::AlignRight);
            }
            // Two rows of 70 plus a gap of 20.
            y += 160;
            Fonte(p, 20, true);
            p.drawText(QRectF(esq, y, larg, 30), Qt::AlignLeft, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
            y += 30;
            // The position in the list is the freight code itself, so entries must stay in code
            // order without gaps. A code outside 0 to 4, such as 9, shows the "9-Sem Frete" text.
            static const QStringList modos = {QStringLiteral("0-Por conta do Emit"), QStringLiteral("1-Por conta do Dest"),
                                              QStringLiteral("2-Por conta de Terceiros"),
                                              QStringLiteral("3-Próprio por conta do Rem"),
                                              QStringLiteral("4-Próprio por conta do Dest")};
            const int mod = inf.Valor(QStringLiteral("transp/modFrete")).toInt();
            Caixa(p, QRectF(esq, y, 1100, 70), QStringLiteral("NOME / RAZÃO SOCIAL"),
                  inf.Valor(QStringLiteral("transp/transporta/xNome")));
            Caixa(p, QRectF(esq + 1100, y, 880, 70), QStringLiteral("FRETE POR CONTA"),
                  mod >= 0 && mod < modos.size() ? modos[mod] : QStringLiteral("9-Sem Frete"));
            y += 90;
        }
        Fonte(p, 20, true);
        p.drawText(QRectF(esq, y, larg, 30), Qt::AlignLeft, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
        y += 30;
        // The widths add up to 1980, the same as larg, so the table closes flush with the boxes
        // above. The arrays col, cab and valores run in parallel: adding a column means changing
        // all three and the loops that count to 9.
        const double col[] = {180, 700, 150, 90, 100, 90, 200, 230, 240};
        const char *cab[] = {"CÓDIGO", "DESCRIÇÃO DO PRODUTO / SERVIÇO", "NCM/SH", "CST", "CFOP", "UN", "QUANT.",
                             "VALOR UNIT.", "VALOR TOTAL"};
        double x = esq;
        Fonte(p, 16, true);
        for (int c = 0; c < 9; ++c) {
            p.drawRect(QRectF(x, y, col[c], 40));
            p.drawText(QRectF(x + 4, y, col[c] - 8, 40), Qt::AlignCenter, QString::fromUtf8(cab[c]));
            x += col[c];
        }
        y += 40;
        const int limite = folha == 1 ? porPrimeira : porOutra;
        Fonte(p, 18);
        // Here n counts the rows on this sheet while item runs over the whole note; the loop stops
        // at whichever limit comes first.
        for (int n = 0; n < limite && item < itens.size(); ++n, ++item) {
            const TNoXML &det = *itens[item];
            const QString valores[] = {det.Valor(QStringLiteral("prod/cProd")),
                                       det.Valor(QStringLiteral("prod/xProd")),
                                       det.Valor(QStringLiteral("prod/NCM")),
                                       CST(det),
                                       det.Valor(QStringLiteral("prod/CFOP")),
                                       det.Valor(QStringLiteral("prod/uCom")),
                                       Moeda(det.Valor(QStringLiteral("prod/qCom")), 4),
                                       Moeda(det.Valor(QStringLiteral("prod/vUnCom")), 4),
                                       Moeda(det.Valor(QStringLiteral("prod/vProd")))};
            x = esq;
            for (int c = 0; c < 9; ++c) {
                // Columns from 6 on hold quantities and amounts and are aligned right. No word
                // wrap is requested, so a long description cannot make a row taller than
                // alturaItem, on which the sheet count depends.
                p.drawText(QRectF(x + 4, y, col[c] - 8, alturaItem), (c >= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           valores[c]);
                x += col[c];
            }
            y += alturaItem;
            p.drawLine(QPointF(esq, y), QPointF(esq + larg, y));
        }
        // The additional data goes on the last sheet only. It sits at 2500 or lower, so a short
        // item list does not pull the block up the page.
        if (item >= itens.size()) {
            y = qMax(y + 30, 2500.0);
            Fonte(p, 20, true);
            p.drawText(QRectF(esq, y, larg, 30), Qt::AlignLeft, QStringLiteral("DADOS ADICIONAIS"));
            y += 30;
            Caixa(p, QRectF(esq, y, 1300, 380), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
                  inf.Valor(QStringLiteral("infAdic/infCpl")) + QStringLiteral(" ") +
                      inf.Valor(QStringLiteral("infAdic/infAdFisco")),
                  18);
            Caixa(p, QRectF(esq + 1300, y, larg - 1300, 380), QStringLiteral("RESERVADO AO FISCO"), QString());
        }
        // Drawn after the sheet's content, so the stamp lies on top, and inside the loop, so it
        // marks each sheet.
        if (doc.Cancelado) {
            Marca(p, pagina, QStringLiteral("CANCELADA"));
        }
        if (inf.Valor(QStringLiteral("ide/tpAmb")) == QLatin1String("2")) {
            Fonte(p, 22, true);
            p.drawText(QRectF(esq, 2900, larg, 40), Qt::AlignCenter,
                       QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
        }
        // Leaving before newPage avoids a blank sheet at the end. The scale set by Escalar stays
        // with the painter, so a further page needs no new setup.
        if (item >= itens.size()) {
            break;
        }
        d.newPage();
        ++folha;
    }
}

// The lines of the NFC-e form, shared by the page and the receipt printer.
struct LinhaNFCe
{
    QString texto;
    // Both defaults are false, so a plain line can be written with its text alone.
    bool negrito = false;
    bool centro = false;
};

// Returns the lines in print order. The column count governs only the dashed rules, the padding of
// pairs and the split of the tax line; other texts may be longer and are left to the output to
// break. The QR code is not among the lines, so each caller adds it afterwards.
QList<LinhaNFCe> LinhasNFCe(const TDocumentoDANFE &doc, int colunas)
{
    const TNotaNFe &nota = *doc.Nota;
    const TNoXML &inf = nota.InfNFe();
    QList<LinhaNFCe> l;
    // Pushes the second text to the right edge with spaces: with 48 columns, "Troco R$" and "5,00"
    // get 36 spaces between them. When both together are too long, a single space remains and the
    // line exceeds the width.
    const auto par = [colunas](const QString &a, const QString &b) {
        const int espaco = qMax(1, colunas - int(a.size()) - int(b.size()));
        return a + QString(espaco, QLatin1Char(' ')) + b;
    };
    l << LinhaNFCe{inf.Valor(QStringLiteral("emit/xNome")), true, true};
    l << LinhaNFCe{QStringLiteral("CNPJ: ") + Documento(inf.Valor(QStringLiteral("emit/CNPJ"))) + QStringLiteral(" IE: ") +
                       inf.Valor(QStringLiteral("emit/IE")),
                   false, true};
    l << LinhaNFCe{inf.Valor(QStringLiteral("emit/enderEmit/xLgr")) + QStringLiteral(", ") +
                       inf.Valor(QStringLiteral("emit/enderEmit/nro")) + QStringLiteral(" - ") +
                       inf.Valor(QStringLiteral("emit/enderEmit/xMun")) + QStringLiteral("/") +
                       inf.Valor(QStringLiteral("emit/enderEmit/UF")),
                   false, true};
    l << LinhaNFCe{QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), true, true};
    if (doc.Cancelado) {
        l << LinhaNFCe{QStringLiteral("*** NFC-e CANCELADA ***"), true, true};
    }
    l << LinhaNFCe{QString(colunas, QLatin1Char('-'))};
    l << LinhaNFCe{QStringLiteral("# Código Descrição Qtde Un Vl Unit Vl Total"), true};
    for (const TNoXML *det : nota.Itens()) {
        l << LinhaNFCe{det->ValorAtributo(QStringLiteral("nItem")) + QLatin1Char(' ') +
                       det->Valor(QStringLiteral("prod/cProd")) + QLatin1Char(' ') + det->Valor(QStringLiteral("prod/xProd"))};
        // Second line of an item: quantity with three decimals, unit and unit price on the left,
        // the item total on the right, as in "  2,000 UN x 5,50" against "11,00".
        l << LinhaNFCe{par(QStringLiteral("  ") + Moeda(det->Valor(QStringLiteral("prod/qCom")), 3) + QLatin1Char(' ') +
                               det->Valor(QStringLiteral("prod/uCom")) + QStringLiteral(" x ") +
                               Moeda(det->Valor(QStringLiteral("prod/vUnCom"))),
                           Moeda(det->Valor(QStringLiteral("prod/vProd"))))};
    }
    l << LinhaNFCe{QString(colunas, QLatin1Char('-'))};
    l << LinhaNFCe{par(QStringLiteral("Qtde. total de itens"), QString::number(nota.Itens().size()))};
    l << LinhaNFCe{par(QStringLiteral("Valor total R$"), Moeda(inf.Valor(QStringLiteral("total/ICMSTot/vProd"))))};
    const QString desconto = inf.Valor(QStringLiteral("total/ICMSTot/vDesc"));
    // Some notes carry the field as "0.00", so the value is tested as well as its presence; a zero
    // discount prints no line.
    if (!desconto.isEmpty() && desconto.toDouble() != 0.0) {
        l << LinhaNFCe{par(QStringLiteral("Desconto R$"), Moeda(desconto))};
    }
    l << LinhaNFCe{par(QStringLiteral("Valor a Pagar R$"), Moeda(inf.Valor(QStringLiteral("total/ICMSTot/vNF")))), true};
    l << LinhaNFCe{par(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$")), true};
    // The payment means of the authority's tPag table for the NF-e 4.00 (with the codes 21 and 22
    // of NT 2020.006 and IT 2023.004), each by its name; "Outros" by the description the note
    // carries in xPag.
    static const QHash<QString, QString> formas = {
        {QStringLiteral("01"), QStringLiteral("Dinheiro")},
        {QStringLiteral("02"), QStringLiteral("Cheque")},
        {QStringLiteral("03"), QStringLiteral("Cartão de Crédito")},
        {QStringLiteral("04"), QStringLiteral("Cartão de Débito")},
        {QStringLiteral("05"), QStringLiteral("Crédito Loja")},
        {QStringLiteral("10"), QStringLiteral("Vale Alimentação")},
        {QStringLiteral("11"), QStringLiteral("Vale Refeição")},
        {QStringLiteral("12"), QStringLiteral("Vale Presente")},
        {QStringLiteral("13"), QStringLiteral("Vale Combustível")},
        {QStringLiteral("15"), QStringLiteral("Boleto Bancário")},
        {QStringLiteral("16"), QStringLiteral("Depósito Bancário")},
        {QStringLiteral("17"), QStringLiteral("PIX")},
        {QStringLiteral("18"), QStringLiteral("Transferência Bancária")},
        {QStringLiteral("19"), QStringLiteral("Programa de Fidelidade")},
        {QStringLiteral("20"), QStringLiteral("PIX Estático")},
        {QStringLiteral("21"), QStringLiteral("Crédito em Loja")},
        {QStringLiteral("22"), QStringLiteral("Pagamento Eletrônico não Informado")},
        {QStringLiteral("90"), QStringLiteral("Sem pagamento")},
        {QStringLiteral("99"), QStringLiteral("Outros")}};
    if (const TNoXML *pag = inf.Filho(QStringLiteral("pag"))) {
        for (const TNoXML *d : pag->Filhos(QStringLiteral("detPag"))) {
            const QString t = d->Valor(QStringLiteral("tPag"));
            const QString descricao = d->Valor(QStringLiteral("xPag")).trimmed();
            // A code that is not in the table prints as itself, since it is also passed as the
            // default. Code 99 shows the note's own description when it has one and "Outros"
            // otherwise.
            l << LinhaNFCe{par(t == QLatin1String("99") && !descricao.isEmpty() ? descricao : formas.value(t, t),
                               Moeda(d->Valor(QStringLiteral("vPag"))))};
        }
        // Tested for presence only, so change given as "0.00" still prints its line.
        const QString troco = pag->Valor(QStringLiteral("vTroco"));
        if (!troco.isEmpty()) {
            l << LinhaNFCe{par(QStringLiteral("Troco R$"), Moeda(troco))};
        }
    }
    // The approximate taxes the note carries (vTotTrib, Lei Federal 12.741/2012), on the line the
    // DANFE NFC-e manual gives them below the payments.
    const QString tributos = inf.Valor(QStringLiteral("total/ICMSTot/vTotTrib"));
    if (!tributos.isEmpty()) {
        const QString texto = QStringLiteral("Tributos Totais Incidentes");
        const QString lei = QStringLiteral("(Lei Federal 12.741/2012)");
        const QString valor = QStringLiteral("R$ ") + Moeda(tributos);
        // The 2 stands for the space before the law and at least one space before the value. The
        // fixed texts take 26 + 25 characters, so with "R$ 12,34" a single line needs 61 columns.
        if (texto.size() + lei.size() + valor.size() + 2 <= colunas) {
            l << LinhaNFCe{par(texto + QLatin1Char(' ') + lei, valor)};
        } else {
            // The paper roll's 48 columns: the law on the line of the value.
            l << LinhaNFCe{texto};
            l << LinhaNFCe{par(lei, valor)};
        }
    }
    l << LinhaNFCe{QString(colunas, QLatin1Char('-'))};
    l << LinhaNFCe{QStringLiteral("Consulte pela Chave de Acesso em"), false, true};
    // Read from the root and not from inf, because infNFeSupl lies beside the infNFe element, not
    // inside it.
    l << LinhaNFCe{nota.Raiz.Valor(QStringLiteral("infNFeSupl/urlChave")), false, true};
    l << LinhaNFCe{ChaveFormatadaDANFE(nota.Chave()), true, true};
    // Looks for the CPF first and then the CNPJ; with neither, the receipt states that the
    // consumer is not identified.
    QString consumidor = inf.Valor(QStringLiteral("dest/CPF"));
    if (consumidor.isEmpty()) {
        consumidor = inf.Valor(QStringLiteral("dest/CNPJ"));
    }
    l << LinhaNFCe{consumidor.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
                                        : QStringLiteral("CONSUMIDOR - ") + Documento(consumidor),
                   true, true};
    l << LinhaNFCe{QStringLiteral("NFC-e nº %1 Série %2 %3")
                       .arg(nota.Numero())
                       .arg(nota.Serie())
                       .arg(nota.DataEmissao().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                   true, true};
    if (nota.Protocolo) {
        l << LinhaNFCe{QStringLiteral("Protocolo de autorização: ") + nota.Protocolo->nProt, true, true};
        l << LinhaNFCe{QStringLiteral("Data de autorização: ") + DataBr(nota.Protocolo->dhRecbto), false, true};
    }
    // Emission type 9 marks off-line contingency. The notice stays on the receipt after
    // authorisation, and only the pending line disappears once a protocol exists.
    if (inf.Valor(QStringLiteral("ide/tpEmis")) == QLatin1String("9")) {
        // The off-line contingency's notice of the DANFE NFC-e manual, in place of the protocol
        // while the note waits for its authorisation.
        l << LinhaNFCe{QStringLiteral("EMITIDA EM CONTINGÊNCIA"), true, true};
        if (!nota.Protocolo) {
            l << LinhaNFCe{QStringLiteral("Pendente de autorização"), true, true};
        }
    }
    if (inf.Valor(QStringLiteral("ide/tpAmb")) == QLatin1String("2")) {
        l << LinhaNFCe{QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), true, true};
    }
    return l;
}

// Flows the lines down a strip 750 units wide and puts the QR code under them. Nothing here breaks
// pages: the paper was cut to the length AlturaNFCe estimated beforehand.
void PintarNFCe(QPainter &p, QPagedPaintDevice &d, const TDocumentoDANFE &doc)
{
    Q_UNUSED(d);
    const QList<LinhaNFCe> linhas = LinhasNFCe(doc, 48);
    const double larg = 750;
    double y = 30;
    for (const LinhaNFCe &l : linhas) {
        Fonte(p, 22, l.negrito);
        // Measures the wrapped text first, since a long line may take several rows; the 1000 is
        // only room to measure in. The font must already be set, and the flags must equal those of
        // the drawing below, or y would advance by a wrong height.
        const QRectF r = p.boundingRect(QRectF(25, y, larg - 50, 1000), Qt::TextWordWrap |
                                        (l.centro ? Qt::AlignHCenter : Qt::AlignLeft), l.texto);
        p.drawText(QRectF(25, y, larg - 50, r.height()), Qt::TextWordWrap | (l.centro ? Qt::AlignHCenter : Qt::AlignLeft),
                   l.texto);
        y += r.height() + 4;
    }
    // Centred on the strip: (750 - 350) / 2 puts it 200 units from the left, 20 below the last
    // line.
    QRCode(p, QRCodeNFCe(*doc.Nota), QRectF((larg - 350) / 2, y + 20, 350, 350));
    if (doc.Cancelado) {
        Marca(p, QRectF(0, 0, larg, y + 400), QStringLiteral("CANCELADA"));
    }
}

// Works in tenths of a millimetre: 30 at the top, 40 for each line and 420 for the QR code with
// its margins. Thirty lines give 30 + 1200 + 420 = 1650, a paper of 165 mm. It has to ask for the
// same 48 columns as PintarNFCe, because the number of lines depends on them.
double AlturaNFCe(const TDocumentoDANFE &doc)
{
    // A generous estimate: long descriptions wrap onto a second line.
    return 30 + LinhasNFCe(doc, 48).size() * 40.0 + 420;
}

// Lays out the correction letter on a single sheet with fixed box heights. Both the note and the
// event must be present: the issuer and number come from the note, the key, sequence and
// correction text from the event.
void PintarCCe(QPainter &p, const TDocumentoDANFE &doc)
{
    const TNotaNFe &nota = *doc.Nota;
    const TEventoNFe &e = *doc.Evento;
    const TNoXML &inf = nota.InfNFe();
    const double esq = 60, larg = 1980;
    double y = 80;
    Fonte(p, 40, true);
    p.drawText(QRectF(esq, y, larg, 60), Qt::AlignCenter, QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"));
    y += 90;
    Caixa(p, QRectF(esq, y, larg, 70), QStringLiteral("EMITENTE"),
          inf.Valor(QStringLiteral("emit/xNome")) + QStringLiteral(" - CNPJ ") +
              Documento(inf.Valor(QStringLiteral("emit/CNPJ"))));
    y += 70;
    Caixa(p, QRectF(esq, y, 1300, 70), QStringLiteral("CHAVE DE ACESSO"), ChaveFormatadaDANFE(e.chNFe));
    Caixa(p, QRectF(esq + 1300, y, 680, 70), QStringLiteral("NF-e / SÉRIE"),
          QStringLiteral("%1 / %2").arg(nota.Numero()).arg(nota.Serie()));
    y += 70;
    Barras128(p, e.chNFe, QRectF(esq + 200, y + 10, larg - 400, 100));
    y += 130;
    Caixa(p, QRectF(esq, y, 500, 70), QStringLiteral("SEQUÊNCIA DO EVENTO"), QString::number(e.nSeqEvento));
    Caixa(p, QRectF(esq + 500, y, 700, 70), QStringLiteral("DATA DO EVENTO"),
          e.dhEvento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // Stays empty while the event has no reply to take a protocol from.
    Caixa(p, QRectF(esq + 1200, y, 780, 70), QStringLiteral("PROTOCOLO"),
          e.Retorno ? e.Retorno->nProt + QStringLiteral(" - ") + DataBr(e.Retorno->dhRegEvento) : QString());
    y += 90;
    Caixa(p, QRectF(esq, y, larg, 600), QStringLiteral("CORREÇÃO"), e.xCorrecao, 26, Qt::AlignLeft | Qt::AlignTop);
    y += 620;
    Caixa(p, QRectF(esq, y, larg, 400), QStringLiteral("CONDIÇÕES DE USO"), CondicaoUsoCCe, 20,
          Qt::AlignLeft | Qt::AlignTop);
}

} // namespace UDANFE

// Cuts the key into groups of four: 44 digits become eleven groups with ten spaces, 54 characters
// in all. A length that is no multiple of four leaves a shorter last group, and an empty key gives
// an empty string.
QString ChaveFormatadaDANFE(const QString &chave)
{
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4) {
        grupos << chave.mid(i, 4);
    }
    return grupos.join(QLatin1Char(' '));
}

// Uses the QR text stored in the note and falls back to the bare access key when there is none.
// Page and roll both take it from here, so they encode the same content.
QString QRCodeNFCe(const TNotaNFe &nota)
{
    const QString proprio = nota.Raiz.Valor(QStringLiteral("infNFeSupl/qrCode"));
    return proprio.isEmpty() ? nota.Chave() : proprio;
}

// Throws when there is no note, no graphical application or no working painter. An event takes
// priority over the requested form and is painted as an A4 correction letter.
void PintarDANFE(const TDocumentoDANFE &doc, TDestinoDANFE::TForma forma, QPagedPaintDevice &dispositivo)
{
    if (!doc.Nota) {
        throw Exception(QStringLiteral("Nenhuma NFe para imprimir."));
    }
    // Text is laid out with the fonts of a graphical application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        throw Exception(QStringLiteral("O DANFE só pode ser desenhado pelo programa com interface gráfica."));
    }
    // Size and margins have to be set before the painter is opened, since opening it starts the
    // first page.
    if (doc.Evento) {
        dispositivo.setPageSize(QPageSize(QPageSize::A4));
    } else if (forma == TDestinoDANFE::TForma::A4) {
        dispositivo.setPageSize(QPageSize(QPageSize::A4));
    } else {
        // The height depends on the note, so the lines are composed once here for the estimate and
        // again when painting. Dividing by 10 turns painter units into the millimetres the page
        // size expects.
        dispositivo.setPageSize(
            QPageSize(QSizeF(80, UDANFE::AlturaNFCe(doc) / 10.0), QPageSize::Millimeter, QStringLiteral("NFCe80")));
    }
    // With zero margins the origin is the corner of the paper; the drawing routines keep their own
    // distance of 60 or 25 units from the edge.
    dispositivo.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&dispositivo);
    // The painter stays inactive when the device refuses to start, for example when its output
    // cannot be opened.
    if (!p.isActive()) {
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    }
    UDANFE::Escalar(p, dispositivo);
    if (doc.Evento) {
        UDANFE::PintarCCe(p, doc);
    } else if (forma == TDestinoDANFE::TForma::A4) {
        UDANFE::PintarA4(p, dispositivo, doc);
    } else {
        UDANFE::PintarNFCe(p, dispositivo, doc);
    }
    p.end();
}

// Returns the PDF bytes, or an empty array when there is no note or PintarDANFE raises an
// Exception; the caller learns of a failure from the empty result and not from its message.
QByteArray GerarPDFDANFE(const TDocumentoDANFE &doc, TDestinoDANFE::TForma forma)
{
    if (!doc.Nota) {
        return {};
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    // The writer needs an open device. It lives in the inner block so that it is destroyed before
    // the buffer is closed and the bytes are returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        w.setResolution(300);
        w.setCreator(QStringLiteral("Kelmora"));
        w.setTitle(QStringLiteral("DANFE ") + doc.Nota->Chave());
        try {
            // The roll form has no page of its own, so it is shown as the 80 mm receipt; A4 passes
            // through unchanged.
            PintarDANFE(doc, forma == TDestinoDANFE::TForma::Bobina ? TDestinoDANFE::TForma::NFCe80mm : forma, w);
        } catch (const Exception &) {
            return {};
        }
    }
    buffer.close();
    return pdf;
}

// Prints the receipt in one of two ways: as a single tagged text when the printer exposes an
// ESC/POS component, or else line by line through the general printer interface.
void ImprimirBobinaDANFE(const TDocumentoDANFE &doc, AMiniImpressora &impressora)
{
    if (!doc.Nota) {
        throw Exception(QStringLiteral("Nenhuma NFe para imprimir."));
    }
    if (TEscPosImpressora *pos = impressora.GetACBrPosPrinter()) {
        // The ESC/POS component takes the whole form in its tags, QR code included.
        QStringList linhas;
        for (const UDANFE::LinhaNFCe &l : UDANFE::LinhasNFCe(doc, 48)) {
            // The note's text is converted before the tags go around it, so the conversion never
            // sees the markup. A bold centred line ends up as <ce><n>text</n></ce>.
            QString t = EscPosTexto(l.texto);
            if (l.negrito) {
                t = QStringLiteral("<n>") + t + QStringLiteral("</n>");
            }
            if (l.centro) {
                t = QStringLiteral("<ce>") + t + QStringLiteral("</ce>");
            }
            linhas << t;
        }
        // The QR line carries no line break of its own: the first of the five that follow ends it,
        // and the other four make the blank lines.
        linhas << QStringLiteral("<ce><qrcode>") + EscPosTexto(QRCodeNFCe(*doc.Nota)) + QStringLiteral("</qrcode></ce>");
        // Four lines between coupons, then the cut.
        pos->Imprimir(linhas.join(QLatin1Char('\n')) + QStringLiteral("\n\n\n\n\n"));
        pos->CortarPapel();
        return;
    }
    // Three styles cover the combinations of bold and centred, and a plain line passes a null
    // pointer instead. They are locals of this function and stay alive until Imprimir has
    // returned, so the pointers handed over remain valid during printing.
    TFonteMiniImpressora negrito;
    negrito.Negrito = true;
    TFonteMiniImpressora centro;
    centro.Alinhamento = TAlinhamento::Centralizado;
    TFonteMiniImpressora negritoCentro = centro;
    negritoCentro.Negrito = true;
    // Clears what an earlier job may have left behind, so it has to come before the first line is
    // added.
    impressora.LimparBuf();
    const auto linhas = UDANFE::LinhasNFCe(doc, 48);
    for (const UDANFE::LinhaNFCe &l : linhas) {
        const TFonteMiniImpressora *f = l.negrito ? (l.centro ? &negritoCentro : &negrito) : (l.centro ? &centro : nullptr);
        impressora.AddTexto(l.texto, f);
    }
    impressora.AddCodigoBarras(QRCodeNFCe(*doc.Nota), TCodigoBarras::qrCode);
    // Four lines between coupons.
    for (int i = 0; i < 4; ++i) {
        impressora.AddTexto(QString());
    }
    impressora.AddCorte();
    // A false result becomes an exception, so the caller can tell that the receipt did not reach
    // the printer.
    if (!impressora.Imprimir(true)) {
        throw Exception(QStringLiteral("A impressora não recebeu o DANFE."));
    }
}

// Replaces the previous callback; passing an empty one makes page printing unavailable again.
void SetImpressaoPaginasDANFE(TImpressaoPaginasDANFE f)
{
    UDANFE::s_paginas = std::move(f);
}

void ImprimirDANFE(const TDocumentoDANFE &doc, const TDestinoDANFE &destino)
{
    // A correction letter goes to the page callback even when the roll was chosen, because the
    // receipt lines do not contain the event.
    if (destino.Forma == TDestinoDANFE::TForma::Bobina && !doc.Evento) {
        std::unique_ptr<AMiniImpressora> impressora = TMiniImpressoraFactory::GetAMiniImpressora();
        // Without a printer from the factory the call ends silently: nothing is printed and no
        // error is raised.
        if (!impressora) {
            return;
        }
        ImprimirBobinaDANFE(doc, *impressora);
        return;
    }
    if (!UDANFE::s_paginas) {
        throw Exception(QStringLiteral("A impressão de páginas não está disponível."));
    }
    UDANFE::s_paginas(doc, destino);
}
