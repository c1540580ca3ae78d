// Our code-page encoders: accents in 850 and 1252, one "?" for what a page lacks, no control
// characters, line breaks kept only by the form for text with lines.
#include "core/CodePages.h"

#include <gtest/gtest.h>

namespace Teste_CodePages {

TEST(CodePages, EachPageGivesItsBytesAndQuestionMarksForTheRest)
{
    struct Case
    {
        QString texto;
        TPaginaCodigo pagina;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêô"), TPaginaCodigo::pc850,
         QByteArray("\xb5\x90\xd6\xe0\xe9\xa0\x82\xa1\xa2\xa3\x87\x80\xc6\xe4\x83\x88\x93")},
        {QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêô"), TPaginaCodigo::pc1252,
         QByteArray("\xc1\xc9\xcd\xd3\xda\xe1\xe9\xed\xf3\xfa\xe7\xc7\xe3\xf5\xe2\xea\xf4")},
        {QStringLiteral("Nº ª °"), TPaginaCodigo::pc1252, QByteArray("N\xba \xaa \xb0")},
        {QStringLiteral("“R$” – …"), TPaginaCodigo::pc1252, QByteArray("\x93R$\x94 \x96 \x85")},
        {QStringLiteral("R$ 10,00 € ½"), TPaginaCodigo::pc850, QByteArray("R$ 10,00 ? \xab")},
        {QStringLiteral("R$ 10,00 € ½"), TPaginaCodigo::pc1252, QByteArray("R$ 10,00 \x80 \xbd")},
        {QStringLiteral("日本 🐶 Ω"), TPaginaCodigo::pc1252, QByteArray("?? ? ?")},
        {QStringLiteral("a\x1b@b\tc\nd"), TPaginaCodigo::pc850, QByteArray("a?@b c?d")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CodificarPagina(c.texto, c.pagina), c.bytes) << c.texto.toStdString();
    }
}

TEST(CodePages, TextWithLinesKeepsItsBreaks)
{
    EXPECT_EQ(CodificarWin1252(QStringLiteral("RECIBO\r\nNº: 0000012\nJoão\x1b")),
              QByteArray("RECIBO\r\nN\xba: 0000012\nJo\xe3o?"));
    EXPECT_EQ(CodificarPaginaLinhas(QStringLiteral("Ç\n"), TPaginaCodigo::pc850), QByteArray("\x80\n"));
}

TEST(CodePages, EveryByteReadsBackAsTheCharacterItWasWrittenFrom)
{
    for (const TPaginaCodigo pagina : {TPaginaCodigo::pc850, TPaginaCodigo::pc1252}) {
        QByteArray todos;
        for (int b = 0x20; b <= 0xFF; ++b) {
            if (b != 0x7F && !(pagina == TPaginaCodigo::pc1252 && (b == 0x81 || b == 0x8D || b == 0x8F ||
                                                                    b == 0x90 || b == 0x9D))) {
                todos.append(char(b));
            }
        }
        EXPECT_EQ(CodificarPagina(DecodificarPagina(todos, pagina), pagina), todos);
    }
    EXPECT_EQ(DecodificarPagina(QByteArray("A\xc7\x80\x93"), TPaginaCodigo::pc1252), QStringLiteral("AÇ€“"));
}

} // namespace Teste_CodePages
