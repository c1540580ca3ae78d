// The SAT settings over two workstations' settings files and one company database: the file keys
// seen only by the workstation that wrote them, the table keys by both, the defaults of a new
// company, the protected credentials (the validator key never readable in the table, a clear
// value still read and protected at the next write), and the conversion errors.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UProtecao.h"
#include "devices/Blo.ConfigSAT.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_Blo_ConfigSAT {

// A workstation: its program folder and its settings file, and a connection of its own.
struct ConfigSATEstacao
{
    QTemporaryDir pasta;
    std::unique_ptr<TConexao> conexao;
    QString arquivo() const { return pasta.path() + QStringLiteral("/empresa.cfg"); }
};

class ConfigSATTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        TestDb::EmptyConfigTable();
        SetProtectionKey(QByteArray(32, 'k'));
        for (ConfigSATEstacao *e : {&a, &b}) {
            e->conexao = MakeTestConexao();
            e->conexao->Connect();
        }
        usar(a);
    }
    void TearDown() override
    {
        TConfigSATBlo::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
        for (ConfigSATEstacao *e : {&a, &b}) {
            if (e->conexao && e->conexao->Connected()) {
                e->conexao->Rollback();
            }
        }
    }
    // The process as that workstation: its file, its program folder, its connection.
    ConfigSAT::TSatConfig &usar(ConfigSATEstacao &e)
    {
        TConfigSATBlo::DeleteInstance();
        SetConfigFileName(e.arquivo());
        qputenv("KELMORA_HOME", QFile::encodeName(e.pasta.path()));
        return *TConfigSATBlo::GetInstance(e.conexao.get())->Sat();
    }
    QString arquivoTexto(const ConfigSATEstacao &e) const
    {
        QFile f(e.arquivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ConfigSATEstacao a, b;
};

TEST_F(ConfigSATTest, ANewCompanyReadsTheDefaults)
{
    REQUIRE_TEST_DB();
    ConfigSAT::TSatConfig &s = usar(a);
    const QString pasta = ProgramFolder();
    EXPECT_EQ(QDir::cleanPath(a.pasta.path()) + QLatin1Char('/'), pasta);
    EXPECT_EQ(0, s.EquipamentoSAT());
    EXPECT_EQ(smDinamico_cdecl, s.Modelo());
    EXPECT_EQ(pasta + QStringLiteral("Log/Sat.txt"), s.ArqLog());
    EXPECT_EQ(pasta + QStringLiteral("libsat.so"), s.NomeDLL());
    EXPECT_EQ(QString(), s.CodigoAtivacao());
    EXPECT_EQ(0, s.NumeroCaixa());
    EXPECT_EQ(pasta + QStringLiteral("Integrador/Input/"), s.IntegradorInput());
    EXPECT_EQ(pasta + QStringLiteral("Integrador/Output/"), s.IntegradorOutput());
    EXPECT_EQ(rtSimplesNacional, s.RegTrib());
    EXPECT_EQ(rtiNenhum, s.RegTribIssqn());
    EXPECT_FALSE(s.IndRateioIssqn());
    EXPECT_EQ(taHomologacao, s.TpAmb());
    EXPECT_EQ(0, s.PaginaDeCodigo());
    EXPECT_EQ(QString(), s.versaoDadosEnt());
    EXPECT_EQ(QString(), s.Assinatura());
    EXPECT_EQ(pasta, s.DiretorioXML());
    EXPECT_EQ(QString(), s.ChaveAcessoValidador());
    EXPECT_FALSE(s.Impressao()->ImprimeEmUmaLinha());
    EXPECT_EQ(stiETHE, s.Rede()->tipoInter());
    EXPECT_EQ(cwfNONE, s.Rede()->Criptografia());
    EXPECT_EQ(stlDHCP, s.Rede()->Lan()->Tipo());
    EXPECT_EQ(0, s.Rede()->Proxy()->Proxy());
    EXPECT_EQ(0, s.Rede()->Proxy()->Porta());
    // The keys of our own: nothing built in.
    EXPECT_EQ(QString(), s.CnpjSoftwareHouse());
    EXPECT_EQ(QString(), s.ParesHomologacao());
    EXPECT_EQ(QString(), s.NomeSoftwareHouse());
    EXPECT_EQ(QString(), s.SiteSoftwareHouse());
    EXPECT_EQ(QString(), s.CpfConsumidorTeste());
    EXPECT_EQ(QString(), s.NomeConsumidorTeste());
    // Reading wrote nothing.
    EXPECT_EQ(0, TestDb::ConfigRowCount());
    EXPECT_FALSE(QFile::exists(a.arquivo()));

    // Another workstation installed elsewhere has its own archive base.
    EXPECT_EQ(QDir::cleanPath(b.pasta.path()) + QLatin1Char('/'), usar(b).DiretorioXML());
}

TEST_F(ConfigSATTest, FileKeysStayOnTheirWorkstationAndTableKeysReachBoth)
{
    REQUIRE_TEST_DB();
    ConfigSAT::TSatConfig &sa = usar(a);
    sa.SetEquipamentoSAT(2);
    sa.SetModelo(mfe_Integrador_XML);
    sa.SetNumeroCaixa(12);
    sa.Rede()->Lan()->SetIP(QStringLiteral("10.0.0.9"));
    sa.Impressao()->SetImprimeEmUmaLinha(true);
    sa.SetTpAmb(taProducao);
    sa.SetRegTrib(rtNormal);
    sa.SetversaoDadosEnt(QStringLiteral("0.08"));
    EXPECT_EQ(2, sa.EquipamentoSAT()); // seen at the next read
    EXPECT_EQ(taProducao, sa.TpAmb());
    a.conexao->Commit();

    ConfigSAT::TSatConfig &sb = usar(b);
    EXPECT_EQ(0, sb.EquipamentoSAT());
    EXPECT_EQ(smDinamico_cdecl, sb.Modelo());
    EXPECT_EQ(0, sb.NumeroCaixa());
    EXPECT_EQ(QString(), sb.Rede()->Lan()->IP());
    EXPECT_FALSE(sb.Impressao()->ImprimeEmUmaLinha());
    EXPECT_EQ(taProducao, sb.TpAmb());
    EXPECT_EQ(rtNormal, sb.RegTrib());
    EXPECT_EQ(QStringLiteral("0.08"), sb.versaoDadosEnt());

    // A write of the other workstation is seen at the next read, without a new object.
    sb.SetTpAmb(taHomologacao);
    b.conexao->Commit();
    ConfigSAT::TSatConfig &sa2 = usar(a);
    EXPECT_EQ(taHomologacao, sa2.TpAmb());
    EXPECT_EQ(2, sa2.EquipamentoSAT());

    // The stored forms: positions as numbers, Booleans as True/False.
    EXPECT_TRUE(arquivoTexto(a).contains(QStringLiteral("Sat_EquipamentoSAT=2")));
    EXPECT_TRUE(arquivoTexto(a).contains(QStringLiteral("Impressao_ImprimeEmUmaLinha=True")));
    EXPECT_EQ(QStringLiteral("1"), TestDb::StoredConfig(QStringLiteral("SAT"), QStringLiteral("SAT_TPAMB")).toString());
}

TEST_F(ConfigSATTest, CredentialsAreKeptProtectedAndAClearValueIsStillRead)
{
    REQUIRE_TEST_DB();
    ConfigSAT::TSatConfig &s = usar(a);
    const QString chave = QStringLiteral("chave-do-validador-25cfe2c1");
    s.SetChaveAcessoValidador(chave);
    a.conexao->Commit();
    const QString gravada =
        TestDb::StoredConfig(QStringLiteral("SAT"), QStringLiteral("SAT_CHAVEACESSOVALIDADOR")).toString();
    EXPECT_TRUE(IsProtectedSecret(gravada)) << gravada.toStdString();
    EXPECT_FALSE(gravada.contains(QStringLiteral("25cfe2c1")));
    EXPECT_EQ(chave, s.ChaveAcessoValidador());
    // The settings screen writes through the same catalogue entry.
    SetCfgText(*a.conexao, Cfg::SAT_Sat_ChaveAcessoValidador, QStringLiteral("outra-chave"), true);
    EXPECT_FALSE(TestDb::StoredConfig(QStringLiteral("SAT"), QStringLiteral("SAT_CHAVEACESSOVALIDADOR"))
                     .toString()
                     .contains(QStringLiteral("outra")));
    EXPECT_EQ(QStringLiteral("outra-chave"), usar(b).ChaveAcessoValidador());

    // A value an older installation stored in the clear is read, and protected when written again.
    TestDb::Exec(QStringLiteral("UPDATE configuracoes SET valor = 'chave-antiga' "
                                "WHERE grupo = 'SAT' AND chave = 'SAT_CHAVEACESSOVALIDADOR'"));
    ConfigSAT::TSatConfig &s2 = usar(a);
    EXPECT_EQ(QStringLiteral("chave-antiga"), s2.ChaveAcessoValidador());
    s2.SetChaveAcessoValidador(s2.ChaveAcessoValidador());
    a.conexao->Commit();
    EXPECT_TRUE(IsProtectedSecret(
        TestDb::StoredConfig(QStringLiteral("SAT"), QStringLiteral("SAT_CHAVEACESSOVALIDADOR")).toString()));

    // The file's credentials.
    struct Case
    {
        const char *chave;
        std::function<void(const QString &)> gravar;
        std::function<QString()> ler;
    };
    const Case cases[] = {
        {"Sat_CodAtiv", [&](const QString &v) { s2.SetCodigoAtivacao(v); }, [&] { return s2.CodigoAtivacao(); }},
        {"Rede_Codigo", [&](const QString &v) { s2.Rede()->Setcodigo(v); }, [&] { return s2.Rede()->codigo(); }},
        {"Rede_Senha", [&](const QString &v) { s2.Rede()->Setsenha(v); }, [&] { return s2.Rede()->senha(); }},
        {"Proxy_Senha", [&](const QString &v) { s2.Rede()->Proxy()->SetSenha(v); },
         [&] { return s2.Rede()->Proxy()->Senha(); }},
    };
    for (const Case &c : cases) {
        const QString valor = QStringLiteral("segredo-%1-x9").arg(QLatin1String(c.chave));
        c.gravar(valor);
        EXPECT_EQ(valor, c.ler()) << c.chave;
        EXPECT_FALSE(arquivoTexto(a).contains(valor)) << c.chave;
    }
    // A clear value in the file is read as it is.
    QFile fb(b.arquivo());
    ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
    fb.write("[sat]\nSat_CodAtiv=ativacao-em-claro\n");
    fb.close();
    EXPECT_EQ(QStringLiteral("ativacao-em-claro"), usar(b).CodigoAtivacao());
}

TEST_F(ConfigSATTest, ValuesThatDoNotConvertRaiseToTheReader)
{
    REQUIRE_TEST_DB();
    QFile f(a.arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SAT]\nSat_EquipamentoSAT=dois\nSat_Modelo=7\nImpressao_ImprimeEmUmaLinha=talvez\n"
            "Lan_Tipo=-1\nSat_NumeroCaixa= 3 \n");
    f.close();
    ConfigSAT::TSatConfig &s = usar(a);
    EXPECT_THROW(s.EquipamentoSAT(), EConvertError);
    EXPECT_THROW(s.Modelo(), EConvertError);
    EXPECT_THROW(s.Impressao()->ImprimeEmUmaLinha(), EConvertError);
    EXPECT_THROW(s.Rede()->Lan()->Tipo(), EConvertError);
    EXPECT_EQ(3, s.NumeroCaixa()); // the section's name and blanks around a number do not matter
    TestDb::Exec(QStringLiteral("INSERT INTO configuracoes VALUES ('SAT', 'SAT_TPAMB', 'prod'), "
                                "('SAT', 'SAT_REGTRIBISSQN', '9')"));
    EXPECT_THROW(s.TpAmb(), EConvertError);
    EXPECT_THROW(s.RegTribIssqn(), EConvertError);
}

TEST_F(ConfigSATTest, TheSoftwareHouseOfAnEmitterComesFromTheHomologationPairs)
{
    REQUIRE_TEST_DB();
    ConfigSAT::TSatConfig &s = usar(a);
    s.SetCnpjSoftwareHouse(QStringLiteral("16.716.114/0001-72"));
    s.SetParesHomologacao(QStringLiteral("11.111.111/1111-11 = 22222222222222; 12ABC34501DE35=33333333333333;"));
    struct Case
    {
        const char *emitente, *softwareHouse;
    };
    const Case cases[] = {
        {"11111111111111", "22222222222222"},
        {"12abc34501de35", "33333333333333"}, // alphanumeric CNPJs compare in upper case
        {"99999999999999", "16716114000172"},
        {"", "16716114000172"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.softwareHouse), s.CnpjSoftwareHousePara(QString::fromLatin1(c.emitente)))
            << c.emitente;
    }
}

TEST(ConfigSATBlo, DirectConstructionIsRefusedAndOneObjectServesTheProcess)
{
    // Deleting one is refused when compiling; building one is refused when it runs.
    try {
        TConfigSATBlo *direto = new TConfigSATBlo;
        ADD_FAILURE() << "built directly " << direto;
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Para obter um TConfigSATBlo invoque o método GetInstance"), e.message());
    }
    TConfigSATBlo::DeleteInstance();
    try {
        TConfigSATBlo::GetInstance(nullptr); // no connection and no data module
        ADD_FAILURE() << "built without a connection";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TConfigSATBlo.GetInstance: Informe a conexão."), e.message());
    }
    TConexao conexao;
    TConfigSATBlo *um = TConfigSATBlo::GetInstance(&conexao);
    EXPECT_EQ(um, TConfigSATBlo::GetInstance());
    TConfigSATBlo::DeleteInstance();
}

} // namespace Teste_Blo_ConfigSAT
