// The printed manifest read back from its PDF with pdftotext: key, route, totals, vehicles,
// drivers and protocol; the cancelled mark.
#include "../ManifestoTeste.h"
#include "fiscal/UDAMDFE.h"
#include "fiscal/UDANFE.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace Teste_UDAMDFE {

namespace {

QString TextoPDF(const QByteArray &pdf)
{
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("damdfe.pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return {};
    }
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(UDAMDFE, TheFormCarriesKeyRouteTotalsAndProtocol)
{
    TManifestoMDFe m = ManifestoTeste::Manifesto(31);
    m.InfMDFe().Filho(QStringLiteral("ide"))->Remover(QStringLiteral("infPercurso"));
    m.InfMDFe()
        .Filho(QStringLiteral("ide"))
        ->Grupo(QStringLiteral("infPercurso"))
        .Campo(QStringLiteral("UFPer"), QStringLiteral("MG"));
    m.Protocolo = ManifestoTeste::Protocolo(m.Chave());
    const QByteArray pdf = GerarPDFDAMDFE(m);
    ASSERT_FALSE(pdf.isEmpty());
    const QString texto = TextoPDF(pdf);
    for (const QString &esperado :
         {QStringLiteral("DAMDFE"), ChaveFormatadaDANFE(m.Chave()), QStringLiteral("SP > MG > RJ"),
          QStringLiteral("100,00"), QStringLiteral("10,000"), QStringLiteral("935260000000001"),
          QStringLiteral("ABC1D23"), QStringLiteral("CARLOS MOTORISTA"), QStringLiteral("PET SHOP AMIGO FIEL LTDA"),
          QStringLiteral("11.222.333/0001-81")}) {
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    }
    EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADO")));
    EXPECT_TRUE(TextoPDF(GerarPDFDAMDFE(m, true)).contains(QStringLiteral("CANCELADO")));
}

TEST(UDAMDFE, WithoutProtocolTheFormSaysSo)
{
    const QString texto = TextoPDF(GerarPDFDAMDFE(ManifestoTeste::Manifesto()));
    EXPECT_TRUE(texto.contains(QStringLiteral("sem autorização de uso"))) << texto.toStdString();
}

} // namespace

} // namespace Teste_UDAMDFE
