// What a reader finds in a PDF the program wrote, through poppler's pdftotext: every word with
// its page and its box, as the page shows it.
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace PdfTeste {

struct Palavra
{
    int pagina = 0;                                // 1-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top left
    QString texto;
};

struct Pagina
{
    double largura = 0, altura = 0; // points
};

struct Documento
{
    QList<Pagina> paginas;
    QList<Palavra> palavras; // in the pages' reading order
};

inline Documento Ler(const QString &pdf)
{
    Documento d;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return d;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pagina(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const QString &trecho : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch m = pagina.match(trecho);
        if (!m.hasMatch()) {
            continue;
        }
        d.paginas.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
        for (auto it = palavra.globalMatch(trecho); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            d.palavras.append({int(d.paginas.size()), w.captured(1).toDouble(), w.captured(2).toDouble(),
                               w.captured(3).toDouble(), w.captured(4).toDouble(), w.captured(5)});
        }
    }
    return d;
}

// The pieces of the words that `padrao` matches (a word may run into its neighbour, a caption into
// a text), in reading order; in `fora` each one that stands outside its page's printable area, a
// margin of `margem` points on every side (a line cut at a page break stands across that edge).
inline QStringList Marcadas(const Documento &d, const QRegularExpression &padrao, double margem, QStringList *fora)
{
    QStringList r;
    for (const Palavra &w : d.palavras) {
        for (auto m = padrao.globalMatch(w.texto); m.hasNext();) {
            r << m.next().captured(0);
            const Pagina &p = d.paginas[w.pagina - 1];
            if (fora && (w.yMin < margem - 0.5 || w.yMax > p.altura - margem + 0.5)) {
                *fora << QStringLiteral("%1 on page %2").arg(r.last()).arg(w.pagina);
            }
        }
    }
    return r;
}

} // namespace PdfTeste
