// The device tabs of the settings screen under the offscreen platform, on a settings file of each
// test's own and the settings table of the test server: what an empty file shows, which controls
// each choice shows or enables, a save that a wrong number stops before anything is written, what
// a save stores, and passwords that neither the file nor the table holds in clear.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/ui/RadioGroupEx.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UIniFile.h"
#include "core/UMensagens.h"
#include "core/UProtecao.h"
#include "database/UDB.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoSistema.h"
#include "shell/ListaContasCaixa.h"
#include "shell/ui/UfraConfigBalanca.h"
#include "shell/ui/UfraConfigImpressora.h"
#include "shell/ui/UfraConfigRecarga.h"
#include "shell/ui/UfraConfigSAT.h"
#include "shell/ui/UfraConfigTEF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UfraConfigDispositivos {

namespace {

class UfraConfigDispositivosTest : public ::testing::Test
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_disp"); }

    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        TDB db;
        PrepararModeloTeste(db, Schema());
        DefConfiguracoes(db);
        DefCaixas(db);
        DefContasCaixa(db);
        db.CriarDB();
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Schema()));
        }
    }

    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        SetProtectionKey(QByteArray(32, 'k'));
        arquivo = home.filePath(QStringLiteral("ZUVO.cfg"));
        SetConfigFileName(arquivo);
        TConfigIni::DeleteInstance();
        presenter = &ScriptedPresenter::Install();
        escolherPasta = ConfigDispositivos::EscolherPasta;
        conexao = MakeTestConexao();
        conexao->Database = Schema();
        conexao->Connect();
        for (const char *t : {"configuracoes", "caixas", "contas_caixa"}) {
            Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        sat = std::make_unique<TfraConfigSAT>(*conexao);
        impressora = std::make_unique<TfraConfigImpressora>();
        recarga = std::make_unique<TfraConfigRecarga>(*conexao);
        tef = std::make_unique<TfraConfigTEF>(*conexao);
        balanca = std::make_unique<TfraConfigBalanca>();
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
        if (escolherPasta) {
            ConfigDispositivos::EscolherPasta = escolherPasta;
        }
        TConfigIni::DeleteInstance();
        SetProtectionKey(QByteArray());
        qunsetenv("KELMORA_HOME");
    }

    QList<TAbaConfiguracao *> Abas() const
    {
        return {sat.get(), impressora.get(), recarga.get(), tef.get(), balanca.get()};
    }
    void CarregarTodas()
    {
        for (TAbaConfiguracao *a : Abas()) {
            a->Carregar();
        }
    }
    // The file as the previous run left it: written before the settings object reads it.
    void Arquivo(const QString &secao, const QString &chave, const QString &valor)
    {
        TIniFile ini(arquivo);
        ini.WriteString(secao, chave, valor);
        ini.UpdateFile();
        TConfigIni::DeleteInstance();
    }
    QString LidoDoArquivo(const QString &secao, const QString &chave)
    {
        return TIniFile(arquivo).ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    QByteArray ConteudoArquivo() const
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Sql(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // The table's own text (what another reader finds), on the tab's connection.
    QString Tabela(const QString &grupo, const QString &chave)
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = ? AND chave = ?"));
        q.addBindValue(grupo);
        q.addBindValue(chave);
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QStringLiteral("<ausente>");
    }
    int LinhasDaTabela()
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracoes")) && q.next());
        return q.value(0).toInt();
    }

    template <class T> T *W(QWidget *aba, const char *nome)
    {
        T *w = aba->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(nullptr, w) << nome;
        return w;
    }
    // What a control shows, as one text.
    QString Mostra(QWidget *aba, const char *nome)
    {
        QWidget *w = aba->findChild<QWidget *>(QString::fromLatin1(nome));
        if (!w) {
            return QStringLiteral("<sem controle>");
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            return e->text();
        }
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            return c->currentIndex() < 0 ? QStringLiteral("<nada>") : c->currentText();
        }
        if (auto *s = qobject_cast<QSpinBox *>(w)) {
            return QString::number(s->value());
        }
        if (auto *k = qobject_cast<QCheckBox *>(w)) {
            return k->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        }
        if (auto *r = qobject_cast<TRadioGroupEx *>(w)) {
            return r->ItemIndex() < 0 ? QStringLiteral("<nada>") : r->GetItems().at(r->ItemIndex());
        }
        return QStringLiteral("<tipo>");
    }
    void Digita(QWidget *aba, const char *nome, const QString &texto)
    {
        auto *e = W<QLineEdit>(aba, nome);
        ASSERT_NE(nullptr, e);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void Escolhe(QWidget *aba, const char *nome, int indice)
    {
        auto *c = W<QComboBox>(aba, nome);
        ASSERT_NE(nullptr, c);
        c->setCurrentIndex(indice);
    }
    void Marca(QWidget *aba, const char *radio, int item)
    {
        auto *r = W<TRadioGroupEx>(aba, radio);
        ASSERT_NE(nullptr, r);
        r->Button(item)->click();
    }

    QTemporaryDir home;
    QString arquivo;
    std::function<QString(QWidget *, const QString &)> escolherPasta;
    ScriptedPresenter *presenter = nullptr;
    std::unique_ptr<TConexao> conexao;
    std::unique_ptr<TfraConfigSAT> sat;
    std::unique_ptr<TfraConfigImpressora> impressora;
    std::unique_ptr<TfraConfigRecarga> recarga;
    std::unique_ptr<TfraConfigTEF> tef;
    std::unique_ptr<TfraConfigBalanca> balanca;
};

TEST_F(UfraConfigDispositivosTest, AnEmptySettingsFileShowsTheDefaultOfEveryKey)
{
    REQUIRE_TEST_DB();
    CarregarTodas();
    const QString pasta = ProgramFolder();
    struct Case
    {
        TAbaConfiguracao *aba;
        const char *controle;
        QString esperado;
    };
    const Case cases[] = {
        {sat.get(), "rgEquipamento", QStringLiteral("Nenhum")},
        {sat.get(), "cbModelo", QStringLiteral("Dinâmico cdecl")},
        {sat.get(), "cbAmbienteSAT", QStringLiteral("Homologação")},
        {sat.get(), "spnNumeroCaixa", QStringLiteral("1")}, // 0 stored, the spin starts at 1
        {sat.get(), "edtDiretorioXML", pasta},
        {sat.get(), "edtIntegradorInput", pasta + QStringLiteral("Integrador/Input/")},
        {sat.get(), "edtIntegradorOutput", pasta + QStringLiteral("Integrador/Output/")},
        {sat.get(), "edtArqLog", pasta + QStringLiteral("Log/Sat.txt")},
        {sat.get(), "edtNomeDLL", pasta + QStringLiteral("libsat.so")},
        {sat.get(), "edtCodigoAtivacao", QString()},
        {sat.get(), "spnPaginaDeCodigo", QStringLiteral("0")},
        {sat.get(), "edtVersaoEnt", QString()},
        {sat.get(), "edtAssinatura", QString()},
        {sat.get(), "edtChaveAcessoValidador", QString()},
        {sat.get(), "cbDeliveryVFPe", QStringLiteral("off")},
        {sat.get(), "rgRedeTipoInter", QStringLiteral("ETHE")},
        {sat.get(), "rgRedeTipoLan", QStringLiteral("DHCP")},
        {sat.get(), "edtRedeSSID", QString()},
        {sat.get(), "cbRedeSeg", QString()},
        {sat.get(), "edtRedeCodigo", QString()},
        {sat.get(), "edtRedeUsuario", QString()},
        {sat.get(), "edtRedeSenha", QString()},
        {sat.get(), "edtRedeIP", QString()},
        {sat.get(), "edtRedeDNS2", QString()},
        {sat.get(), "cbRedeProxy", QStringLiteral("[0] Não usa proxy")},
        {sat.get(), "edtProxyIp", QString()},
        {sat.get(), "spnProxyPorta", QStringLiteral("0")},
        {sat.get(), "edtProxySenha", QString()},
        {sat.get(), "cbImprimeEmUmaLinha", QStringLiteral("off")},
        {impressora.get(), "cbFabricante", QStringLiteral("[3] Nenhuma")},
        {impressora.get(), "cbImpressora", QStringLiteral("<nada>")},
        // The fresh file's "COM0" names no port of this system: none is chosen.
        {impressora.get(), "cbPorta", QStringLiteral("<nada>")},
        {impressora.get(), "cbBaudRate", QStringLiteral("9600")},
        {impressora.get(), "edtMensagem", QStringLiteral("Volte Sempre!!!")},
        {impressora.get(), "cbBaixaAutomatica", QStringLiteral("on")},
        {impressora.get(), "cbImpComprovante", QStringLiteral("off")},
        {impressora.get(), "cbPreVisualizarCFeNFCe", QStringLiteral("off")},
        {recarga.get(), "edtLoginLoja", QString()},
        {recarga.get(), "edtNomePrimario", QString()},
        {recarga.get(), "edtSenhaPrimaria", QString()},
        {recarga.get(), "edtVersaoRecarga", QStringLiteral("3.95")},
        {recarga.get(), "cbContasCaixaRegarca", QStringLiteral("<nada>")},
        {recarga.get(), "cbCaixaRecarga", QStringLiteral("<nada>")},
        {recarga.get(), "edtServidor", QString()},
        {recarga.get(), "edtArquivoCA", QString()},
        {recarga.get(), "spnTempoLimite", QStringLiteral("30")},
        {tef.get(), "cbTef", QStringLiteral("off")},
        {tef.get(), "rgTEF", QStringLiteral("D-POS")},
        {tef.get(), "edtCodigoLojaDPOS", QStringLiteral("00000000")},
        {tef.get(), "edtCodigoLojaSITEF", QStringLiteral("00000000")},
        {tef.get(), "edtCaminhoCupom", QString()},
        {tef.get(), "spnPDV", QStringLiteral("1")},
        {tef.get(), "edtEnderecoIP", QStringLiteral("127.0.0.1")},
        {tef.get(), "edtNumeroTerminal", QStringLiteral("SE000001")},
        {tef.get(), "spnPortaPinPad", QStringLiteral("0")},
        {tef.get(), "edtBibliotecaDPOS", QString()},
        {tef.get(), "edtBibliotecaSiTef", QString()},
        {tef.get(), "edtChaveRequisicao", QString()},
        {balanca.get(), "cbBalanca", QStringLiteral("balNenhum")},
        {balanca.get(), "cbPortaSerial", QStringLiteral("COM1")},
        {balanca.get(), "cbBaudBalanca", QStringLiteral("9600")},
        {balanca.get(), "cbDataBits", QStringLiteral("8")},
        {balanca.get(), "cbParity", QStringLiteral("pNone")},
        {balanca.get(), "cbStopBits", QStringLiteral("s1")},
        {balanca.get(), "cbHandShake", QStringLiteral("hsNenhum")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, Mostra(c.aba, c.controle)) << c.controle;
    }
    // A stored port that the list lacks is added at its end, but not the fresh file's "COM0".
    auto *porta = W<QComboBox>(impressora.get(), "cbPorta");
    EXPECT_EQ(ConfigDispositivos::Portas(false).size(), porta->count());
    EXPECT_EQ(QString(), porta->currentText());
    auto *serial = W<QComboBox>(balanca.get(), "cbPortaSerial");
    EXPECT_EQ(ConfigDispositivos::Portas(true).size() + 1, serial->count());
    // Loading reads: nothing was written.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(0, LinhasDaTabela());
}

TEST_F(UfraConfigDispositivosTest, ThePrinterKindEnablesOnlyTheControlsItUses)
{
    REQUIRE_TEST_DB();
    CarregarTodas();
    struct Case
    {
        int posicao; // in the kind list
        const char *codigo;
        bool porta, impressora, baud, previa;
    };
    const Case cases[] = {
        {0, "3", false, false, false, false}, {1, "0", true, false, false, false}, {2, "1", true, false, true, false},
        {3, "2", false, true, false, true},   {4, "4", true, false, false, false}, {5, "5", true, false, true, false},
        {6, "6", false, true, false, true},   {7, "7", true, false, false, false}, {8, "8", true, false, false, false},
    };
    QWidget *aba = impressora.get();
    for (const Case &c : cases) {
        Escolhe(aba, "cbFabricante", c.posicao);
        const QString lista = W<QComboBox>(aba, "cbFabricante")->currentText();
        EXPECT_TRUE(lista.startsWith(QStringLiteral("[%1] ").arg(QLatin1String(c.codigo)))) << lista.toStdString();
        EXPECT_EQ(c.porta, W<QComboBox>(aba, "cbPorta")->isEnabled()) << c.codigo;
        EXPECT_EQ(c.impressora, W<QComboBox>(aba, "cbImpressora")->isEnabled()) << c.codigo;
        EXPECT_EQ(c.baud, W<QComboBox>(aba, "cbBaudRate")->isEnabled()) << c.codigo;
        EXPECT_EQ(c.previa, W<QCheckBox>(aba, "cbPreVisualizarCFeNFCe")->isEnabled()) << c.codigo;
        auto *impressoras = W<QComboBox>(aba, "cbImpressora");
        QStringList itens;
        for (int i = 0; i < impressoras->count(); ++i) {
            itens << impressoras->itemText(i);
        }
        EXPECT_EQ(c.impressora ? QPrinterInfo::availablePrinterNames() : QStringList(), itens) << c.codigo;
    }

    // From "Elgin Spooler" to "Elgin POS" the preview is unchecked as it is disabled.
    Escolhe(aba, "cbFabricante", 6);
    W<QCheckBox>(aba, "cbPreVisualizarCFeNFCe")->setChecked(true);
    Escolhe(aba, "cbFabricante", 7);
    EXPECT_FALSE(W<QCheckBox>(aba, "cbPreVisualizarCFeNFCe")->isChecked());
}

TEST_F(UfraConfigDispositivosTest, TheTefAndSatChoicesShowTheirGroups)
{
    REQUIRE_TEST_DB();
    CarregarTodas();
    struct TefCase
    {
        bool ativo;
        int tipo;
        bool radio, chave, dpos, sitef;
    };
    const TefCase tefCases[] = {
        {false, 0, false, false, false, false},
        {false, 1, false, false, false, false},
        {true, 0, true, true, true, false},
        {true, 1, true, true, false, true},
    };
    QWidget *t = tef.get();
    for (const TefCase &c : tefCases) {
        W<QCheckBox>(t, "cbTef")->setChecked(true);
        Marca(t, "rgTEF", c.tipo);
        W<QCheckBox>(t, "cbTef")->setChecked(c.ativo);
        EXPECT_EQ(c.radio, !W<QWidget>(t, "rgTEF")->isHidden()) << c.ativo << c.tipo;
        EXPECT_EQ(c.chave, !W<QWidget>(t, "edtChaveRequisicao")->isHidden()) << c.ativo << c.tipo;
        EXPECT_EQ(c.chave, !W<QWidget>(t, "lblChaveRequisicao")->isHidden()) << c.ativo << c.tipo;
        EXPECT_EQ(c.dpos, !W<QWidget>(t, "grpDPOS")->isHidden()) << c.ativo << c.tipo;
        EXPECT_EQ(c.sitef, !W<QWidget>(t, "grpSITEF")->isHidden()) << c.ativo << c.tipo;
    }

    struct RedeCase
    {
        int tipoInter, tipoLan;
        bool wifi, pppoe, ipFixo;
    };
    const RedeCase redeCases[] = {
        {0, 0, false, false, false}, {1, 0, true, false, false}, {0, 1, false, true, false},
        {1, 2, true, false, true},   {0, 2, false, false, true},
    };
    QWidget *s = sat.get();
    for (const RedeCase &c : redeCases) {
        Marca(s, "rgRedeTipoInter", c.tipoInter);
        Marca(s, "rgRedeTipoLan", c.tipoLan);
        EXPECT_EQ(c.wifi, !W<QWidget>(s, "grpWifi")->isHidden()) << c.tipoInter << c.tipoLan;
        EXPECT_EQ(c.pppoe, !W<QWidget>(s, "grpPPPoE")->isHidden()) << c.tipoInter << c.tipoLan;
        EXPECT_EQ(c.ipFixo, !W<QWidget>(s, "grpIPFixo")->isHidden()) << c.tipoInter << c.tipoLan;
    }

    // The proxy's fields follow its list, and keep their text while disabled.
    Escolhe(s, "cbRedeProxy", 1);
    Digita(s, "edtProxyIp", QStringLiteral("10.0.0.9"));
    for (int posicao : {0, 2, 0}) {
        Escolhe(s, "cbRedeProxy", posicao);
        for (const char *campo : {"edtProxyIp", "spnProxyPorta", "edtProxyUsuario", "edtProxySenha"}) {
            EXPECT_EQ(posicao > 0, W<QWidget>(s, campo)->isEnabled()) << campo << posicao;
        }
    }
    EXPECT_EQ(QStringLiteral("10.0.0.9"), Mostra(s, "edtProxyIp"));
}

TEST_F(UfraConfigDispositivosTest, TheSitefTabSaysWhenTheTestStoreOrTerminalIsInUse)
{
    REQUIRE_TEST_DB();
    QWidget *t = tef.get();
    tef->Carregar();
    W<QCheckBox>(t, "cbTef")->setChecked(true);
    Marca(t, "rgTEF", 1);
    struct Case
    {
        QString loja, terminal;
        bool aviso;
    };
    const Case cases[] = {
        {QStringLiteral("00000000"), QStringLiteral("SE000001"), true},
        {QStringLiteral("22222222"), QStringLiteral("SE000001"), true},
        {QStringLiteral("00000000"), QStringLiteral("AB000042"), true},
        {QStringLiteral("22222222"), QStringLiteral("AB000042"), false},
    };
    for (const Case &c : cases) {
        Digita(t, "edtCodigoLojaSITEF", c.loja);
        Digita(t, "edtNumeroTerminal", c.terminal);
        auto *aviso = W<QLabel>(t, "lblAmbienteTeste");
        EXPECT_EQ(c.aviso, !aviso->isHidden()) << c.loja.toStdString() << c.terminal.toStdString();
        EXPECT_EQ(c.aviso, aviso->text().contains(QStringLiteral("ambiente de teste"))) << c.loja.toStdString();
    }
    // Only the SiTef client has a test store.
    Digita(t, "edtNumeroTerminal", QStringLiteral("SE000001"));
    Marca(t, "rgTEF", 0);
    EXPECT_TRUE(W<QLabel>(t, "lblAmbienteTeste")->isHidden());
}

TEST_F(UfraConfigDispositivosTest, TheClientLibrariesAreStoredByTheirFullPathOnly)
{
    REQUIRE_TEST_DB();
    QWidget *t = tef.get();
    tef->Carregar();
    Digita(t, "edtBibliotecaSiTef", QStringLiteral("libclisitef.so"));
    QString erro;
    QWidget *foco = nullptr;
    EXPECT_FALSE(tef->Validar(erro, foco));
    EXPECT_EQ(QStringLiteral("Informe o caminho completo da biblioteca do TEF."), erro);
    EXPECT_EQ(W<QWidget>(t, "edtBibliotecaSiTef"), foco);

    Digita(t, "edtBibliotecaSiTef", QStringLiteral("/opt/CliSiTef/libclisitef.so"));
    Digita(t, "edtBibliotecaDPOS", QStringLiteral("/opt/dpos/libDPOSDRV.so"));
    ASSERT_TRUE(tef->Validar(erro, foco)) << erro.toStdString();
    tef->Gravar();
    EXPECT_EQ(QStringLiteral("/opt/CliSiTef/libclisitef.so"),
              LidoDoArquivo(QStringLiteral("TEF"), QStringLiteral("BibliotecaSiTef")));
    EXPECT_EQ(QStringLiteral("/opt/dpos/libDPOSDRV.so"),
              LidoDoArquivo(QStringLiteral("TEF"), QStringLiteral("BibliotecaDPOS")));
}

// The receipt printer's port may be a network printer's raw port or a device file typed in.
TEST_F(UfraConfigDispositivosTest, ThePrinterPortTakesANetworkAddressOrADeviceFile)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *porta;
        bool aceita;
    };
    const Case cases[] = {
        {"tcp:192.168.0.50:9100", true}, {"tcp:impressora-balcao.local", true}, {"tcp:[fe80::1]:9100", true},
        {"/dev/usb/lp1", true},          {"tcp:", false},                       {"tcp:host:99999", false},
        {"COM0", false},                 {"192.168.0.50", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.porta);
        QFile::remove(arquivo);
        Arquivo(QStringLiteral("MiniImpressora"), QStringLiteral("fabricante"), QStringLiteral("1"));
        CarregarTodas();
        auto *porta = W<QComboBox>(impressora.get(), "cbPorta");
        ASSERT_TRUE(porta->isEditable());
        porta->setCurrentText(QString::fromLatin1(c.porta));
        QString erro;
        QWidget *foco = nullptr;
        EXPECT_EQ(c.aceita, impressora->Validar(erro, foco)) << erro.toStdString();
        if (c.aceita) {
            impressora->Gravar();
            EXPECT_EQ(QString::fromLatin1(c.porta), TConfigIni::GetInstance()->MiniImpressora()->Porta());
            CarregarTodas();
            EXPECT_EQ(QString::fromLatin1(c.porta), W<QComboBox>(impressora.get(), "cbPorta")->currentText());
        } else {
            EXPECT_EQ(QStringLiteral("Selecione a porta da mini-impressora."), erro);
        }
    }
}

TEST_F(UfraConfigDispositivosTest, AWrongNumberOrPortStopsTheSaveBeforeAnythingIsWritten)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *secao, *chave, *valor;
        const char *foco;
        QString mensagem;
    };
    const Case cases[] = {
        // A rate the list lacks leaves the used list without a choice.
        {"MiniImpressora", "baudrate", "12345", "cbBaudRate", QStringLiteral("'' não é um número inteiro válido")},
        {"BALANCA", "Baud", "777", "cbBaudBalanca", QStringLiteral("'' não é um número inteiro válido")},
        {"BALANCA", "Data", "9", "cbDataBits", QStringLiteral("'' não é um número inteiro válido")},
        // A port of another system's naming, for a printer that uses its port.
        {"MiniImpressora", "porta", "COM3", "cbPorta", QStringLiteral("Selecione a porta da mini-impressora.")},
    };
    for (const Case &c : cases) {
        QFile::remove(arquivo);
        Arquivo(QStringLiteral("MiniImpressora"), QStringLiteral("fabricante"), QStringLiteral("1"));
        Arquivo(QStringLiteral("MiniImpressora"), QStringLiteral("porta"), QStringLiteral("/dev/ttyS0"));
        Arquivo(QStringLiteral("BALANCA"), QStringLiteral("Modelo"), QStringLiteral("2"));
        Arquivo(QStringLiteral("BALANCA"), QStringLiteral("Porta"), QStringLiteral("/dev/ttyUSB0"));
        Arquivo(QLatin1String(c.secao), QLatin1String(c.chave), QLatin1String(c.valor));
        const QByteArray antes = ConteudoArquivo();
        CarregarTodas();

        QString erro;
        QWidget *foco = nullptr;
        bool todas = true;
        TAbaConfiguracao *recusou = nullptr;
        for (TAbaConfiguracao *a : Abas()) {
            QString e;
            QWidget *f = nullptr;
            if (!a->Validar(e, f) && todas) {
                todas = false;
                erro = e;
                foco = f;
                recusou = a;
            }
        }
        ASSERT_FALSE(todas) << c.chave;
        EXPECT_EQ(c.mensagem, erro) << c.chave;
        ASSERT_NE(nullptr, foco) << c.chave;
        EXPECT_EQ(QLatin1String(c.foco), foco->objectName()) << c.chave;
        // Even when asked to write, the refusing tab writes nothing.
        EXPECT_THROW(recusou->Gravar(), Exception) << c.chave;
        EXPECT_EQ(antes, ConteudoArquivo()) << c.chave;
        EXPECT_EQ(0, LinhasDaTabela()) << c.chave;
    }
}

TEST_F(UfraConfigDispositivosTest, ARateTheUserCannotChangeDoesNotStopTheSaveAndStaysStored)
{
    REQUIRE_TEST_DB();
    // "Nenhuma" disables the rate: the odd stored rate cannot be corrected there, so it stays.
    Arquivo(QStringLiteral("MiniImpressora"), QStringLiteral("baudrate"), QStringLiteral("12345"));
    impressora->Carregar();
    QString erro;
    QWidget *foco = nullptr;
    ASSERT_TRUE(impressora->Validar(erro, foco)) << erro.toStdString();
    impressora->Gravar();
    EXPECT_EQ(QStringLiteral("12345"), LidoDoArquivo(QStringLiteral("MiniImpressora"), QStringLiteral("baudrate")));
    EXPECT_EQ(QStringLiteral("3"), LidoDoArquivo(QStringLiteral("MiniImpressora"), QStringLiteral("fabricante")));
}

TEST_F(UfraConfigDispositivosTest, ASaveStoresEachValueUnderItsKey)
{
    REQUIRE_TEST_DB();
    Sql(QStringLiteral("INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'Caixa Loja'), "
                       "(2, 'B', 'Banco'), (3, 'C', 'Caixa Recarga')"));
    Sql(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) "
                       "VALUES ('1.01', 'Vendas', 'L', 'C', 0), ('1.02', 'Recargas', 'L', 'C', NULL), "
                       "('1.03', 'Transferencia', 'L', 'C', 1), ('1', 'Receitas', 'S', 'C', 0), "
                       "('2.01', 'Compras', 'L', 'D', 0)"));
    Arquivo(QStringLiteral("TEF"), QStringLiteral("Tipo"), QStringLiteral("5"));
    Arquivo(QStringLiteral("BALANCA"), QStringLiteral("Porta"), QStringLiteral("/dev/ttyS12"));
    CarregarTodas();
    EXPECT_EQ(QStringLiteral("D-POS"), Mostra(tef.get(), "rgTEF"));
    EXPECT_EQ(QStringLiteral("/dev/ttyS12"), Mostra(balanca.get(), "cbPortaSerial"));

    // Typed letters turn into capitals except in paths, keys and names compared as typed; the
    // version takes digits and full stops only.
    Digita(sat.get(), "edtVersaoEnt", QStringLiteral("0a.0b8"));
    Digita(sat.get(), "edtAssinatura", QStringLiteral("SGr5kLm+/=="));
    Digita(sat.get(), "edtRedeSSID", QStringLiteral("LojaWifi"));
    Digita(sat.get(), "edtRedeIP", QStringLiteral("abc"));
    Digita(sat.get(), "edtDiretorioXML", QStringLiteral("/srv/cfe/xml/"));
    Marca(sat.get(), "rgEquipamento", 2);
    Escolhe(sat.get(), "cbModelo", 3);
    Escolhe(sat.get(), "cbAmbienteSAT", 0);
    W<QSpinBox>(sat.get(), "spnNumeroCaixa")->setValue(7);
    W<QCheckBox>(sat.get(), "cbDeliveryVFPe")->setChecked(true);
    W<QCheckBox>(sat.get(), "cbImprimeEmUmaLinha")->setChecked(true);
    ConfigDispositivos::EscolherPasta = [](QWidget *, const QString &titulo) {
        return titulo == QStringLiteral("Selecionar pasta para gravação do arquivo de log.")
                   ? QStringLiteral("/var/log/sat")
                   : QString();
    };
    W<QPushButton>(sat.get(), "btnArqLog")->click();
    // A cancelled chooser changes nothing.
    W<QPushButton>(sat.get(), "btnIntegradorInput")->click();

    Escolhe(impressora.get(), "cbFabricante", 2); // "[1] Bematech POS"
    auto *porta = W<QComboBox>(impressora.get(), "cbPorta");
    porta->setCurrentIndex(porta->findText(QStringLiteral("/dev/ttyUSB1")));
    auto *baud = W<QComboBox>(impressora.get(), "cbBaudRate");
    baud->setCurrentIndex(baud->findText(QStringLiteral("115200")));
    Digita(impressora.get(), "edtMensagem", QStringLiteral("obrigado"));

    Digita(recarga.get(), "edtLoginLoja", QStringLiteral("loja7"));
    Digita(recarga.get(), "edtServidor", QStringLiteral("recarga.Exemplo.com.br:4443"));
    W<QSpinBox>(recarga.get(), "spnTempoLimite")->setValue(45);
    auto *contas = W<QComboBox>(recarga.get(), "cbContasCaixaRegarca");
    ASSERT_EQ(2, contas->count()); // credit leaves that are not transfer accounts
    contas->setCurrentIndex(1);
    auto *caixas = W<QComboBox>(recarga.get(), "cbCaixaRecarga");
    ASSERT_EQ(2, caixas->count());
    caixas->setCurrentIndex(1);

    W<QCheckBox>(tef.get(), "cbTef")->setChecked(true);
    Marca(tef.get(), "rgTEF", 1);
    Digita(tef.get(), "edtCodigoLojaDPOS", QStringLiteral("11111111"));
    Digita(tef.get(), "edtCodigoLojaSITEF", QStringLiteral("22222222"));
    Digita(tef.get(), "edtCaminhoCupom", QStringLiteral("/srv/tef/Cupons"));

    auto *modelo = W<QComboBox>(balanca.get(), "cbBalanca");
    modelo->setCurrentIndex(modelo->findText(QStringLiteral("balToledo2180")));
    Escolhe(balanca.get(), "cbParity", 2);

    for (TAbaConfiguracao *a : Abas()) {
        QString erro;
        QWidget *foco = nullptr;
        ASSERT_TRUE(a->Validar(erro, foco)) << erro.toStdString();
        a->Gravar();
    }

    struct Case
    {
        const char *secao, *chave; // a file key when `secao` is a file section, else a table key
        bool tabela;
        QString esperado;
    };
    const QString naoEscolhido = ProgramFolder() + QStringLiteral("Integrador/Input/");
    const Case cases[] = {
        {"sat", "Sat_EquipamentoSAT", false, QStringLiteral("2")},
        {"sat", "Sat_Modelo", false, QStringLiteral("3")},
        {"sat", "Sat_NumeroCaixa", false, QStringLiteral("7")},
        {"sat", "Sat_ArqLog", false, QStringLiteral("/var/log/sat/Sat.txt")},
        {"sat", "Sat_IntegradorInput", false, naoEscolhido},
        {"sat", "Sat_NomeDll", false, ProgramFolder() + QStringLiteral("libsat.so")},
        {"sat", "Rede_Ssid", false, QStringLiteral("LojaWifi")},
        {"sat", "Lan_IP", false, QStringLiteral("ABC")},
        {"sat", "Rede_TipoInter", false, QStringLiteral("0")},
        {"sat", "Proxy_Porta", false, QStringLiteral("0")},
        {"sat", "Impressao_ImprimeEmUmaLinha", false, QStringLiteral("True")},
        {"SAT", "SAT_TPAMB", true, QStringLiteral("0")},
        {"SAT", "SAT_VERSAODADOSENT", true, QStringLiteral("0.08")},
        {"SAT", "ASSINATURA", true, QStringLiteral("SGr5kLm+/==")},
        {"SAT", "SAT_DIRETORIOXML", true, QStringLiteral("/srv/cfe/xml/")},
        {"SAT", "SAT_PAGINADECODIGO", true, QStringLiteral("0")},
        {"SAT", "DELIVERYVFPE", true, QStringLiteral("True")},
        {"MiniImpressora", "fabricante", false, QStringLiteral("1")},
        {"MiniImpressora", "porta", false, QStringLiteral("/dev/ttyUSB1")},
        {"MiniImpressora", "baudrate", false, QStringLiteral("115200")},
        {"MiniImpressora", "impressora", false, QString()},
        {"MiniImpressora", "mensagem", false, QStringLiteral("OBRIGADO")},
        {"MiniImpressora", "BaixaAutomatica", false, QStringLiteral("True")},
        {"MiniImpressora", "PreVisualizarCFeNFCe", false, QStringLiteral("False")},
        {"REGARGA", "LOGINLOJA", true, QStringLiteral("LOJA7")},
        {"REGARGA", "VERSAORECARGA", true, QStringLiteral("3.95")},
        {"REGARGA", "CONTASCAIXAREGARCA", true, QStringLiteral("1.02")},
        {"REGARGA", "CAIXARECARGA", true, QStringLiteral("3")},
        {"REGARGA", "SERVIDOR", true, QStringLiteral("recarga.Exemplo.com.br:4443")},
        {"REGARGA", "TEMPOLIMITE", true, QStringLiteral("45")},
        {"TEF", "AtivarTEF", false, QStringLiteral("True")},
        {"TEF", "Tipo", false, QStringLiteral("1")},
        {"TEF", "CaminhoCupom", false, QStringLiteral("/srv/tef/Cupons")},
        {"TEF", "EnderecoIP", false, QStringLiteral("127.0.0.1")},
        {"TEF", "NumeroTerminal", false, QStringLiteral("SE000001")},
        {"TEF", "PDV", false, QStringLiteral("1")},
        {"TEF", "CODIGOLOJA", true, QStringLiteral("22222222")},
        {"TEF", "CHAVEREQUISICAO", true, QStringLiteral("<ausente>")}, // an empty text leaves no row
        {"BALANCA", "Modelo", false, QStringLiteral("4")},
        {"BALANCA", "Porta", false, QStringLiteral("/dev/ttyS12")},
        {"BALANCA", "Baud", false, QStringLiteral("9600")},
        {"BALANCA", "Data", false, QStringLiteral("8")},
        {"BALANCA", "Parity", false, QStringLiteral("2")},
        {"BALANCA", "Stop", false, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        const QString lido = c.tabela ? Tabela(QLatin1String(c.secao), QLatin1String(c.chave))
                                      : LidoDoArquivo(QLatin1String(c.secao), QLatin1String(c.chave));
        EXPECT_EQ(c.esperado, lido) << c.secao << "/" << c.chave;
    }
}

TEST_F(UfraConfigDispositivosTest, AFailingLogFolderChooserIsLoggedAndShownAndTheFieldKeepsItsValue)
{
    REQUIRE_TEST_DB();
    sat->Carregar();
    const QString antes = Mostra(sat.get(), "edtArqLog");
    ConfigDispositivos::EscolherPasta = [](QWidget *, const QString &) -> QString {
        throw Exception(QStringLiteral("pasta inacessível"));
    };
    W<QPushButton>(sat.get(), "btnArqLog")->click();
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("TfrmConfiguracoes.btnArqLogClick: ")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(antes, Mostra(sat.get(), "edtArqLog"));
    QFile log(ErrorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("TfrmConfiguracoes.btnArqLogClick: pasta inacess"));
}

TEST_F(UfraConfigDispositivosTest, PasswordsAreStoredProtectedAndReadBack)
{
    REQUIRE_TEST_DB();
    CarregarTodas();
    struct Case
    {
        TAbaConfiguracao *aba;
        const char *campo;
        QString senha;
        const char *secao, *chave;
        bool tabela;
    };
    const Case cases[] = {
        {sat.get(), "edtCodigoAtivacao", QStringLiteral("Ativa#2024sat"), "sat", "Sat_CodAtiv", false},
        {sat.get(), "edtRedeCodigo", QStringLiteral("wifi-Secreta9"), "sat", "Rede_Codigo", false},
        {sat.get(), "edtRedeSenha", QStringLiteral("pppoe-Outra7"), "sat", "Rede_Senha", false},
        {sat.get(), "edtProxySenha", QStringLiteral("proxy-Senha5"), "sat", "Proxy_Senha", false},
        {recarga.get(), "edtSenhaPrimaria", QStringLiteral("Recarga!Senha3"), "REGARGA", "SENHAPRIMARIA", true},
    };
    Escolhe(sat.get(), "cbRedeProxy", 1); // the proxy's fields are enabled
    for (const Case &c : cases) {
        auto *e = W<QLineEdit>(c.aba, c.campo);
        EXPECT_EQ(QLineEdit::Password, e->echoMode()) << c.campo;
        Digita(c.aba, c.campo, c.senha);
    }
    for (TAbaConfiguracao *a : Abas()) {
        a->Gravar();
    }
    const QByteArray arquivoTexto = ConteudoArquivo();
    QSqlQuery todas(conexao->Db());
    ASSERT_TRUE(todas.exec(QStringLiteral("SELECT valor FROM configuracoes")));
    QString tabelaTexto;
    while (todas.next()) {
        tabelaTexto += todas.value(0).toString() + QLatin1Char('|');
    }
    for (const Case &c : cases) {
        EXPECT_FALSE(arquivoTexto.contains(c.senha.toUtf8())) << c.campo;
        EXPECT_FALSE(tabelaTexto.contains(c.senha)) << c.campo;
        const QString guardado = c.tabela ? Tabela(QLatin1String(c.secao), QLatin1String(c.chave))
                                          : LidoDoArquivo(QLatin1String(c.secao), QLatin1String(c.chave));
        EXPECT_TRUE(IsProtectedSecret(guardado)) << c.chave << " " << guardado.toStdString();
    }

    // A new screen shows them again as typed (the two network passwords apart).
    TConfigIni::DeleteInstance();
    TfraConfigSAT sat2(*conexao);
    TfraConfigRecarga recarga2(*conexao);
    sat2.Carregar();
    recarga2.Carregar();
    for (const Case &c : cases) {
        QWidget *aba = c.aba == sat.get() ? static_cast<QWidget *>(&sat2) : static_cast<QWidget *>(&recarga2);
        EXPECT_EQ(c.senha, Mostra(aba, c.campo)) << c.campo;
    }
}

TEST_F(UfraConfigDispositivosTest, TheCashChartListTakesLeavesByEntryTypeAndTransferKind)
{
    REQUIRE_TEST_DB();
    Sql(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) "
                       "VALUES ('1.02', 'Recargas', 'L', 'C', NULL), ('1.01', 'Vendas', 'L', 'C', 0), "
                       "('1.03', 'Transf. entrada', 'L', 'C', 1), ('1', 'Receitas', 'S', 'C', 0), "
                       "('2.01', 'Compras', 'L', 'D', 0), ('2.02', 'Transf. saida', 'L', 'D', 1)"));
    struct Case
    {
        const char *tipo;
        int lista;
        QStringList codigos;
    };
    const Case cases[] = {
        {"C", 2, {QStringLiteral("1.01"), QStringLiteral("1.02")}},
        {"C", 1, {QStringLiteral("1.03")}},
        {"D", 0, {QStringLiteral("2.01"), QStringLiteral("2.02")}},
        {"", 1, {QStringLiteral("1.03"), QStringLiteral("2.02")}},
        {"",
         0,
         {QStringLiteral("1.01"), QStringLiteral("1.02"), QStringLiteral("1.03"), QStringLiteral("2.01"),
          QStringLiteral("2.02")}},
    };
    for (const Case &c : cases) {
        QStringList codigos;
        for (const QString &item : GetListaContasCaixa(QLatin1String(c.tipo), c.lista, *conexao)) {
            codigos << item.mid(1, item.indexOf(QLatin1Char(']')) - 1);
        }
        EXPECT_EQ(c.codigos, codigos) << c.tipo << c.lista;
    }
    EXPECT_TRUE(GetListaContasCaixa(QStringLiteral("C"), 2, *conexao).first().endsWith(QStringLiteral("Vendas")));
    EXPECT_THROW(GetListaContasCaixa(QStringLiteral("C' OR 1=1 --"), 0, *conexao), Exception);
}

} // namespace

} // namespace Teste_UfraConfigDispositivos
