#include "core/CodePages.h"

#include <QHash>

#include <array>

namespace {

// Code page 850, characters 0x80 to 0xFF.
constexpr std::array<char16_t, 128> CodePages_Cp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Code page 1252, characters 0x80 to 0x9F (0 where the page has none); 0xA0 to 0xFF are Latin-1.
constexpr std::array<char16_t, 32> CodePages_Cp1252 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const QHash<char16_t, char> &CodePages_Tabela(TPaginaCodigo pagina)
{
    static const QHash<char16_t, char> t850 = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i) {
            t.insert(CodePages_Cp850[size_t(i)], char(0x80 + i));
        }
        return t;
    }();
    static const QHash<char16_t, char> t1252 = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i) {
            if (CodePages_Cp1252[size_t(i)] != 0) {
                t.insert(CodePages_Cp1252[size_t(i)], char(0x80 + i));
            }
        }
        for (int i = 0xA0; i <= 0xFF; ++i) {
            t.insert(char16_t(i), char(i));
        }
        return t;
    }();
    return pagina == TPaginaCodigo::pc1252 ? t1252 : t850;
}

char CodePages_Byte(QChar c, TPaginaCodigo pagina)
{
    const char16_t u = c.unicode();
    if (u == u'\t') {
        return ' ';
    }
    if (u < 0x20 || u == 0x7F) {
        return '?';
    }
    if (u < 0x80) {
        return char(u);
    }
    // No byte for it in the page: "?" stands for it.
    const QHash<char16_t, char> &t = CodePages_Tabela(pagina);
    const auto it = t.constFind(u);
    return it == t.constEnd() ? '?' : it.value();
}

QByteArray CodePages_Codificar(const QString &texto, TPaginaCodigo pagina, bool linhas)
{
    QByteArray b;
    b.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            ++i;
            b.append('?');
            continue;
        }
        if (linhas && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            b.append(char(c.unicode()));
            continue;
        }
        b.append(CodePages_Byte(c, pagina));
    }
    return b;
}

} // namespace

char CodificarCaractere(QChar c, TPaginaCodigo pagina)
{
    return CodePages_Byte(c, pagina);
}

QByteArray CodificarPagina(const QString &texto, TPaginaCodigo pagina)
{
    return CodePages_Codificar(texto, pagina, false);
}

QByteArray CodificarPaginaLinhas(const QString &texto, TPaginaCodigo pagina)
{
    return CodePages_Codificar(texto, pagina, true);
}

QString DecodificarPagina(const QByteArray &bytes, TPaginaCodigo pagina)
{
    QString s;
    s.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80) {
            s.append(QChar(u));
        } else if (pagina == TPaginaCodigo::pc850) {
            s.append(QChar(CodePages_Cp850[size_t(u - 0x80)]));
        } else if (u < 0xA0) {
            const char16_t c = CodePages_Cp1252[size_t(u - 0x80)];
            s.append(c == 0 ? QChar(u) : QChar(c)); // the five holes of the page read as their C1 code
        } else {
            s.append(QChar(u));
        }
    }
    return s;
}
