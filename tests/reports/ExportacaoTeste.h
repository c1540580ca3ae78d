// The report windows' CSV and XLSX files read back by their published forms, not by the writer:
// CSV by RFC 4180 (quoted fields, doubled quotes, CRLF; a UTF-8 byte-order mark first), XLSX by
// ECMA-376 (the ZIP package, xl/worksheets/sheet1.xml with its rows and cells, shared strings
// from xl/sharedStrings.xml). A printed report's preview is replaced by both exports.
#pragma once

#include "core/ReportExport.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace ExportacaoTeste {

using TLinhas = QList<QStringList>;

// Turns exported report files back into rows of text and searches those rows. Exportar takes the
// place of the preview, so printing a report leaves a CSV and an XLSX at fixed paths; LerCsv and
// LerXlsx then parse them into the same TLinhas shape. Contar and Indice compare rows through
// Texto, which drops empty cells, so one expected text serves both formats even where their
// columns differ. A file that can't be opened records a test failure and yields no rows.
inline TLinhas LerCsv(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no CSV " << arquivo.toStdString();
        return {};
    }
    QString t = QString::fromUtf8(f.readAll());
    // Left in place, the mark would become part of the first field's text.
    if (t.startsWith(QChar(0xFEFF))) {
        t.remove(0, 1);
    }
    TLinhas linhas;
    QStringList linha;
    QString campo;
    bool aspas = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (aspas) {
            // The pair has to be tested before the single quote, or the first of the two would
            // close the field. For example, "a""b" in quotes reads as a"b.
            if (c == QLatin1Char('"') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
        } else if (c == QLatin1Char(',')) {
            linha << campo;
            // Only CR followed by LF ends a row; a lone CR or LF stays in the field, as does a
            // line break inside quotes.
            campo.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\n')) {
            linha << campo;
            campo.clear();
            linhas << linha;
            linha.clear();
            ++i;
        } else {
            campo += c;
        }
    }
    EXPECT_FALSE(aspas) << "an open quote at the end";
    // Keeps a last row that has no CRLF after it. When the file does end in CRLF both are empty,
    // and no extra row is added.
    if (!campo.isEmpty() || !linha.isEmpty()) {
        linha << campo;
        linhas << linha;
    }
    return linhas;
}

// Reads one entry whole. An empty result stands for a missing entry, one that can't be opened or a
// short read; the caller keeps ownership of z.
inline QByteArray Entrada(zip_t *z, const char *nome)
{
    zip_stat_t st;
    if (zip_stat(z, nome, 0, &st) != 0) {
        return {};
    }
    zip_file_t *f = zip_fopen(z, nome, 0);
    if (!f) {
        return {};
    }
    QByteArray dados(qsizetype(st.size), '\0');
    const zip_int64_t lidos = zip_fread(f, dados.data(), st.size);
    zip_fclose(f);
    return lidos == zip_int64_t(st.size) ? dados : QByteArray();
}

// "C12" gives 2 (0-based column).
inline int ColunaDaReferencia(const QString &ref)
{
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter()) {
            break;
        }
        // Base 26 with A as 1 and no zero digit: AA is 1 x 26 + 1 = 27, which the final
        // subtraction turns into column 26.
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// The first sheet's rows, each cell's text at its column (shared strings resolved).
inline TLinhas LerXlsx(const QString &arquivo)
{
    int erro = 0;
    zip_t *z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!z) {
        ADD_FAILURE() << "no XLSX package " << arquivo.toStdString();
        return {};
    }
    const QByteArray sst = Entrada(z, "xl/sharedStrings.xml");
    const QByteArray folha = Entrada(z, "xl/worksheets/sheet1.xml");
    // Both entries are already copied into byte arrays, so the package can be closed before
    // parsing.
    zip_close(z);
    EXPECT_FALSE(folha.isEmpty()) << "no xl/worksheets/sheet1.xml";
    QStringList compartilhadas;
    {
        QXmlStreamReader x(sst);
        QString atual;
        bool dentro = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                dentro = true;
                atual.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && dentro) {
                // An item may be split into several text runs; they are joined, so each si gives
                // one entry and the positions still match the indexes used by the cells.
                atual += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                compartilhadas << atual;
                dentro = false;
            }
        }
        EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    }
    TLinhas linhas;
    QXmlStreamReader x(folha);
    QStringList linha;
    QString tipo;
    int coluna = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            linha.clear();
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            // Rows follow the elements present in the XML, not their r numbers, so a row the sheet
            // omits shifts the later indexes.
            linhas << linha;
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            tipo = x.attributes().value(QLatin1String("t")).toString();
            coluna = ColunaDaReferencia(x.attributes().value(QLatin1String("r")).toString());
            // The sheet may leave out empty cells. With only A and D present, D pads the row to
            // four entries and B and C stay empty.
            while (linha.size() <= coluna) {
                linha << QString();
            }
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            const QString v = x.readElementText();
            // In a cell of type s the value is an index into the shared strings, and an index out
            // of range reads as empty. Other cells keep their text as written, which covers
            // numbers and inline strings.
            linha[coluna] = tipo == QLatin1String("s") ? compartilhadas.value(v.toInt()) : v;
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return linhas;
}

// A row as its non-empty cells joined by one blank.
inline QString Texto(const QStringList &linha)
{
    QStringList cheias;
    for (const QString &c : linha) {
        // Cells of blanks alone are skipped too: "Total", "" and " 5 " read as "Total 5".
        if (!c.trimmed().isEmpty()) {
            cheias << c.trimmed();
        }
    }
    return cheias.join(QLatin1Char(' '));
}

// How many rows read exactly `texto`.
inline int Contar(const TLinhas &linhas, const QString &texto)
{
    int n = 0;
    for (const QStringList &l : linhas) {
        n += Texto(l) == texto ? 1 : 0;
    }
    return n;
}

// The index of the first row that reads `texto` (-1 when none).
inline int Indice(const TLinhas &linhas, const QString &texto)
{
    for (int i = 0; i < linhas.size(); ++i) {
        if (Texto(linhas.at(i)) == texto) {
            return i;
        }
    }
    return -1;
}

// While alive, a report the windows preview is saved as CSV and as XLSX in `pasta` instead.
class Exportar
{
public:
    // Each preview uses the same two paths, so the files must be read before the next report is
    // previewed.
    explicit Exportar(const QString &pasta)
        : csv(pasta + QStringLiteral("/relatorio.csv")), xlsx(pasta + QStringLiteral("/relatorio.xlsx"))
    {
        // The hook holds this object's address, which is why copying is deleted. The previous hook
        // is kept for the destructor to put back, so nested instances must end in reverse order.
        m_anterior = SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            ++previas;
            r.Export(csv, TReportExportKind::CSV);
            r.Export(xlsx, TReportExportKind::XLSX);
        });
    }
    ~Exportar() { SetReportPreviewHook(m_anterior); }
    Exportar(const Exportar &) = delete;
    Exportar &operator=(const Exportar &) = delete;

    const QString csv, xlsx;
    int previas = 0;

private:
    TReportPreviewHook m_anterior;
};

} // namespace ExportacaoTeste
