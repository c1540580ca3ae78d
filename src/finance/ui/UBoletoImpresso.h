// The printed boleto: the payer's receipt and the payment slip (ficha de compensação) with the
// digitable line and the ITF barcode of the 44 positions, in the three layouts of the issue:
// delivery receipt, booklet (three slips a page) and itemised invoice. Painted in tenths of a
// millimetre on an A4 page.
#pragma once

#include "finance/UBoleto.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class TEmissaoBoleto;
class TReport;

class TBoletoImpresso
{
public:
    // What the issue prepared: bank, beneficiary, titles, layout and the logo folder.
    explicit TBoletoImpresso(const TEmissaoBoleto &emissao);
    TBoletoImpresso(const TBancoBoleto &banco, const TCedenteBoleto &cedente, const QList<TTituloBoleto> &titulos,
                    TLayoutBoleto layout, const QString &dirLogo);

    static constexpr double LarguraPagina = 2100; // A4, tenths of a millimetre
    static constexpr double AlturaPagina = 2970;

    // Heights of the payment slip and of the payer's receipt over it.
    static constexpr double AlturaFicha = 1070;
    static constexpr double AlturaRecibo = 400;

    int Paginas() const;
    // One A4 page (10 mm margins), on a painter whose unit is a tenth of a millimetre.
    void PintarPagina(QPainter &p, int pagina) const;
    // One title in an area of `largura` by `altura` at the painter's origin: a booklet slip,
    // or the whole form of the other layouts.
    void PintarTitulo(QPainter &p, int indice, double largura, double altura) const;
    int Titulos() const { return int(m_titulos.size()); }
    TLayoutBoleto Layout() const { return m_layout; }

    // The boletos as a report of free-form bands without page header: one page per title, or
    // three booklet slips a page. The report draws through this object, which must outlive it.
    void MontarRelatorio(TReport &report) const;
    // Every page on a paged device (A4, no margins: the layout keeps its own).
    void Pintar(QPagedPaintDevice &device) const;
    // A PDF file of every page; raises core's Exception when it cannot be written.
    void GravarPDF(const QString &arquivo) const;
    // One page as a picture of `dpi` dots per inch (white background).
    QImage Imagem(int pagina, int dpi) const;

    // The bank's logo from the logo folder ("<number>.png", ".bmp" or ".jpg"); null when none.
    QImage Logo() const { return m_logo; }

    // The ITF (interleaved 2 of 5) bars of `codigo` filling `area` (zxing-cpp's writer).
    static void DesenharITF(QPainter &p, const QString &codigo, const QRectF &area);
    // Code 128 bars of `codigo` (an even run of digits is set C) filling `area`.
    static void DesenharCode128(QPainter &p, const QString &codigo, const QRectF &area);

private:
    double Ficha(QPainter &p, const TTituloBoleto &t, double x, double y, double largura) const;
    double ReciboPagador(QPainter &p, const TTituloBoleto &t, double x, double y, double largura) const;
    void Canhoto(QPainter &p, const TTituloBoleto &t, double x, double y, double largura, double altura) const;
    void CabecalhoBanco(QPainter &p, double x, double y, double largura, const QString &direita) const;
    QStringList Instrucoes(const TTituloBoleto &t) const;

    const TBancoBoleto *m_banco;
    TCedenteBoleto m_cedente;
    QList<TTituloBoleto> m_titulos;
    TLayoutBoleto m_layout;
    QImage m_logo;
};
