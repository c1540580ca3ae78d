// The printer maker's library driver on a stand-in library built by the tests: what each
// operation puts in the buffer, a job sent in groups through the text export, the return codes,
// the logo sizes, the library found again and released for every job, the refusal of a library
// another user could change, a missing library or export, and the network address written into
// the library's configuration file.
#include "DispositivosFalsos.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "devices/UDarumaDLL.h"
#include "devices/UMiniImpressora.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Teste_UDarumaDLL {

namespace {

const QString UDarumaDLLTeste_Xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<DARUMAFRAMEWORK>\n"
                                                   "  <START><LOCAL>C:\\Daruma</LOCAL></START>\n"
                                                   "  <DUAL>\n"
                                                   "    <PortaComunicacao>COM1</PortaComunicacao>\n"
                                                   "    <Velocidade>9600</Velocidade>\n"
                                                   "  </DUAL>\n"
                                                   "  <OUTRA><PortaComunicacao>COM9</PortaComunicacao></OUTRA>\n"
                                                   "</DARUMAFRAMEWORK>\n");

const QString UDarumaDLLTeste_Texto = QStringLiteral("iImprimirTexto_DUAL_DarumaFramework 0");

} // namespace

class UDarumaDLLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presenter = &ScriptedPresenter::Install();
        cenario = config.Arquivo(QStringLiteral("cenario.txt"));
        registro = config.Arquivo(QStringLiteral("registro.txt"));
        qputenv("KELMORA_DARUMA_CENARIO", cenario.toUtf8());
        qputenv("KELMORA_DARUMA_REGISTRO", registro.toUtf8());
        config.Mini()->SetBibliotecaDaruma(QStringLiteral(FAKE_DARUMA_PATH));
        config.Mini()->SetFabricante(0);
        config.Mini()->SetPorta(QStringLiteral("COM1"));
        Cenario({});
    }
    void TearDown() override
    {
        qunsetenv("KELMORA_DARUMA_CENARIO");
        qunsetenv("KELMORA_DARUMA_REGISTRO");
        EXPECT_FALSE(DarumaFrameworkCarregada());
    }

    void Cenario(const QStringList &linhas)
    {
        QFile f(cenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas.join(QLatin1Char('\n')).toUtf8() + "\n");
    }
    // The stand-in's calls, the text arguments decoded from their 8-bit form.
    QStringList Registro()
    {
        QFile f(registro);
        QStringList linhas;
        if (!f.open(QIODevice::ReadOnly)) {
            return linhas;
        }
        for (const QByteArray &l : f.readAll().split('\n')) {
            if (l.isEmpty()) {
                continue;
            }
            const qsizetype espaco = l.lastIndexOf(' ');
            if (l.startsWith("iImprimirTexto") || l.startsWith("iEnviarBMP")) {
                linhas << QString::fromLatin1(l.left(espaco)) + QStringLiteral(" [") +
                              QString::fromLatin1(QByteArray::fromHex(l.mid(espaco + 1))) + QLatin1Char(']');
            } else {
                linhas << QString::fromLatin1(l);
            }
        }
        QFile::remove(registro);
        return linhas;
    }
    void Xml(const QString &texto)
    {
        QFile f(config.Arquivo(QStringLiteral("DarumaFrameWork.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    QString LerXml()
    {
        QFile f(config.Arquivo(QStringLiteral("DarumaFrameWork.xml")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<ausente>");
    }
    QString ErroDaFabrica()
    {
        try {
            std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
            return d ? QStringLiteral("<driver>") : QStringLiteral("<nenhum>");
        } catch (const Exception &e) {
            return e.message();
        }
    }

    TConfigTeste config;
    ScriptedPresenter *presenter = nullptr;
    QString cenario;
    QString registro;
};

TEST_F(UDarumaDLLTest, EachOperationPutsTheLibrarysTagsInTheBuffer)
{
    TDarumaDLL d;
    TFonteMiniImpressora titulo;
    titulo.Negrito = true;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    TFonteMiniImpressora tudo;
    tudo.Negrito = tudo.Italico = tudo.Sublinhado = tudo.DuplaAltura = tudo.FonteElite = true;
    tudo.Alinhamento = TAlinhamento::ADireita;
    tudo.Densidade = TDensidade::Expandido;
    TFonteMiniImpressora condensado;
    condensado.Densidade = TDensidade::Condensado;
    TFonteMiniImpressora padrao;
    d.AddTexto(QStringLiteral("Ração <b>1</b> & 2"));
    d.AddTexto(QStringLiteral("a"), &padrao);
    d.AddTexto(QStringLiteral("a"), &titulo);
    d.AddTexto(QStringLiteral("a"), &tudo);
    d.AddTexto(QStringLiteral("a"), &condensado);
    d.AddCorte();
    d.AddImagem();
    EXPECT_EQ(
        d.Texto(),
        (QStringList{QStringLiteral("Ração (b)1(/b) & 2"), QStringLiteral("a"), QStringLiteral("<ce><b>a</b></ce>"),
                     QStringLiteral("<fe><da><e><ad><s><i><b>a</b></i></s></ad></e></da></fe>"),
                     QStringLiteral("<c>a</c>"), QStringLiteral("<gui></gui>"), QStringLiteral("<bmp></bmp>")}));
    d.LimparBuf();
    const struct
    {
        TCodigoBarras tipo;
        const char *tag;
    } barras[] = {
        {TCodigoBarras::ean13, "ean13"},     {TCodigoBarras::ean8, "ean8"},     {TCodigoBarras::upc_a, "upc-a"},
        {TCodigoBarras::code93, "code93"},   {TCodigoBarras::code39, "code39"}, {TCodigoBarras::codabar, "codabar"},
        {TCodigoBarras::msi, "msi"},         {TCodigoBarras::code11, "code11"}, {TCodigoBarras::pdf, "pdf"},
        {TCodigoBarras::code128, "code128"}, {TCodigoBarras::i2of5, "i2of5"},   {TCodigoBarras::s2of5, "s2of5"}};
    for (const auto &b : barras) {
        d.LimparBuf();
        d.AddCodigoBarras(QStringLiteral("12<3"), b.tipo);
        const QString tag = QString::fromLatin1(b.tag);
        EXPECT_EQ(d.Texto(), QStringList{QStringLiteral("<n><%1><txt><h80>12(3</h80></txt></%1></n>").arg(tag)});
    }
    d.LimparBuf();
    d.AddCodigoBarras(QStringLiteral("http://q"), TCodigoBarras::qrCode);
    EXPECT_TRUE(d.Texto().isEmpty());
}

TEST_F(UDarumaDLLTest, AJobOfOneEntryGoesAsTwoGroupsAndTheLibraryIsReleasedAfterIt)
{
    {
        TDarumaDLL d;
        EXPECT_TRUE(DarumaFrameworkCarregada());
        EXPECT_FALSE(d.Imprimir(true));
        d.AddTexto(QStringLiteral("Ração"));
        EXPECT_TRUE(d.Imprimir(true));
        EXPECT_TRUE(d.Texto().isEmpty());
        EXPECT_FALSE(d.Spooler());
        EXPECT_EQ(d.GetACBrPosPrinter(), nullptr);
    }
    EXPECT_FALSE(DarumaFrameworkCarregada());
    EXPECT_EQ(Registro(),
              (QStringList{QStringLiteral("carregada"), QStringLiteral("eBuscarPortaVelocidade_DUAL_DarumaFramework"),
                           UDarumaDLLTeste_Texto + QStringLiteral(" [Ra\u00e7\u00e3o]"),
                           UDarumaDLLTeste_Texto + QStringLiteral(" [ \n \n \n \n<gui></gui>]"),
                           QStringLiteral("liberada")}));
    // The next job loads the library again and finds the printer again.
    {
        TDarumaDLL d;
        for (int i = 0; i < 17; ++i) {
            d.AddTexto(QString::number(i));
        }
        EXPECT_TRUE(d.Imprimir(false));
        EXPECT_EQ(d.Texto().size(), 17);
    }
    const QStringList chamadas = Registro();
    ASSERT_EQ(chamadas.size(), 6);
    EXPECT_EQ(chamadas.at(1), QStringLiteral("eBuscarPortaVelocidade_DUAL_DarumaFramework"));
    EXPECT_EQ(chamadas.at(2), UDarumaDLLTeste_Texto + QStringLiteral(" [0]"));
    EXPECT_EQ(chamadas.at(3),
              UDarumaDLLTeste_Texto + QStringLiteral(" [1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15]"));
    EXPECT_EQ(chamadas.at(4), UDarumaDLLTeste_Texto + QStringLiteral(" [16\n \n \n \n \n<gui></gui>]"));
    EXPECT_EQ(chamadas.at(5), QStringLiteral("liberada"));
}

TEST_F(UDarumaDLLTest, TheFirstFailingGroupStopsTheJobWithTheCodesMessage)
{
    Cenario({QStringLiteral("iImprimirTexto_DUAL_DarumaFramework=1,-51")});
    TDarumaDLL d;
    d.AddTexto(QStringLiteral("a"));
    d.AddTexto(QStringLiteral("b"));
    try {
        d.Imprimir(true);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mini-impressora Daruma:\rImpressora sem papel."));
    }
    EXPECT_TRUE(d.Texto().isEmpty());
    EXPECT_EQ(Registro().filter(QStringLiteral("iImprimirTexto")).size(), 2);
}

TEST_F(UDarumaDLLTest, ReturnCodesBecomeTheirMessages)
{
    TDarumaDLL d;
    const struct
    {
        short codigo;
        const char *mensagem;
    } cases[] = {
        {0, "Erro de comunicação, não foi possível enviar o método."},
        {-1, "Erro de atualização de Chave."},
        {-2, "Linhas e Colunas inválidas."},
        {-3, "BMP não é monocromatico."},
        {-4, "A chave ou Valor no Arquivo do Registro(Registry) não foi encontada."},
        {-8, "Não foi possível localizar o arquivo."},
        {-9, "Não foi possível criar arquivo temporário"},
        {-10, "Impressora não possui modo gráfico, não permite este tipo de impressão"},
        {-11, "Impressora matricial, não permite este tipo de impressão"},
        {-27, "Erro Genérico."},
        {-50, "Impressora OFF-LINE."},
        {-51, "Impressora sem papel."},
        {-52, "Impressora inicializando."},
        {-99, "Método não executado, parâmetro inválido."},
        {1, nullptr},
        {2, nullptr},
        {-5, nullptr},
        {-100, nullptr},
    };
    for (const auto &c : cases) {
        try {
            d.TratarRetorno(c.codigo);
            EXPECT_EQ(c.mensagem, nullptr) << c.codigo;
        } catch (const Exception &e) {
            ASSERT_NE(c.mensagem, nullptr) << c.codigo;
            EXPECT_EQ(e.message(), QStringLiteral("Mini-impressora Daruma:\r") + QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_F(UDarumaDLLTest, APrinterTheLibraryCannotFindFailsTheCreationAndReleasesTheLibrary)
{
    Cenario({QStringLiteral("eBuscarPortaVelocidade_DUAL_DarumaFramework=-50")});
    EXPECT_EQ(
        ErroDaFabrica(),
        QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: Mini-impressora Daruma:\rImpressora OFF-LINE."));
    EXPECT_FALSE(DarumaFrameworkCarregada());
    EXPECT_EQ(Registro().last(), QStringLiteral("liberada"));
}

TEST_F(UDarumaDLLTest, OnlyALogoOf200By200Or576By200IsSent)
{
    struct Case
    {
        int largura;
        int altura;
        bool enviado;
    };
    const Case cases[] = {{576, 200, true}, {200, 200, true}, {150, 80, true}, {300, 300, false}, {576, 300, false}};
    TDarumaDLL d;
    Registro();
    for (const Case &c : cases) {
        const QString arquivo = config.Arquivo(QStringLiteral("logo%1x%2.bmp").arg(c.largura).arg(c.altura));
        QImage imagem(c.largura, c.altura, QImage::Format_Mono);
        imagem.fill(1);
        ASSERT_TRUE(imagem.save(arquivo, "BMP"));
        presenter->shown.clear();
        try {
            d.CarregarImagem(arquivo);
            EXPECT_TRUE(c.enviado) << c.largura << "x" << c.altura;
            EXPECT_EQ(Registro(), QStringList{QStringLiteral("iEnviarBMP_DUAL_DarumaFramework [%1]").arg(arquivo)});
            ASSERT_EQ(presenter->shown.size(), 1);
            EXPECT_EQ(presenter->shown.first().text, QStringLiteral("Logomarca adicionada com sucesso."));
            EXPECT_EQ(presenter->shown.first().caption, QStringLiteral("LOGOTIPO (.BIN, .BMP)"));
        } catch (const Exception &e) {
            EXPECT_FALSE(c.enviado) << c.largura << "x" << c.altura;
            EXPECT_EQ(e.message(), QStringLiteral("A imagem deve ter tamanho igual a 200x200 ou 576x200 pixels."));
            EXPECT_TRUE(Registro().isEmpty());
        }
    }
    Cenario({QStringLiteral("iEnviarBMP_DUAL_DarumaFramework=-3")});
    try {
        d.CarregarImagem(config.Arquivo(QStringLiteral("logo200x200.bmp")));
        ADD_FAILURE() << "sent";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mini-impressora Daruma:\rBMP não é monocromatico."));
    }
    // A picture that cannot be read is refused before anything is sent.
    Registro();
    EXPECT_THROW(d.CarregarImagem(config.Arquivo(QStringLiteral("nao-existe.bmp"))), Exception);
    EXPECT_EQ(Registro().join(QLatin1Char('|')).toStdString(), std::string());
}

TEST_F(UDarumaDLLTest, TheDrawerOpensThroughTheLibrary)
{
    TDarumaDLL d;
    Registro();
    d.AbrirGaveta();
    EXPECT_EQ(Registro(), QStringList{QStringLiteral("iAcionarGaveta_DUAL_DarumaFramework")});
}

TEST_F(UDarumaDLLTest, AMissingLibraryOrExportFailsTheCreation)
{
    const QString prefixo = QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: ");
    const QString semGaveta = QFileInfo(QStringLiteral(FAKE_DARUMA_SEM_GAVETA_PATH)).canonicalFilePath();
    struct Case
    {
        QString caminho;
        QString mensagem;
    };
    const Case cases[] = {
        {QStringLiteral("/nao/existe/libDarumaFramework.so"),
         QStringLiteral("Biblioteca da mini-impressora não encontrada: /nao/existe/libDarumaFramework.so")},
        {QStringLiteral("libDarumaFramework.so"),
         QStringLiteral("O caminho da biblioteca da mini-impressora deve ser absoluto: libDarumaFramework.so")},
        {QString(), QStringLiteral("Informe o caminho da biblioteca da mini-impressora.")},
        {semGaveta, QStringLiteral("A biblioteca da mini-impressora %1 não tem a função "
                                   "iAcionarGaveta_DUAL_DarumaFramework.")
                        .arg(semGaveta)},
        {config.Arquivo(QStringLiteral("cenario.txt")), QString()},
    };
    for (const Case &c : cases) {
        config.Mini()->SetBibliotecaDaruma(c.caminho);
        const QString erro = ErroDaFabrica();
        EXPECT_TRUE(erro.startsWith(prefixo + c.mensagem)) << erro.toStdString();
        EXPECT_FALSE(DarumaFrameworkCarregada());
    }
}

TEST_F(UDarumaDLLTest, ALibraryAnotherUserCouldChangeIsRefused)
{
    // Folders of this test's own under the build folder (the system's temporary folder is open
    // to every user, so nothing below it would load).
    QTemporaryDir pasta(QCoreApplication::applicationDirPath() + QStringLiteral("/darumaXXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString copia = pasta.filePath(QStringLiteral("libDarumaFramework.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_DARUMA_PATH), copia));
    ASSERT_EQ(::chmod(QFile::encodeName(copia).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
    config.Mini()->SetBibliotecaDaruma(copia);
    EXPECT_EQ(ErroDaFabrica(), QStringLiteral("<driver>"));

    const QString prefixo = QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: Biblioteca da mini-impressora "
                                           "recusada: ");
    ASSERT_EQ(::chmod(QFile::encodeName(copia).constData(), 0775), 0);
    EXPECT_EQ(ErroDaFabrica(),
              prefixo + QStringLiteral("o arquivo %1 pode ser alterado por outro usuário.").arg(copia));
    ASSERT_EQ(::chmod(QFile::encodeName(copia).constData(), 0757), 0);
    EXPECT_EQ(ErroDaFabrica(),
              prefixo + QStringLiteral("o arquivo %1 pode ser alterado por outro usuário.").arg(copia));
    ASSERT_EQ(::chmod(QFile::encodeName(copia).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
    EXPECT_EQ(ErroDaFabrica(),
              prefixo + QStringLiteral("a pasta %1 pode ser alterada por outro usuário.").arg(pasta.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
    // A link is followed to the file it names, and that file is checked.
    const QString link = pasta.filePath(QStringLiteral("link.so"));
    ASSERT_TRUE(QFile::link(copia, link));
    config.Mini()->SetBibliotecaDaruma(link);
    EXPECT_EQ(ErroDaFabrica(), QStringLiteral("<driver>"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(copia).constData(), 65534, 65534), 0);
        EXPECT_EQ(ErroDaFabrica(),
                  prefixo + QStringLiteral("o arquivo %1 pode ser alterado por outro usuário.").arg(copia));
    }
    EXPECT_FALSE(DarumaFrameworkCarregada());
}

TEST_F(UDarumaDLLTest, ANetworkPortIsWrittenIntoTheLibrarysFileBeforeTheDriverOpens)
{
    struct Case
    {
        QString porta;
        QString xml; // the file afterwards
        QString erro;
    };
    QString comIp = UDarumaDLLTeste_Xml;
    comIp.replace(QStringLiteral("<PortaComunicacao>COM1</PortaComunicacao>"),
                  QStringLiteral("<PortaComunicacao>192.168.0.20:9100</PortaComunicacao>"));
    QString comNome = UDarumaDLLTeste_Xml;
    comNome.replace(QStringLiteral("<PortaComunicacao>COM1</PortaComunicacao>"),
                    QStringLiteral("<PortaComunicacao>impressora-caixa</PortaComunicacao>"));
    const QString prefixo = QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: TDarumaDLL.SetIp: ");
    const Case cases[] = {
        {QStringLiteral("com3"), UDarumaDLLTeste_Xml, QString()},
        {QStringLiteral("USB"), UDarumaDLLTeste_Xml, QString()},
        {QStringLiteral("lpt2"), UDarumaDLLTeste_Xml, QString()},
        {QStringLiteral("/dev/ttyUSB0"), UDarumaDLLTeste_Xml, QString()},
        {QStringLiteral("192.168.0.20:9100"), comIp, QString()},
        {QStringLiteral("impressora-caixa"), comNome, QString()},
        {QStringLiteral("a<b>&c"), UDarumaDLLTeste_Xml, prefixo + QStringLiteral("Endereço de rede inválido: a<b>&c")},
        {QStringLiteral("tcp:10.0.0.1"), UDarumaDLLTeste_Xml,
         prefixo + QStringLiteral("Endereço de rede inválido: tcp:10.0.0.1")},
    };
    for (const Case &c : cases) {
        Xml(UDarumaDLLTeste_Xml);
        config.Mini()->SetPorta(c.porta);
        EXPECT_EQ(ErroDaFabrica(), c.erro.isEmpty() ? QStringLiteral("<driver>") : c.erro) << c.porta.toStdString();
        EXPECT_EQ(LerXml(), c.xml) << c.porta.toStdString();
    }
    QFile::remove(config.Arquivo(QStringLiteral("DarumaFrameWork.xml")));
    config.Mini()->SetPorta(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(
        ErroDaFabrica(),
        prefixo +
            QStringLiteral("Arquivo não encontrado: %1").arg(config.Arquivo(QStringLiteral("DarumaFrameWork.xml"))));
    Xml(QStringLiteral("<DARUMAFRAMEWORK><DUAL/></DARUMAFRAMEWORK>"));
    EXPECT_EQ(ErroDaFabrica(), prefixo + QStringLiteral("O arquivo %1 não tem DUAL/PortaComunicacao.")
                                             .arg(config.Arquivo(QStringLiteral("DarumaFrameWork.xml"))));
    EXPECT_EQ(LerXml(), QStringLiteral("<DARUMAFRAMEWORK><DUAL/></DARUMAFRAMEWORK>"));
}

} // namespace Teste_UDarumaDLL
