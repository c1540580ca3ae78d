// The ports of the counter devices: which port each setting names, which paths may be opened at
// all, the serial parameters and network addresses, and bytes written and read through a
// pseudo-terminal (serial and device file) and a TCP listener.
#include "DispositivosFalsos.h"
#include "core/Exception.h"
#include "devices/UPortaDispositivo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UPortaDispositivo {

namespace {

QString UPortaDispositivoTeste_Tipo(const TPortaDispositivo &porta)
{
    if (dynamic_cast<const TPortaSerial *>(&porta)) {
        return QStringLiteral("serial");
    }
    if (dynamic_cast<const TPortaArquivo *>(&porta)) {
        return QStringLiteral("arquivo");
    }
    if (dynamic_cast<const TPortaRede *>(&porta)) {
        return QStringLiteral("rede");
    }
    return QStringLiteral("?");
}

} // namespace

TEST(UPortaDispositivo, EachSettingNamesItsPort)
{
    struct Case
    {
        const char *porta;
        const char *tipo;
        const char *descricao;
    };
    const Case cases[] = {
        {"COM1", "serial", "/dev/ttyS0"},
        {"com10", "serial", "/dev/ttyS9"},
        {"USB", "arquivo", "/dev/usb/lp0"},
        {"LPT1", "arquivo", "/dev/lp0"},
        {"lpt3", "arquivo", "/dev/lp2"},
        {"192.168.0.50", "rede", "192.168.0.50:9100"},
        {"192.168.0.50:9101", "rede", "192.168.0.50:9101"},
        {"tcp:impressora.loja:9100", "rede", "impressora.loja:9100"},
        {"[::1]:9100", "rede", "[::1]:9100"},
        {" impressora-caixa ", "rede", "impressora-caixa:9100"},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<TPortaDispositivo> porta =
            CriarPortaDispositivo(QString::fromUtf8(c.porta), QStringLiteral("BAUD=9600"));
        ASSERT_TRUE(porta) << c.porta;
        EXPECT_EQ(UPortaDispositivoTeste_Tipo(*porta), QLatin1String(c.tipo)) << c.porta;
        EXPECT_EQ(porta->Descricao(), QString::fromUtf8(c.descricao)) << c.porta;
        EXPECT_FALSE(porta->Aberta());
    }
}

TEST(UPortaDispositivo, NothingButASerialOrPrinterDeviceIsEverOpened)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("recibo.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case
    {
        QString porta;
        QString mensagem;
    };
    const Case cases[] = {
        {arquivo,
         QStringLiteral("A porta %1 não é uma porta serial nem uma impressora deste computador.").arg(arquivo)},
        {QStringLiteral("/dev/null"),
         QStringLiteral("A porta /dev/null não é uma porta serial nem uma impressora deste computador.")},
        {QStringLiteral("/dev/tty1"),
         QStringLiteral("A porta /dev/tty1 não é uma porta serial nem uma impressora deste computador.")},
        {pasta.path(),
         QStringLiteral("A porta %1 não é uma porta serial nem uma impressora deste computador.").arg(pasta.path())},
        {QStringLiteral("dev/ttyS0"),
         QStringLiteral("A porta dev/ttyS0 não é uma porta serial nem uma impressora deste computador.")},
        {QStringLiteral("COM0"), QStringLiteral("Porta inválida: COM0")},
        {QStringLiteral("impressora caixa"), QStringLiteral("Porta inválida: impressora caixa")},
        {QStringLiteral("10.0.0.1:99999"), QStringLiteral("Porta inválida: 10.0.0.1:99999")},
        {QStringLiteral("999.1.1.1"), QStringLiteral("Porta inválida: 999.1.1.1")},
        {QString(), QStringLiteral("Porta inválida: ")},
    };
    for (const Case &c : cases) {
        try {
            CriarPortaDispositivo(c.porta, QString());
            ADD_FAILURE() << c.porta.toStdString() << " was accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
    }
    EXPECT_EQ(TipoDispositivo(arquivo), TTipoDispositivo::Nenhum);
    EXPECT_EQ(TipoDispositivo(QStringLiteral("/dev/null")), TTipoDispositivo::Nenhum);
}

TEST(UPortaDispositivo, APseudoTerminalIsASerialPort)
{
    TImpressoraPty pty({}, {});
    ASSERT_TRUE(pty.Valida());
    EXPECT_EQ(TipoDispositivo(pty.Caminho()), TTipoDispositivo::Serial);
    const std::unique_ptr<TPortaDispositivo> porta =
        CriarPortaDispositivo(pty.Caminho(), QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
    auto *serial = dynamic_cast<TPortaSerial *>(porta.get());
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->Parametros().Baud, 38400);
    EXPECT_EQ(serial->Parametros().Handshake, TParametrosSerial::THandshake::DtrDsr);
}

TEST(UPortaDispositivo, SerialParametersAreReadAsTheSettingsWriteThem)
{
    const TParametrosSerial padrao = LerParametrosSerial(QString());
    EXPECT_EQ(padrao.Baud, 9600);
    EXPECT_EQ(padrao.DataBits, 8);
    EXPECT_EQ(padrao.Paridade, 'N');
    EXPECT_EQ(padrao.StopBits, 1);
    EXPECT_EQ(padrao.Handshake, TParametrosSerial::THandshake::Nenhum);

    const TParametrosSerial p =
        LerParametrosSerial(QStringLiteral("baud=115200 DATA=7 PARITY=E STOP=2 HANDSHAKE=RTS/CTS"));
    EXPECT_EQ(p.Baud, 115200);
    EXPECT_EQ(p.DataBits, 7);
    EXPECT_EQ(p.Paridade, 'E');
    EXPECT_EQ(p.StopBits, 2);
    EXPECT_EQ(p.Handshake, TParametrosSerial::THandshake::RtsCts);

    for (const char *errado : {"BAUD=rapido", "BAUD=0", "DATA=9", "PARITY=X", "HANDSHAKE=SIM", "STOP=3"}) {
        EXPECT_THROW(LerParametrosSerial(QString::fromUtf8(errado)), Exception) << errado;
    }
}

TEST(UPortaDispositivo, NetworkAddressesAreANameOrAnAddressWithAnOptionalPort)
{
    struct Case
    {
        const char *texto;
        bool valido;
        const char *host;
        quint16 porta;
    };
    const Case cases[] = {
        {"10.1.2.3", true, "10.1.2.3", 9100},
        {"10.1.2.3:80", true, "10.1.2.3", 80},
        {"TCP:caixa01", true, "caixa01", 9100},
        {"[fe80::1]:9100", true, "fe80::1", 9100},
        {"caixa_01", false, "", 0},
        {"10.1.2", false, "", 0},
        {"10.1.2.3:", false, "", 0},
        {"10.1.2.3:0", false, "", 0},
        {"-caixa", false, "", 0},
        {"a/b", false, "", 0},
        {"<x>", false, "", 0},
        {"caixa:9100:1", false, "", 0},
    };
    for (const Case &c : cases) {
        QString host;
        quint16 porta = 0;
        EXPECT_EQ(EnderecoDeRede(QString::fromUtf8(c.texto), &host, &porta), c.valido) << c.texto;
        if (c.valido) {
            EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.texto;
            EXPECT_EQ(porta, c.porta) << c.texto;
        }
    }
}

TEST(UPortaDispositivo, BytesGoBothWaysThroughEachKindOfPort)
{
    const QByteArray pedido("\x10\x04\x01", 3);
    const QByteArray resposta("\x12", 1);
    const QByteArray dados("recibo\n\x1b@", 9);
    {
        TImpressoraPty pty(pedido, resposta);
        TPortaSerial serial(pty.Caminho(), TParametrosSerial());
        serial.Abrir();
        EXPECT_TRUE(serial.Aberta());
        serial.Escrever(pedido);
        EXPECT_EQ(serial.Ler(8, 5000), resposta);
        serial.Escrever(dados);
        serial.Fechar();
        EXPECT_EQ(pty.Encerrar(), pedido + dados);
    }
    {
        TImpressoraPty pty(pedido, resposta);
        TPortaArquivo arquivo(pty.Caminho());
        arquivo.Abrir();
        arquivo.Escrever(pedido);
        EXPECT_EQ(arquivo.Ler(8, 5000), resposta);
        arquivo.Escrever(dados);
        arquivo.Fechar();
        EXPECT_FALSE(arquivo.Aberta());
        EXPECT_EQ(pty.Encerrar(), pedido + dados);
    }
    {
        TImpressoraRede rede(pedido, resposta);
        TPortaRede porta(QStringLiteral("127.0.0.1"), rede.Porta());
        porta.Abrir();
        porta.Escrever(pedido);
        EXPECT_EQ(porta.Ler(8, 5000), resposta);
        porta.Escrever(dados);
        porta.Fechar();
        EXPECT_EQ(rede.Encerrar(1), pedido + dados);
    }
}

TEST(UPortaDispositivo, APortThatCannotBeOpenedSaysWhich)
{
    TPortaArquivo arquivo(QStringLiteral("/dev/usb/lp9"));
    try {
        arquivo.Abrir();
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível abrir a porta /dev/usb/lp9: ")))
            << e.message().toStdString();
    }
    TPortaRede rede(QStringLiteral("127.0.0.1"), 1);
    EXPECT_THROW(rede.Abrir(), Exception);
    TPortaSerial serial(QStringLiteral("/dev/ttyS99"), TParametrosSerial());
    EXPECT_THROW(serial.Abrir(), Exception);
    EXPECT_THROW(serial.Escrever("x"), Exception);
}

} // namespace Teste_UPortaDispositivo
