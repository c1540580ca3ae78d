// The scale reader against a fake scale on a pseudo-terminal: the Filizola and Toledo frames with
// their markers, frames that are not whole, silence and a late frame; the reading states with
// their messages; the feed into attached objects (a destroyed one is never written); monitoring;
// the one reader per process, its configuration from the settings file, and ports that cannot be
// opened.
#include "BalancaFalsa.h"
#include "core/Exception.h"
#include "core/UConfig.h"
#include "sales/UBalanca.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace Teste_UBalanca {

namespace {

QByteArray UBalancaTest_Quadro(const char *campo)
{
    return BalancaFalsa::Quadro(QByteArray(campo));
}

// An attached edit that records the thread each write came on.
class VisorTeste : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    QString text() const { return m_text; }
    void setText(const QString &t)
    {
        m_text = t;
        threads << QThread::currentThread();
    }
    QList<QThread *> threads;

private:
    QString m_text;
};

class UBalancaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        TBalancaACBr::DeleteInstance();
    }
    void TearDown() override
    {
        TBalancaACBr::DeleteInstance();
        TConfigIni::DeleteInstance();
    }
    // The settings file's scale section as the settings screen writes it.
    void Configurar(TACBrBALModelo modelo, const QString &porta)
    {
        TBalanca *b = TConfigIni::GetInstance()->Balanca();
        b->SetModelo(modelo);
        b->SetPorta(porta);
        b->SetBaud(9600);
    }
    TBalancaACBr *Conectada(TACBrBALModelo modelo, BalancaFalsa &fake)
    {
        Configurar(modelo, fake.Porta());
        TBalancaACBr *b = TBalancaACBr::GetInstance(true);
        b->Conectar();
        return b;
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(UBalancaTest, OneReaderPerProcess)
{
    try {
        TBalancaACBr b;
        ADD_FAILURE() << "the public constructor made a reader";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Para obter um TBalancaACBr invoque o método GetIntance"));
    }
    TBalancaACBr *a = TBalancaACBr::GetInstance(true);
    EXPECT_EQ(TBalancaACBr::GetInstance(false), a);
    EXPECT_EQ(TBalancaACBr::GetInstance(true), a);
}

TEST_F(UBalancaTest, ModelZeroIsNotConfiguredAndOpensNothing)
{
    Configurar(balNenhum, QStringLiteral("/caminho/que/nao/existe"));
    TBalancaACBr *b = TBalancaACBr::GetInstance(true);
    for (const Currency peso : {Currency::fromRaw(12500), Currency(0), Currency(-1), Currency(-9)}) {
        b->RegistrarLeitura(peso);
        EXPECT_EQ(b->GetSituacao(), tsNaoConfigurado);
        EXPECT_EQ(b->GetMensagem(), QStringLiteral("Balança não configurada."));
    }
    b->RegistrarLeitura(Currency(3));
    EXPECT_NO_THROW(b->Conectar());
    EXPECT_FALSE(b->Dispositivo().Ativo());
    EXPECT_EQ(b->GetPeso(), Currency());
}

TEST_F(UBalancaTest, ReadingsGiveTheirStateMessageAndFeed)
{
    Configurar(TACBrBALModelo(mbToledo), QStringLiteral("COM1"));
    TBalancaACBr *b = TBalancaACBr::GetInstance(true);
    QObject edit;
    QObject label;
    b->SetEdit(&edit);
    b->SetLabel(&label);
    EXPECT_FALSE(edit.property("text").isValid()) << "attaching writes nothing";
    struct Case
    {
        Currency peso;
        TTipoSituacao situacao;
        const char *mensagem;
        const char *texto; // what the edit shows
    };
    const Case cases[] = {
        {Currency::fromRaw(5), tsOk, "Leitura Ok.", "0,0005"},
        {Currency::fromRaw(12500), tsOk, "Leitura Ok.", "1,25"},
        {Currency(0), tsSemProduto, "Coloque o produto sobre a Balança.", "0"},
        {Currency::fromRaw(-5000), tsSemProduto, "Coloque o produto sobre a Balança.", "0"},
        {Currency::fromRaw(-17000), tsPesoInstavel, "Peso Instável.", "0"},
        {Currency(-2), tsPesoNegativo, "Peso Negativo.", "0"},
        {Currency(-10), tsSobrePeso, "Sobrepeso.", "0"},
        {Currency(-9), tsSemComunicacao, "Sem comunicação com a Balança.", "0"},
        {Currency(-3), tsSemComunicacao, "Sem comunicação com a Balança.", "0"},
        {Currency::fromRaw(-105000), tsSobrePeso, "Sobrepeso.", "0"},
        {Currency(-11), tsSemComunicacao, "Sem comunicação com a Balança.", "0"},
    };
    for (const Case &c : cases) {
        b->RegistrarLeitura(c.peso);
        EXPECT_EQ(b->GetPeso(), c.peso);
        EXPECT_EQ(b->GetSituacao(), c.situacao) << toString(c.peso).toStdString();
        EXPECT_EQ(b->GetMensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(edit.property("text").toString(), QString::fromLatin1(c.texto));
        EXPECT_EQ(label.property("visible").toBool(), c.situacao != tsOk);
        EXPECT_EQ(label.property("text").toString(), QString::fromUtf8(c.mensagem));
    }
    // Detached, and destroyed without being detached: neither is written again.
    b->SetEdit(nullptr);
    b->RegistrarLeitura(Currency(4));
    EXPECT_EQ(edit.property("text").toString(), QStringLiteral("0"));
    {
        QObject curto;
        b->SetEdit(&curto);
    }
    b->RegistrarLeitura(Currency(5));
    EXPECT_EQ(label.property("text").toString(), QStringLiteral("Leitura Ok."));
    EXPECT_FALSE(label.property("visible").toBool());
}

TEST_F(UBalancaTest, AReadingFromAnotherThreadIsShownOnTheReadersThread)
{
    Configurar(TACBrBALModelo(mbFilizola), QStringLiteral("COM1"));
    TBalancaACBr *b = TBalancaACBr::GetInstance(true);
    VisorTeste visor;
    b->SetEdit(&visor);
    std::thread outra([b] { b->RegistrarLeitura(Currency(3)); });
    outra.join();
    EXPECT_TRUE(visor.threads.isEmpty()) << "nothing written from the other thread";
    EXPECT_TRUE(QTest::qWaitFor([&] { return visor.text() == QLatin1String("3"); }));
    EXPECT_EQ(visor.threads, QList<QThread *>{QThread::currentThread()});
    EXPECT_EQ(b->GetPeso(), Currency(3));
}

TEST_F(UBalancaTest, FramesThroughTheSerialLine)
{
    struct Case
    {
        const char *nome;
        QByteArray resposta; // the answer to the request; empty: silence
        Currency peso;
        TTipoSituacao situacao;
    };
    const QByteArray stx(1, 0x02);
    const Case cases[] = {
        {"grams", UBalancaTest_Quadro("01250"), Currency::fromRaw(12500), tsOk},
        {"six digits of grams", UBalancaTest_Quadro("015000"), Currency(15), tsOk},
        {"kilograms with a point", UBalancaTest_Quadro("1.250"), Currency::fromRaw(12500), tsOk},
        {"half a gram, with a comma", UBalancaTest_Quadro("0,0005"), Currency::fromRaw(5), tsOk},
        {"nothing on the scale", UBalancaTest_Quadro("00000"), Currency(0), tsSemProduto},
        {"unstable", UBalancaTest_Quadro("IIIII"), Currency(-1), tsPesoInstavel},
        {"negative", UBalancaTest_Quadro("NNNNN"), Currency(-2), tsPesoNegativo},
        {"overweight", UBalancaTest_Quadro("SSSSSS"), Currency(-10), tsSobrePeso},
        {"garbled digits", UBalancaTest_Quadro("01A50"), Currency(-9), tsSemComunicacao},
        {"mixed markers", UBalancaTest_Quadro("IIINN"), Currency(-9), tsSemComunicacao},
        {"a sign is no weight", UBalancaTest_Quadro("-1.70"), Currency(-9), tsSemComunicacao},
        {"four characters", UBalancaTest_Quadro("0125"), Currency(-9), tsSemComunicacao},
        {"seven characters", UBalancaTest_Quadro("0012500"), Currency(-9), tsSemComunicacao},
        {"no ETX where one must be", stx + "01250000", Currency(-9), tsSemComunicacao},
        {"truncated, then silence", stx + "012", Currency(-9), tsSemComunicacao},
        {"cut short by a whole frame", stx + "01" + UBalancaTest_Quadro("02000"), Currency(2), tsOk},
        {"noise before the frame", QByteArray("\x15xx") + UBalancaTest_Quadro("00500"), Currency::fromRaw(5000), tsOk},
        {"silence", {}, Currency(-9), tsSemComunicacao},
    };
    for (const TACBrBALModelo modelo : {TACBrBALModelo(mbFilizola), TACBrBALModelo(mbToledo)}) {
        BalancaFalsa fake;
        ASSERT_TRUE(fake.Valida());
        TBalancaACBr *b = Conectada(modelo, fake);
        ASSERT_TRUE(b->Dispositivo().Ativo());
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.nome) + (modelo == TACBrBALModelo(mbFilizola) ? " (Filizola)" : " (Toledo)"));
            b->RegistrarLeitura(Currency(7)); // a reading the case must replace
            fake.Responder(c.resposta);
            const int pedidos = fake.Pedidos();
            b->LerPeso();
            EXPECT_EQ(fake.Pedidos(), pedidos + 1) << "one request per read";
            EXPECT_EQ(b->GetPeso(), c.peso) << toString(b->GetPeso()).toStdString();
            EXPECT_EQ(b->GetSituacao(), c.situacao);
            EXPECT_EQ(b->GetMensagem(), TBalancaACBr::Mensagem(c.situacao));
        }
        b->Desconectar();
        EXPECT_FALSE(b->Dispositivo().Ativo());
        EXPECT_EQ(b->GetPeso(), Currency(-9)) << "disconnecting keeps the last weight";
    }
}

TEST_F(UBalancaTest, AnAnswerAfterTheTimeOutIsNoWeight)
{
    BalancaFalsa fake;
    ASSERT_TRUE(fake.Valida());
    TBalancaACBr *b = Conectada(TACBrBALModelo(mbFilizola), fake);
    fake.Responder(UBalancaTest_Quadro("03000"), TBalancaACBr::TempoLeituraMs + 300);
    b->LerPeso();
    EXPECT_EQ(b->GetPeso(), Currency(-9));
    EXPECT_EQ(b->GetSituacao(), tsSemComunicacao);
    b->Desconectar();
}

TEST_F(UBalancaTest, MonitoringTakesEveryFrameTheScaleSends)
{
    BalancaFalsa fake;
    ASSERT_TRUE(fake.Valida());
    TBalancaACBr *b = Conectada(TACBrBALModelo(mbFilizola), fake);
    QObject edit;
    b->SetEdit(&edit);
    struct Case
    {
        const char *campo;
        const char *texto;
    };
    const Case cases[] = {{"00250", "0,25"}, {"IIIII", "0"}, {"01325", "1,325"}};
    for (const Case &c : cases) {
        fake.Enviar(UBalancaTest_Quadro(c.campo));
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit.property("text").toString() == QLatin1String(c.texto); }))
            << c.campo;
    }
    // Monitoring asks by itself while connected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Pedidos() > 0; }));
}

TEST_F(UBalancaTest, LimparFalseKeepsTheConfigurationAndTheWeight)
{
    BalancaFalsa fake;
    ASSERT_TRUE(fake.Valida());
    TBalancaACBr *b = Conectada(TACBrBALModelo(mbToledo), fake);
    fake.Responder(UBalancaTest_Quadro("02500"));
    b->LerPeso();
    Configurar(balNenhum, QStringLiteral("COM3"));
    TBalancaACBr *c = TBalancaACBr::GetInstance(false);
    EXPECT_EQ(c, b);
    EXPECT_EQ(c->Dispositivo().Modelo, int(mbToledo));
    EXPECT_EQ(c->Dispositivo().Porta, fake.Porta());
    EXPECT_TRUE(c->Dispositivo().Ativo());
    EXPECT_EQ(c->GetPeso(), Currency::fromRaw(25000));

    // With Limpar: taken again from the file, disconnected, monitoring on, weight 0.
    TBalanca *cfg = TConfigIni::GetInstance()->Balanca();
    cfg->SetModelo(TACBrBALModelo(mbFilizola));
    cfg->SetBaud(4800);
    cfg->SetData(7);
    cfg->SetParity(pEven);
    cfg->SetStop(s2);
    cfg->SetHandShake(hsRTS_CTS);
    TConfigIni::DeleteInstance(); // read back from the file
    c = TBalancaACBr::GetInstance(true);
    const TDispositivoBalanca &d = c->Dispositivo();
    EXPECT_FALSE(d.Ativo());
    EXPECT_EQ(d.Modelo, int(mbFilizola));
    EXPECT_EQ(d.Porta, QStringLiteral("COM3"));
    EXPECT_EQ(d.Baud, 4800);
    EXPECT_EQ(d.Data, 7);
    EXPECT_EQ(d.Parity, int(pEven));
    EXPECT_EQ(d.Stop, int(s2));
    EXPECT_EQ(d.HandShake, int(hsRTS_CTS));
    EXPECT_TRUE(d.MonitorarBalanca);
    EXPECT_EQ(c->GetPeso(), Currency());
}

TEST_F(UBalancaTest, PortsThatCannotBeOpenedRaiseWithThePrefix)
{
    struct Case
    {
        int modelo;
        QString porta;
        QString motivo; // what the message says after the prefix
    };
    const Case cases[] = {
        {mbFilizola, QStringLiteral("COM200"), QStringLiteral("Não foi possível abrir a porta /dev/ttyS199")},
        {mbToledo, QStringLiteral("/dev/null"),
         QStringLiteral("A porta /dev/null não é uma porta serial deste computador.")},
        {mbToledo, QStringLiteral("/tmp/nao-existe"),
         QStringLiteral("A porta /tmp/nao-existe não é uma porta serial deste computador.")},
        {mbFilizola, QStringLiteral("COM0"), QStringLiteral("Porta inválida: COM0")},
        {mbFilizola, QStringLiteral("LPT1"), QStringLiteral("Porta inválida: LPT1")},
        {mbFilizola, QStringLiteral("; rm -rf /"), QStringLiteral("Porta inválida: ; rm -rf /")},
        {3, QStringLiteral("COM1"), QStringLiteral("Modelo de balança não suportado: 3.")},
    };
    for (const Case &c : cases) {
        Configurar(TACBrBALModelo(c.modelo), c.porta);
        TBalancaACBr *b = TBalancaACBr::GetInstance(true);
        b->RegistrarLeitura(Currency(2));
        try {
            b->Conectar();
            ADD_FAILURE() << c.porta.toStdString() << " was opened";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TBalancaACBr.Conectar: ") + c.motivo))
                << e.message().toStdString();
        }
        EXPECT_FALSE(b->Dispositivo().Ativo());
        EXPECT_EQ(b->GetPeso(), Currency(2)) << "the state stays as it was";
        try {
            b->LerPeso();
            ADD_FAILURE() << "a read on a scale not connected";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("TBalancaACBr.LerPeso: A balança não está conectada."));
        }
    }
}

} // namespace Teste_UBalanca

#include "UBalanca_test.moc"
