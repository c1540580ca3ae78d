// Our own 8-bit encoders for the printers' code pages (Windows-1252 and code page 850): the
// bytes sent to a receipt or matrix printer never depend on the process locale.
#pragma once

#include <QByteArray>
#include <QString>

enum class TPaginaCodigo { pc850, pc1252 };

// The text in the code page. A character the page has no byte for becomes "?" (and so does a
// pair of surrogates, one "?" per character); control characters become "?" and a tab a blank,
// so that text never carries printer commands.
QByteArray CodificarPagina(const QString &texto, TPaginaCodigo pagina);
// One character's byte ("?" for none, as above; a surrogate half gives "?").
char CodificarCaractere(QChar c, TPaginaCodigo pagina);
// The same for a text that may carry line breaks: "\n" (and "\r\n") pass as the line feed
// itself, "\r" alone as a carriage return; everything else as CodificarPagina.
QByteArray CodificarPaginaLinhas(const QString &texto, TPaginaCodigo pagina);
// The text of bytes in the code page (every byte is some character: none is refused).
QString DecodificarPagina(const QByteArray &bytes, TPaginaCodigo pagina);
// Windows-1252 (the form the matrix receipts are written in).
inline QByteArray CodificarWin1252(const QString &texto)
{
    return CodificarPaginaLinhas(texto, TPaginaCodigo::pc1252);
}
