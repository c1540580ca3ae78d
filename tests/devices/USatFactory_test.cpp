// The SAT factory over the settings file, the settings table and the company record: no driver
// and nothing configured without equipment, the registered driver configured in the order the
// drivers rely on, one driver until DeleteInstance, the refusals of equipment without a driver,
// and the shell's SatAtual with the main menu's operations over it.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "SatTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UProtecao.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/USatFactory.h"
#include "devices/USatIntegrador.h"
#include "shell/UVariaveisGlobais.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_USatFactory {

class SatFactoryTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::EmptyConfigTable();
        SetProtectionKey(QByteArray(32, 'k'));
        SetConfigFileName(pasta.path() + QStringLiteral("/empresa.cfg"));
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TSatFactory::RegistrarDriver(1, [] { return SatTeste::GetInstance(); });
        TSatFactory::RemoverDriver(2);
        Empresa = TEmpresa();
    }
    void TearDown() override
    {
        ConexaoFixture::TearDown();
        TSat::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TSatFactory::RemoverDriver(1);
        TSatFactory::RemoverDriver(2);
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
        FabricaSat = nullptr;
        SatAtual = nullptr;
        Empresa = TEmpresa();
    }
    ConfigSAT::TSatConfig &config() { return *TConfigSATBlo::GetInstance(conexao.get())->Sat(); }

    QTemporaryDir pasta;
};

TEST_F(SatFactoryTest, NoEquipmentGivesNoDriverAndConfiguresNothing)
{
    REQUIRE_TEST_DB();
    const int antes = SatTeste::Criados;
    EXPECT_FALSE(TSatFactory::GetTSat(conexao.get()));
    EXPECT_TRUE(TSat::InstanceIsNull());
    EXPECT_EQ(antes, SatTeste::Criados);
    EXPECT_FALSE(QFile::exists(pasta.path() + QStringLiteral("/empresa.cfg")));
}

TEST_F(SatFactoryTest, TheRegisteredDriverIsConfiguredInOrderAndStarted)
{
    REQUIRE_TEST_DB();
    Empresa.CNPJ = QStringLiteral("12abc34501de35");
    Empresa.IE = QStringLiteral("12345");
    Empresa.IM = QStringLiteral("778899");
    ConfigSAT::TSatConfig &s = config();
    s.SetEquipamentoSAT(1);
    s.SetModelo(smDinamico_stdcall);
    s.SetArqLog(QStringLiteral("/var/log/sat.txt"));
    s.SetNomeDLL(QStringLiteral("/opt/sat/libsat.so"));
    s.SetCodigoAtivacao(QStringLiteral("ativa-123"));
    s.SetNumeroCaixa(5);
    s.SetIntegradorInput(QStringLiteral("/srv/mfe/in/"));
    s.SetIntegradorOutput(QStringLiteral("/srv/mfe/out/"));
    s.SetTpAmb(taProducao);
    s.SetRegTrib(rtNormal);
    s.SetRegTribIssqn(rtiMEI);
    s.SetIndRateioIssqn(true);
    s.SetPaginaDeCodigo(65001);
    s.SetversaoDadosEnt(QStringLiteral("0,08"));
    s.SetAssinatura(QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
    s.SetDiretorioXML(QStringLiteral("/srv/cfe")); // typed without its separator
    s.SetChaveAcessoValidador(QStringLiteral("chave-validador"));
    s.SetCnpjSoftwareHouse(QStringLiteral("16716114000172"));
    s.SetParesHomologacao(QStringLiteral("12ABC34501DE35=11111111111111"));
    s.Rede()->SettipoInter(stiWIFI);
    s.Rede()->SetSSID(QStringLiteral("Loja"));
    s.Rede()->SetCriptografia(cwfWPA_PERSONAL);
    s.Rede()->Setcodigo(QStringLiteral("wifi-key"));
    s.Rede()->Setusuario(QStringLiteral("ppp"));
    s.Rede()->Setsenha(QStringLiteral("ppp-key"));
    s.Rede()->Lan()->SetTipo(stlIPFIX);
    s.Rede()->Lan()->SetIP(QStringLiteral("10.0.0.9"));
    s.Rede()->Lan()->SetMask(QStringLiteral("255.255.255.0"));
    s.Rede()->Lan()->SetGW(QStringLiteral("10.0.0.1"));
    s.Rede()->Lan()->SetDNS1(QStringLiteral("8.8.8.8"));
    s.Rede()->Lan()->SetDNS2(QStringLiteral("1.1.1.1"));
    s.Rede()->Proxy()->SetProxy(1);
    s.Rede()->Proxy()->SetIp(QStringLiteral("10.0.0.3"));
    s.Rede()->Proxy()->SetPorta(3128);
    s.Rede()->Proxy()->SetUsuario(QStringLiteral("proxy"));
    s.Rede()->Proxy()->SetSenha(QStringLiteral("proxy-key"));
    s.Impressao()->SetImprimeEmUmaLinha(true);

    ISat sat = TSatFactory::GetTSat(conexao.get());
    ASSERT_TRUE(sat);
    auto *d = dynamic_cast<SatTeste *>(sat.get());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ((QStringList{QStringLiteral("SetConfigSat"), QStringLiteral("SetConfigRede"),
                           QStringLiteral("SetConfigImpressao"), QStringLiteral("Iniciar")}),
              d->Chamadas);
    EXPECT_TRUE(d->Ativado());

    const TConfigSat &c = d->ConfigSat;
    EXPECT_EQ(smDinamico_stdcall, c.Modelo);
    EXPECT_EQ(QStringLiteral("/var/log/sat.txt"), c.ArqLog);
    EXPECT_EQ(QStringLiteral("/opt/sat/libsat.so"), c.NomeDLL);
    EXPECT_EQ(QStringLiteral("ativa-123"), c.CodigoAtivacao);
    EXPECT_EQ(5, c.NumeroCaixa);
    EXPECT_EQ(taProducao, c.TpAmb);
    EXPECT_EQ(QStringLiteral("11111111111111"), c.CnpjSH);        // the homologation partner
    EXPECT_EQ(QStringLiteral("12ABC34501DE35"), c.Emitente.CNPJ); // letters kept, upper case
    EXPECT_EQ(QStringLiteral("000000012345"), c.Emitente.IE);     // seven zeros in front
    EXPECT_EQ(QStringLiteral("778899"), c.Emitente.IM);
    EXPECT_EQ(rtNormal, c.Emitente.RegTrib);
    EXPECT_EQ(rtiMEI, c.Emitente.RegTribIssqn);
    EXPECT_TRUE(c.Emitente.RateioIssqn);
    EXPECT_EQ(65001, c.PaginaDeCodigo);
    EXPECT_TRUE(c.EhUTF8);
    EXPECT_EQ(QStringLiteral("0,08"), c.versaoDadosEnt);
    EXPECT_FALSE(c.SalvarCFe || c.SalvarCFeCanc || c.SalvarEnvio || c.SepararPorMes);
    EXPECT_EQ(QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"), c.Assinatura);
    EXPECT_EQ(QStringLiteral("/srv/cfe/CF-e/Env/"), c.DirArquivoEnvio);
    EXPECT_EQ(QStringLiteral("/srv/cfe/CF-e/Aut/"), c.DirArquivoAut);
    EXPECT_EQ(QStringLiteral("/srv/cfe/CF-e/Canc/"), c.DirArquivoCanc);
    EXPECT_EQ(QStringLiteral("/srv/mfe/in/"), c.DirInput);
    EXPECT_EQ(QStringLiteral("/srv/mfe/out/"), c.DirOutput);
    EXPECT_EQ(QStringLiteral("chave-validador"), c.ChaveAcessoValidador);

    const TConfigRede &r = d->ConfigRede;
    EXPECT_EQ(stiWIFI, r.tipoInter);
    EXPECT_EQ(QStringLiteral("Loja"), r.SSID);
    EXPECT_EQ(cwfWPA_PERSONAL, r.Criptografia);
    EXPECT_EQ(QStringLiteral("wifi-key"), r.codigo);
    EXPECT_EQ(QStringLiteral("ppp"), r.usuario);
    EXPECT_EQ(QStringLiteral("ppp-key"), r.senha);
    EXPECT_EQ(stlIPFIX, r.Lan.Tipo);
    EXPECT_EQ(QStringLiteral("10.0.0.9"), r.Lan.IP);
    EXPECT_EQ(QStringLiteral("255.255.255.0"), r.Lan.Mask);
    EXPECT_EQ(QStringLiteral("10.0.0.1"), r.Lan.GW);
    EXPECT_EQ(QStringLiteral("8.8.8.8"), r.Lan.DNS1);
    EXPECT_EQ(QStringLiteral("1.1.1.1"), r.Lan.DNS2);
    EXPECT_EQ(1, r.Proxy.Proxy);
    EXPECT_EQ(QStringLiteral("10.0.0.3"), r.Proxy.Ip);
    EXPECT_EQ(3128, r.Proxy.Porta);
    EXPECT_EQ(QStringLiteral("proxy"), r.Proxy.Usuario);
    EXPECT_EQ(QStringLiteral("proxy-key"), r.Proxy.Senha);

    EXPECT_TRUE(d->ConfigImpressao.ImprimeQRCode);
    EXPECT_TRUE(d->ConfigImpressao.ImprimeEmUmaLinha);

    // One driver until DeleteInstance: a second call configures the same object again.
    const int criados = SatTeste::Criados;
    EXPECT_EQ(sat, TSatFactory::GetTSat(conexao.get()));
    EXPECT_EQ(criados, SatTeste::Criados);
    EXPECT_EQ(8, d->Chamadas.size());
    TSat::DeleteInstance();
    ISat novo = TSatFactory::GetTSat(conexao.get());
    EXPECT_NE(sat, novo);
    EXPECT_EQ(criados + 1, SatTeste::Criados);

    // Without a pair the software house's own CNPJ is sent.
    Empresa.CNPJ = QStringLiteral("14200166000166");
    TSatFactory::GetTSat(conexao.get());
    EXPECT_EQ(QStringLiteral("16716114000172"), dynamic_cast<SatTeste *>(novo.get())->ConfigSat.CnpjSH);
}

// The coupon's regime follows the codes the company's CRT stores, whatever the setting kept:
// CSTs (the normal regime) under CRT 2 and 3, CSOSNs (the Simples Nacional) under CRT 1 and 4;
// without a CRT the setting decides.
TEST_F(SatFactoryTest, TheCouponsRegimeFollowsTheCompanysCrt)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int crt;
        TRegimeTributario guardado;
        TRegimeTributario esperado;
    };
    const Case cases[] = {
        {1, rtNormal, rtSimplesNacional},          {2, rtSimplesNacional, rtNormal},
        {3, rtSimplesNacional, rtNormal},          {4, rtNormal, rtSimplesNacional},
        {0, rtNormal, rtNormal},                   {0, rtSimplesNacional, rtSimplesNacional},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.crt);
        TSat::DeleteInstance();
        Empresa.CRT = c.crt;
        config().SetEquipamentoSAT(1);
        config().SetRegTrib(c.guardado);
        ISat sat = TSatFactory::GetTSat(conexao.get());
        ASSERT_TRUE(sat);
        auto *d = dynamic_cast<SatTeste *>(sat.get());
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(c.esperado, d->ConfigSat.Emitente.RegTrib);
    }
}

TEST_F(SatFactoryTest, EquipmentWithoutADriverIsRefusedAndNoDriverIsHandedOut)
{
    REQUIRE_TEST_DB();
    TSatFactory::RemoverDriver(1);
    struct Case
    {
        const char *equipamento;
        const char *mensagem;
    };
    const Case cases[] = {
        {"1", "TSatFactory.GetTSat: O driver do SAT não está disponível nesta instalação."},
        {"2", "TSatFactory.GetTSat: O driver do MFe não está disponível nesta instalação."},
        {"3", "TSatFactory.GetTSat: Equipamento SAT 3 desconhecido: informe 0 (nenhum), 1 (SAT) ou 2 (MFe)."},
        {"-1", "TSatFactory.GetTSat: Equipamento SAT -1 desconhecido: informe 0 (nenhum), 1 (SAT) ou 2 (MFe)."},
        {"SAT", "TSatFactory.GetTSat: 'SAT' não é um valor inteiro válido."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.equipamento);
        config().WriteValue(QStringLiteral("sat"), QStringLiteral("Sat_EquipamentoSAT"),
                            QString::fromLatin1(c.equipamento));
        try {
            TSatFactory::GetTSat(conexao.get());
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        EXPECT_TRUE(TSat::InstanceIsNull());
    }
}

TEST_F(SatFactoryTest, AFailureOfTheDriverIsRaisedWithTheFactorysPrefix)
{
    REQUIRE_TEST_DB();
    config().SetEquipamentoSAT(1);
    auto *d = dynamic_cast<SatTeste *>(SatTeste::GetInstance().get());
    d->FalharIniciar = true;
    try {
        TSatFactory::GetTSat(conexao.get());
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TSatFactory.GetTSat: o equipamento não respondeu"), e.message());
    }
    // A registered creator that makes nothing is refused too.
    TSatFactory::RegistrarDriver(1, [] { return ISat(); });
    EXPECT_THROW(TSatFactory::GetTSat(conexao.get()), Exception);
}

TEST_F(SatFactoryTest, TheShellHoldsTheDriverAndTheMenuWorksOnIt)
{
    REQUIRE_TEST_DB();
    InstalarFabricaSat();
    ASSERT_TRUE(FabricaSat);
    EXPECT_EQ(nullptr, FabricaSat(*conexao)); // no equipment
    EXPECT_FALSE(GetSatAtual());

    config().SetEquipamentoSAT(1);
    std::unique_ptr<ISatAtual> atual = FabricaSat(*conexao);
    ASSERT_NE(nullptr, atual);
    SatAtual = atual.get();
    ISat sat = GetSatAtual();
    ASSERT_TRUE(sat);
    EXPECT_EQ(SatTeste::GetInstance(), sat);
    auto *d = dynamic_cast<SatTeste *>(sat.get());

    auto *menu = dynamic_cast<ISatMenu *>(atual.get());
    ASSERT_NE(nullptr, menu);
    d->Resposta = TResposta(7, QString(), 9000, 0, QStringLiteral("Teste fim a fim realizado"), 0, QString(), {},
                            QString(), QString());
    menu->TesteFimAFim();
    const TRespostaSat r = menu->GetResposta();
    EXPECT_EQ(9000, r.CodigoDeRetorno);
    EXPECT_EQ(QStringLiteral("Teste fim a fim realizado"), r.MensagemRetorno);
    EXPECT_EQ(QStringLiteral("08000 SAT em operação"), menu->ConsultarSat());
    menu->ExtrairLogs(QStringLiteral("/tmp/SAT_LOG.txt"));
    menu->BloquearSat();

    const QDateTime momento(QDate(2024, 6, 3), QTime(8, 15, 0));
    d->Status = std::make_unique<TSatStatus>(
        QStringLiteral("900004019"), QStringLiteral("00:11:22:33:44:55"), sslNAO_CONECTADO, snbMEDIO,
        QStringLiteral("4 MB"), QStringLiteral("1 MB"), momento, QStringLiteral("01.02.03"), QStringLiteral("0.08"),
        QStringLiteral("CFe3"), QStringLiteral("CFe1"), QStringLiteral("CFe3"), momento, momento,
        QDateTime(QDate(2023, 1, 2), QTime()), QDateTime(QDate(2028, 1, 2), QTime()), sepBLOQUEIO_DESATIVACAO);
    const TStatusOperacionalSat st = menu->GetStatusOperacional();
    EXPECT_EQ(QStringLiteral("900004019"), st.NSERIE);
    EXPECT_EQ(QStringLiteral("Não Conectado"), st.STATUS_LAN);
    EXPECT_EQ(QStringLiteral("Médio"), st.NIVEL_BATERIA);
    EXPECT_EQ(QStringLiteral("BLoqueio desativação"), st.ESTADO_OPERACAO);
    EXPECT_EQ(momento, st.DH_ATUAL);
    EXPECT_EQ(QDate(2028, 1, 2), st.CERT_VENCIMENTO);
    EXPECT_EQ(QStringLiteral("0.08"), st.VER_LAYOUT);
    EXPECT_TRUE(d->Chamadas.contains(QStringLiteral("TesteFimAFim")));
    EXPECT_TRUE(d->Chamadas.contains(QStringLiteral("ExtrairLogs /tmp/SAT_LOG.txt")));
    EXPECT_TRUE(d->Chamadas.contains(QStringLiteral("BloquearSat")));

    // Dropping the shell's holder and the process's reference ends the driver.
    std::weak_ptr<TSat> fim = sat;
    sat.reset();
    d = nullptr;
    SatAtual = nullptr;
    atual.reset();
    TSat::DeleteInstance();
    EXPECT_TRUE(fim.expired());
}

TEST_F(SatFactoryTest, TheProgramsDriversAreRegisteredByEquipment)
{
    REQUIRE_TEST_DB();
    RegistrarDriversSat();
    ConfigSAT::TSatConfig &s = config();
    s.SetDiretorioXML(pasta.path() + QStringLiteral("/xml/"));
    s.SetversaoDadosEnt(QStringLiteral("0.07"));
    // Integrator folders that do not exist: the start fails at once, and the MF-e driver says so.
    s.SetIntegradorInput(pasta.path() + QStringLiteral("/sem-integrador/in/"));
    s.SetIntegradorOutput(pasta.path() + QStringLiteral("/sem-integrador/out/"));
    s.SetEquipamentoSAT(2);
    ISat mfe = TSatFactory::GetTSat(conexao.get());
    ASSERT_NE(nullptr, dynamic_cast<TSatIntegrador *>(mfe.get()));
    EXPECT_EQ(mfe_Integrador_XML, mfe->GetConfigSat()->Modelo);
    EXPECT_TRUE(mfe->GetResposta()->MensagemRetorno().contains(QStringLiteral("Integrador")));
    mfe.reset();
    TSat::DeleteInstance();

    // The device driver refuses a library that is not there, through the factory's message.
    s.SetEquipamentoSAT(1);
    s.SetNomeDLL(pasta.path() + QStringLiteral("/nao-existe/libsat.so"));
    try {
        TSatFactory::GetTSat(conexao.get());
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TSatFactory.GetTSat: Biblioteca do SAT: ")))
            << e.message().toStdString();
    }
}

} // namespace Teste_USatFactory
