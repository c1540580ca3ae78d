// The map page: database texts escaped, lines that are not coordinates left out.
#include "ArquivosTeste.h"
#include "core/MapPage.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace Teste_MapPage {

using namespace ArquivosTeste;

TEST_F(FileUtilsTest, MapPageEscapesDatabaseTextAndIgnoresLinesThatAreNotCoordinates)
{
    const QStringList lines = {
        QStringLiteral("-23.55,-46.63|Loja \"Centro\"</script><script>alert(1)</script>\\nLinha 2"),
        QStringLiteral("alert(document.cookie)//,1|injetado"),
        QStringLiteral("-22.9,-43.2|Filial \\ Rio"),
    };
    const QString html = MapPageHtml(lines, QStringLiteral("<b>Vendedor & Cia</b>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Mapa: &lt;b&gt;Vendedor &amp; Cia&lt;/b&gt;</title>")));
    EXPECT_EQ(html.count(QStringLiteral("    PutMarker(")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("PutMarker(-23.55,-46.63,\"Loja \\\"Centro\\\"\\u003c/script\\u003e")));
    EXPECT_TRUE(html.contains(QStringLiteral("\\nLinha 2\");")));
    EXPECT_TRUE(html.contains(QStringLiteral("PutMarker(-22.9,-43.2,\"Filial \\\\ Rio\");")));
    EXPECT_FALSE(html.contains(QStringLiteral("alert(document")));
    EXPECT_EQ(html.count(QStringLiteral("</script>")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("LatLng(-22.9,-43.2)")));

    SetInstallationSetting(QStringLiteral("CentroMapa"), QStringLiteral("-20.5,-54.6"));
    const QString empty = MapPageHtml({}, QStringLiteral("Vazio"));
    EXPECT_EQ(empty.count(QStringLiteral("    PutMarker(")), 0);
    EXPECT_TRUE(empty.contains(QStringLiteral("LatLng(-20.5,-54.6)")));
    EXPECT_TRUE(empty.contains(QStringLiteral("id=\"map_canvas\"")));
    EXPECT_EQ(WriteMapPage({}, QStringLiteral("Vazio")), ProgramFolder() + QStringLiteral("mapa.html"));
    EXPECT_EQ(readFile(ProgramFolder() + QStringLiteral("mapa.html")), empty.toUtf8());
}

} // namespace Teste_MapPage
