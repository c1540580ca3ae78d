// The XML layer's writer and reader: what a value becomes in the file (escaping in text and in
// attributes, line breaks and edge spaces, accents removed on request, other text kept as
// UTF-8), empty groups left out at any depth, and the texts and names the reader gives back.
#include "fiscal/UXMLNFe.h"

#include <gtest/gtest.h>

namespace Teste_UXMLNFe {

namespace {

QByteArray Gravado(const TNoXML &no, bool removerAcentos)
{
    TOpcoesGravacaoXML o;
    o.RemoverAcentos = removerAcentos;
    o.Declaracao = false;
    return GravarXML(no, o);
}

TEST(UXMLNFe, ValuesAreWrittenEscapedTrimmedAndWithoutAccentsOnRequest)
{
    struct Case
    {
        const char *texto;
        const char *atributo; // null: none
        bool removerAcentos;
        const char *esperado;
    };
    const Case cases[] = {
        {"x < y & \"z\" 'w' >", nullptr, false, "<a>x &lt; y &amp; \"z\" 'w' &gt;</a>"},
        {"v", "\"q\" 'p' & <b>", false, "<a k=\"&quot;q&quot; &#39;p&#39; &amp; &lt;b&gt;\">v</a>"},
        {" linha1\r\nlinha2\tfim\n", nullptr, false, "<a>linha1 linha2 fim</a>"},
        {"Ração & Cia", nullptr, false, "<a>Ração &amp; Cia</a>"},
        // Only letters lose their accents, after the edges were trimmed: '&' and 'º' stay as typed.
        {"  Ração & Cia ", nullptr, true, "<a>Racao &amp; Cia</a>"},
        {"AÇÚCAR ÀS 10º", "Ã", true, "<a k=\"A\">ACUCAR AS 10º</a>"},
        {"preço 10 €", nullptr, true, "<a>preco 10 €</a>"},
        {"€ <b>", nullptr, false, "<a>€ &lt;b&gt;</a>"},
        {"", "1", false, "<a k=\"1\"></a>"},
        {"   ", nullptr, false, ""},
        // Plain values go out as they are; one space or control at an edge still sends them
        // through the trimming.
        {"a  b ", " c", false, "<a k=\"c\">a  b</a>"},
        {"\x0bv\x0c", "w\x0b", false, "<a k=\"w\">v</a>"},
    };
    for (const Case &c : cases) {
        TNoXML a(QStringLiteral("a"), QString::fromUtf8(c.texto));
        if (c.atributo) {
            a.Atributo(QStringLiteral("k"), QString::fromUtf8(c.atributo));
        }
        EXPECT_EQ(QByteArray(c.esperado), Gravado(a, c.removerAcentos)) << c.texto;
    }
}

TEST(UXMLNFe, EmptyGroupsAreLeftOutAtAnyDepth)
{
    TNoXML r(QStringLiteral("r"));
    r.Atributo(QStringLiteral("versao"), QStringLiteral("4.00"));
    TNoXML &g = r.Grupo(QStringLiteral("g"));
    g.Atributo(QStringLiteral("Id"), QStringLiteral("x"));
    g.Campo(QStringLiteral("vazio"), QStringLiteral("  "));
    g.Grupo(QStringLiteral("h")).Grupo(QStringLiteral("i")).Campo(QStringLiteral("j"), QString());
    r.Campo(QStringLiteral("y"), 1);
    TNoXML &k = r.Grupo(QStringLiteral("k"));
    k.Grupo(QStringLiteral("vazio"));
    k.Grupo(QStringLiteral("l")).Campo(QStringLiteral("m"), QStringLiteral("2"));
    EXPECT_EQ(QByteArray("<r versao=\"4.00\"><y>1</y><k><l><m>2</m></l></k></r>"), Gravado(r, false));

    TNoXML soVazios(QStringLiteral("r"));
    soVazios.Grupo(QStringLiteral("g")).Campo(QStringLiteral("x"), QString());
    EXPECT_EQ(QByteArray(), Gravado(soVazios, false));
    EXPECT_EQ(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), GravarXML(soVazios));
}

TEST(UXMLNFe, TheReaderGivesBackNamesTextsAndAttributes)
{
    const std::optional<TNoXML> r = LerXML(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                      "<r xmlns=\"urn:n\" versao=\"1\"><a>x &amp; y &#233;</a><b/>"
                                                      "<c>t<!--nota-->u</c><d Id=\"k\"><a>2</a><a>3</a></d></r>"));
    ASSERT_TRUE(r);
    EXPECT_EQ(QStringLiteral("r"), r->Nome);
    EXPECT_EQ(QStringLiteral("urn:n"), r->ValorAtributo(QStringLiteral("xmlns")));
    EXPECT_EQ(QStringLiteral("1"), r->ValorAtributo(QStringLiteral("versao")));
    EXPECT_EQ(QStringLiteral("x & y é"), r->Valor(QStringLiteral("a")));
    ASSERT_TRUE(r->Filho(QStringLiteral("b")));
    EXPECT_TRUE(r->Valor(QStringLiteral("b")).isEmpty());
    EXPECT_EQ(QStringLiteral("tu"), r->Valor(QStringLiteral("c")));
    const TNoXML *d = r->Filho(QStringLiteral("d"));
    ASSERT_TRUE(d);
    EXPECT_EQ(QStringLiteral("k"), d->ValorAtributo(QStringLiteral("Id")));
    const QList<const TNoXML *> as = d->Filhos(QStringLiteral("a"));
    ASSERT_EQ(2, as.size());
    EXPECT_EQ(QStringLiteral("2"), as[0]->Texto);
    EXPECT_EQ(QStringLiteral("3"), as[1]->Texto);
    // Written again, the document is what was read, less the comment.
    TOpcoesGravacaoXML o;
    o.Declaracao = false;
    EXPECT_EQ(
        QByteArray("<r xmlns=\"urn:n\" versao=\"1\"><a>x &amp; y é</a><c>tu</c><d Id=\"k\"><a>2</a><a>3</a></d></r>"),
        GravarXML(*r, o));
}

} // namespace

} // namespace Teste_UXMLNFe
