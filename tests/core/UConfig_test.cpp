// The settings file: defaults of a new file, the stored forms, the conversions of what is
// read, and the singleton's life.
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UProtecao.h"
#include "core/UIniFile.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UConfig {

class UConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KELMORA_HOME", m_dir.path().toUtf8());
        m_file = m_dir.filePath(QStringLiteral("ZUVO loja.cfg"));
        SetConfigFileName(m_file);
        TConfigIni::DeleteInstance();
    }
    void TearDown() override
    {
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }

    QByteArray fileText() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void store(const QString &section, const QString &key, const QString &value)
    {
        TIniFile ini(m_file);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    }
    QString stored(const QString &section, const QString &key) const
    {
        return TIniFile(m_file).ReadString(section, key, QStringLiteral("<ausente>"));
    }

    QTemporaryDir m_dir;
    QString m_file;
};

namespace {

QString scrambled(const QString &plain, int table = 2)
{
    return ScrambleText(plain, GetScrambleKey(), table);
}

} // namespace

TEST_F(UConfigTest, NewFileGivesTheDefaultsAndTheFirstAssignmentCreatesItWithThatKeyAlone)
{
    TConfigIni *cfg = TConfigIni::GetInstance();
    EXPECT_TRUE(cfg->NewConfig());
    EXPECT_EQ(cfg->ConectorServidor()->HostName(), QString());
    EXPECT_EQ(cfg->ConectorServidor()->Port(), 3306);
    EXPECT_EQ(cfg->ConectorServidor()->Tipo(), tcServidor);
    EXPECT_EQ(cfg->ConectorLocal()->Tipo(), tcLocal);
    EXPECT_EQ(cfg->ConectorServidor()->Key(), GetScrambleKey());
    EXPECT_FALSE(cfg->Sincronizar());
    EXPECT_EQ(cfg->IdCaixa(), 0);
    EXPECT_EQ(cfg->MiniImpressora()->Fabricante(), 3);
    EXPECT_EQ(cfg->MiniImpressora()->Porta(), QStringLiteral("COM0"));
    EXPECT_EQ(cfg->MiniImpressora()->BaudRate(), 9600);
    EXPECT_EQ(cfg->MiniImpressora()->Mensagem(), QStringLiteral("Volte Sempre!!!"));
    EXPECT_EQ(cfg->MiniImpressora()->BibliotecaDaruma(), QStringLiteral("/usr/lib/kelmora/libDarumaFramework.so"));
    EXPECT_TRUE(cfg->BaixaAutomatica());
    EXPECT_TRUE(cfg->BackupAutomatico());
    EXPECT_TRUE(cfg->GerarComprovante());
    EXPECT_FALSE(cfg->GerarResumoCliente());
    EXPECT_TRUE(cfg->GerarResumoProduto());
    EXPECT_EQ(cfg->ServOnline()->TempoIntervalo(), 10);
    EXPECT_EQ(cfg->ECF()->Impressora(), -1);
    EXPECT_EQ(cfg->ECF()->Baud(), 115200);
    EXPECT_TRUE(cfg->ECF()->HardFlow());
    EXPECT_EQ(cfg->Concentrador()->IP(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(cfg->Pdv()->EstoqueTempoReal());
    EXPECT_EQ(cfg->TEF()->PDV(), 1);
    EXPECT_EQ(cfg->TEF()->NumeroTerminal(), QStringLiteral("SE000001"));
    EXPECT_EQ(cfg->Balanca()->Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(cfg->AcessoREST()->Porta(), 8082);
    EXPECT_EQ(cfg->AcessoREST()->Senha(), QString()); // no credential built in
    EXPECT_FALSE(QFile::exists(m_file));

    cfg->SetBackupAutomatico(false);
    EXPECT_EQ(fileText(), QByteArray("[InfoGeral]\nBackupAutomatico=False\n"));
    TConfigIni::DeleteInstance();
    EXPECT_FALSE(TConfigIni::GetInstance()->BackupAutomatico());
    EXPECT_FALSE(TConfigIni::GetInstance()->NewConfig());
}

TEST_F(UConfigTest, StoredTextsAreConvertedAsTheFileAllows)
{
    struct Case
    {
        const char *section;
        const char *key;
        QString text;
        int (*read)(TConfigIni *);
        int expected;
    };
    const Case cases[] = {
        {"Servidor", "Port", scrambled(QString()), [](TConfigIni *c) { return c->ConectorServidor()->Port(); }, 3306},
        {"Servidor", "Port", scrambled(QStringLiteral("abc")),
         [](TConfigIni *c) { return c->ConectorServidor()->Port(); }, 3306},
        {"Servidor", "Port", scrambled(QStringLiteral("3307")),
         [](TConfigIni *c) { return c->ConectorServidor()->Port(); }, 3307},
        {"TEF", "Tipo", QStringLiteral("2"), [](TConfigIni *c) { return c->TEF()->Tipo(); }, 0},
        {"TEF", "Tipo", QStringLiteral("-1"), [](TConfigIni *c) { return c->TEF()->Tipo(); }, 0},
        {"TEF", "Tipo", QStringLiteral("1"), [](TConfigIni *c) { return c->TEF()->Tipo(); }, 1},
        {"MiniImpressora", "fabricante", QStringLiteral("x"),
         [](TConfigIni *c) { return c->MiniImpressora()->Fabricante(); }, 0},
        {"Connection", "sincronizar", scrambled(QStringLiteral("s")),
         [](TConfigIni *c) { return int(c->Sincronizar()); }, 0},
        {"Connection", "sincronizar", scrambled(QStringLiteral("S")),
         [](TConfigIni *c) { return int(c->Sincronizar()); }, 1},
        {"infogeral", "BACKUPAUTOMATICO", QStringLiteral("0"), [](TConfigIni *c) { return int(c->BackupAutomatico()); },
         0},
        {"vendas", "GerarEntrega", QStringLiteral("1"), [](TConfigIni *c) { return int(c->GerarEntrega()); }, 1},
        {"vendas", "GerarEntrega", QStringLiteral("true"), [](TConfigIni *c) { return int(c->GerarEntrega()); }, 1},
        {"InfoGeral", "idCaixa", QStringLiteral("caixa"), [](TConfigIni *c) { return c->IdCaixa(); }, 0},
        {"infoGeral", "ultimaChecagemAtualizacao", QStringLiteral("45000"),
         [](TConfigIni *c) { return int(QDate(1899, 12, 30).daysTo(c->UltChecAtualizacao())); }, 45000},
    };
    for (const Case &c : cases) {
        QFile::remove(m_file);
        store(QLatin1String(c.section), QLatin1String(c.key), c.text);
        TConfigIni::DeleteInstance();
        EXPECT_EQ(c.read(TConfigIni::GetInstance()), c.expected)
            << c.section << "/" << c.key << " = " << c.text.toStdString();
    }
}

TEST_F(UConfigTest, UnconvertibleValuesMakeCreationFailAndTheNextCallTriesAgain)
{
    struct Case
    {
        const char *section;
        const char *key;
        QString text;
        const char *message;
    };
    const Case cases[] = {
        {"BALANCA", "Baud", QStringLiteral("fast"), "'fast' não é um número inteiro válido"},
        {"Terminal", "modelo", QStringLiteral("wilbor"), "'wilbor' não é um número inteiro válido"},
        {"InfoGeral", "BackupAutomatico", QStringLiteral("talvez"), "'talvez' não é um valor booleano válido"},
        {"Servidor", "HostName", QStringLiteral("servidor\u00e9"), "Password Contem um caractere inválido (é)"},
    };
    for (const Case &c : cases) {
        QFile::remove(m_file);
        store(QLatin1String(c.section), QLatin1String(c.key), c.text);
        TConfigIni::DeleteInstance();
        try {
            TConfigIni::GetInstance();
            ADD_FAILURE() << c.key << " did not fail";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("TConfigIni.GetInstance: \r") + QString::fromUtf8(c.message));
        }
        QFile::remove(m_file);
        EXPECT_NO_THROW(TConfigIni::GetInstance());
    }
}

TEST_F(UConfigTest, ConnectionValuesAreScrambledAndReadBack)
{
    TConectorZeos *server = TConfigIni::GetInstance()->ConectorServidor();
    server->SetHostName(QStringLiteral("db.loja-01.local"));
    server->SetPort(3310);
    server->SetDatabase(QStringLiteral("petshop"));
    server->SetUser(QStringLiteral("caixa"));
    server->SetPassword(QStringLiteral("S3nh@!Forte#"));
    TConfigIni::GetInstance()->SetSincronizar(true);
    const QByteArray text = fileText();
    for (const char *plain : {"db.loja-01.local", "3310", "petshop", "caixa", "S3nh@!Forte#"}) {
        EXPECT_FALSE(text.contains(plain)) << plain;
    }
    EXPECT_EQ(stored(QStringLiteral("Servidor"), QStringLiteral("HostName")).size(), 16);
    EXPECT_EQ(stored(QStringLiteral("Connection"), QStringLiteral("Database")), QStringLiteral("<ausente>"));

    TConfigIni::DeleteInstance();
    TConfigIni *cfg = TConfigIni::GetInstance();
    EXPECT_EQ(cfg->ConectorServidor()->HostName(), QStringLiteral("db.loja-01.local"));
    EXPECT_EQ(cfg->ConectorServidor()->Port(), 3310);
    EXPECT_EQ(cfg->ConectorServidor()->Database(), QStringLiteral("petshop"));
    EXPECT_EQ(cfg->ConectorServidor()->User(), QStringLiteral("caixa"));
    EXPECT_EQ(cfg->ConectorServidor()->Password(), QStringLiteral("S3nh@!Forte#"));
    EXPECT_TRUE(cfg->Sincronizar());
    EXPECT_EQ(cfg->ConectorLocal()->HostName(), QString());
}

TEST_F(UConfigTest, AConnectionValueOutsideTheTableIsRefusedAndChangesNothing)
{
    TConectorZeos *server = TConfigIni::GetInstance()->ConectorServidor();
    server->SetHostName(QStringLiteral("antigo"));
    const QByteArray before = fileText();
    try {
        server->SetHostName(QStringLiteral("novo servidor"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Password Contem o caractere inválido ( )"));
    }
    try {
        server->SetPassword(QStringLiteral("senhaçã"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        // The refused character of a password is not repeated in the message.
        EXPECT_EQ(e.message(), QStringLiteral("Password Contem o caractere inválido (*)"));
    }
    EXPECT_EQ(server->HostName(), QStringLiteral("antigo"));
    EXPECT_EQ(server->Password(), QString());
    EXPECT_EQ(fileText(), before);
}

TEST_F(UConfigTest, PasswordKeysAreProtectedInTheFileAndPlainValuesReadUnchanged)
{
    TConfigIni::GetInstance()->AcessoREST()->SetSenha(QStringLiteral("rest-segredo"));
    EXPECT_FALSE(fileText().contains("rest-segredo"));
    EXPECT_TRUE(IsProtectedPassword(stored(QStringLiteral("AcessoREST"), QStringLiteral("Senha"))));
    TConfigIni::DeleteInstance();
    EXPECT_EQ(TConfigIni::GetInstance()->AcessoREST()->Senha(), QStringLiteral("rest-segredo"));

    // The SAT settings keep their own file through the same two operations.
    const QString satFile = m_dir.filePath(QStringLiteral("sat.ini"));
    TBaseConfig sat;
    sat.WriteValue(QStringLiteral("SAT"), QStringLiteral("Sat_CodAtiv"), QStringLiteral("123456789"), satFile);
    sat.WriteValue(QStringLiteral("SAT"), QStringLiteral("Rede_Senha"), QStringLiteral("wifi"), satFile);
    sat.WriteValue(QStringLiteral("SAT"), QStringLiteral("Modelo"), 2, satFile);
    EXPECT_TRUE(sat.NewConfig());
    QFile f(satFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray satText = f.readAll();
    EXPECT_FALSE(satText.contains("123456789"));
    EXPECT_FALSE(satText.contains("wifi"));
    EXPECT_TRUE(satText.contains("Modelo=2"));
    TBaseConfig reader;
    EXPECT_EQ(reader.ReadValue(QStringLiteral("sat"), QStringLiteral("sat_codativ"), QString(), satFile).toString(),
              QStringLiteral("123456789"));
    EXPECT_FALSE(reader.NewConfig());

    store(QStringLiteral("AcessoREST"), QStringLiteral("Senha"), QStringLiteral("antiga-em-claro"));
    TConfigIni::DeleteInstance();
    EXPECT_EQ(TConfigIni::GetInstance()->AcessoREST()->Senha(), QStringLiteral("antiga-em-claro"));

    // Protected by another installation: not readable here.
    const QString foreign = ProtectPassword(QStringLiteral("x"));
    SetProtectionKey(QByteArray(32, 'o'));
    EXPECT_EQ(UnprotectPassword(foreign), QString());
    SetProtectionKey(QByteArray());
}

TEST_F(UConfigTest, EachAssignmentWritesOnlyItsOwnKey)
{
    TConfigIni *cfg = TConfigIni::GetInstance();
    cfg->ECF()->SetSubtotal1(Currency::fromRaw(15000));
    const QString before1 = stored(QStringLiteral("ECF"), QStringLiteral("Subtotal1"));
    cfg->ECF()->SetSubtotal2(Currency::fromRaw(123456));
    const QString point = QLocale::system().decimalPoint();
    EXPECT_EQ(stored(QStringLiteral("ECF"), QStringLiteral("Subtotal1")), before1);
    EXPECT_EQ(stored(QStringLiteral("ECF"), QStringLiteral("Subtotal2")),
              QStringLiteral("12") + point + QStringLiteral("3456"));
    EXPECT_EQ(TIniFile(m_file).ReadSection(QStringLiteral("ECF")),
              (QStringList{QStringLiteral("Subtotal1"), QStringLiteral("Subtotal2")}));
    cfg->SetUltChecAtualizacao(QDate(2024, 3, 1));
    cfg->TEF()->SetAtivarTEF(true);
    cfg->Balanca()->SetParity(pEven);
    EXPECT_EQ(stored(QStringLiteral("infoGeral"), QStringLiteral("ultimaChecagemAtualizacao")),
              QStringLiteral("45352"));
    EXPECT_EQ(stored(QStringLiteral("TEF"), QStringLiteral("AtivarTEF")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("BALANCA"), QStringLiteral("Parity")), QStringLiteral("2"));

    TConfigIni::DeleteInstance();
    cfg = TConfigIni::GetInstance();
    EXPECT_EQ(cfg->ECF()->Subtotal2(), Currency::fromRaw(123456));
    EXPECT_EQ(cfg->UltChecAtualizacao(), QDate(2024, 3, 1));
    EXPECT_TRUE(cfg->TEF()->AtivarTEF());
    EXPECT_EQ(cfg->Balanca()->Parity(), pEven);
}

TEST_F(UConfigTest, OneInstanceUntilDeletedAndNoDirectConstruction)
{
    TConfigIni *first = TConfigIni::GetInstance();
    EXPECT_EQ(TConfigIni::GetInstance(), first);
    first->SetIdCaixa(4);
    store(QStringLiteral("InfoGeral"), QStringLiteral("idCaixa"), QStringLiteral("9")); // another program
    EXPECT_EQ(TConfigIni::GetInstance()->IdCaixa(), 4);
    TConfigIni::DeleteInstance();
    EXPECT_EQ(TConfigIni::GetInstance()->IdCaixa(), 9);
    try {
        TConfigIni direct;
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Para obter um TConfigIni invoque o método GetIntance"));
    }
}

TEST_F(UConfigTest, DefaultSettingsFileIsTheProductCodeInTheProgramFolder)
{
    SetConfigFileName(QString());
    TConfigIni::GetInstance()->SetIdCaixa(2);
    EXPECT_EQ(ConfigFileName(), m_dir.filePath(QStringLiteral("ZUVO.cfg")));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("ZUVO.cfg"))));
}

TEST_F(UConfigTest, ScramblerTablesRoundTripAndKeepTheLength)
{
    const QString printable = QStringLiteral("Aa0~!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}");
    struct Case
    {
        int table;
        QString text;
    };
    const Case cases[] = {{1, QStringLiteral("0123456789")},
                          {2, printable},
                          {3, QStringLiteral("host-1.dominio_x:3306")},
                          {4, QStringLiteral("Ab9")},
                          {5, printable},
                          {6, printable},
                          {7, printable},
                          {8, printable}};
    for (const Case &c : cases) {
        for (int key : {1, 5, 74, 1000}) {
            const QString s = ScrambleText(c.text, key, c.table);
            EXPECT_EQ(s.size(), c.text.size());
            EXPECT_NE(s, c.text);
            EXPECT_EQ(UnscrambleText(s, key, c.table), c.text) << c.table << " " << key;
        }
    }
    EXPECT_EQ(GetScrambleKey(), 74); // derived from the product code while no installation key is set
    const QString byDefault = ScrambleText(QStringLiteral("senha"), GetScrambleKey(), 2);
    SetInstallationSetting(QStringLiteral("ChaveEmbaralhador"), QStringLiteral("12"));
    EXPECT_EQ(GetScrambleKey(), 12);
    EXPECT_NE(ScrambleText(QStringLiteral("senha"), GetScrambleKey(), 2), byDefault);
    EXPECT_GE(ScrambleMarkers().size(), 8);
}

TEST_F(UConfigTest, DailySupportCodeDependsOnTheInstallationSecret)
{
    const QDate day(2024, 5, 17);
    const QString code = GetDailySupportPassword(day);
    EXPECT_EQ(code.size(), 6);
    bool ok = false;
    code.toInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(GetDailySupportPassword(day), code);
    EXPECT_FALSE(InstallationSetting(QStringLiteral("SegredoSuporte")).isEmpty());

    SetInstallationSetting(QStringLiteral("SegredoSuporte"), QStringLiteral("segredo-da-loja"));
    const QString a = GetDailySupportPassword(day);
    SetInstallationSetting(QStringLiteral("SegredoSuporte"), QStringLiteral("segredo-de-outra-loja"));
    EXPECT_NE(GetDailySupportPassword(day), a);
    int differentDays = 0;
    for (int i = 1; i <= 5; ++i) {
        differentDays += GetDailySupportPassword(day.addDays(i)) != GetDailySupportPassword(day) ? 1 : 0;
    }
    EXPECT_GE(differentDays, 4);
}

} // namespace Teste_UConfig
