// The CF-e extract in the page layout, for receipt printers of the print system: the extract's
// lines on a page as wide as the roll, the access key's Code 128 as its text, the QR code of
// the coupon drawn from libqrencode, and the software house at the foot. Printed on the
// settings' printer, or shown in the print preview when the preview switch is on.
#pragma once

#include "devices/USatExtrato.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

class TExtratoCFePagina
{
public:
    explicit TExtratoCFePagina(const TExtratoPagina &extrato);

    const TExtratoPagina &Extrato() const { return m_extrato; }
    const std::vector<TLinhaExtrato> &Linhas() const { return m_linhas; }
    // The page's width: the roll's width in pixels of 96 per inch.
    double LarguraMm() const;
    // The page's height: as long as the extract.
    double AlturaMm() const;

    // The page set on the device (one page, no margins) and painted.
    void Render(QPagedPaintDevice &device) const;
    // A PDF file of the page; raises Exception when it cannot be written.
    void ExportPDF(const QString &fileName) const;
    // The page as an image of so many dots per millimetre.
    QImage Imagem(double pontosPorMm) const;
    // To the settings' printer, or into the preview.
    void Imprimir() const;

    // What Imprimir does in place of the printer or the preview (tests write the PDF).
    static inline std::function<void(const TExtratoCFePagina &)> Saida;

private:
    // Lays the page out (and paints it when `painter` is given) in tenths of a millimetre;
    // returns the height used.
    double Pintar(QPainter *painter) const;

    TExtratoPagina m_extrato;
    std::vector<TLinhaExtrato> m_linhas;
};

// The page printer the program installs for the SAT drivers (SetImpressaoExtratoPagina).
void ImprimirExtratoCFePagina(const TExtratoPagina &extrato);
void InstalarExtratoCFePagina();
