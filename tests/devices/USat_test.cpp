// The SAT driver interface's records and the process's one driver: the status texts, the reply
// that keeps its own copy of the fields, the cleared configuration, the refusal of a driver built
// directly, and one driver until DeleteInstance.
#include "SatTeste.h"
#include "core/Exception.h"
#include "devices/USat.h"

#include <gtest/gtest.h>

TEST(SatStatus, TextsOfEveryValue)
{
    struct CaseEstado
    {
        TSatEstadoOperacao valor;
        const char *texto;
    };
    const CaseEstado estados[] = {
        {sepDESBLOQUEADO, "Desbloqueado"},
        {sepBLOQUEIO_SEFAZ, "Bloqueio SEFAZ"},
        {sepBLOQUEIO_CONTRIBUINTE, "Bloqueio contribuinte"},
        {sepBLOQUEIO_AUTONOMO, "Bloqueio autonomo"},
        {sepBLOQUEIO_DESATIVACAO, "BLoqueio desativação"},
    };
    for (const CaseEstado &c : estados) {
        EXPECT_EQ(QString::fromUtf8(c.texto), TSatStatus::EstadoOperacaoToStr(c.valor));
    }
    EXPECT_EQ(QStringLiteral("Conectado"), TSatStatus::StatusLanToStr(sslCONECTADO));
    EXPECT_EQ(QStringLiteral("Não Conectado"), TSatStatus::StatusLanToStr(sslNAO_CONECTADO));
    EXPECT_EQ(QStringLiteral("Alto"), TSatStatus::NivelBateriaToStr(snbALTO));
    EXPECT_EQ(QStringLiteral("Médio"), TSatStatus::NivelBateriaToStr(snbMEDIO));
    EXPECT_EQ(QStringLiteral("Baixo"), TSatStatus::NivelBateriaToStr(snbBAIXO));

    const QDateTime agora(QDate(2024, 5, 2), QTime(9, 30, 15));
    const TSatStatus s(QStringLiteral("900004019"), QStringLiteral("00:11:22"), sslNAO_CONECTADO, snbMEDIO,
                       QStringLiteral("4 MB"), QStringLiteral("1 MB"), agora, QStringLiteral("01.00.00"),
                       QStringLiteral("0.08"), QStringLiteral("CFe123"), QStringLiteral("CFe100"),
                       QStringLiteral("CFe123"), agora.addSecs(-60), agora.addDays(-1), agora.addYears(-1),
                       agora.addYears(4), sepBLOQUEIO_DESATIVACAO);
    EXPECT_EQ(QStringLiteral("BLoqueio desativação"), s.EstadoOperacaoToStr());
    EXPECT_EQ(QStringLiteral("Médio"), s.NivelBateriaToStr());
    EXPECT_EQ(QStringLiteral("Não Conectado"), s.StatusLanToStr());
    EXPECT_EQ(QStringLiteral("900004019"), s.NumeroSerie());
    EXPECT_EQ(QStringLiteral("0.08"), s.VersaoLayout());
    EXPECT_EQ(agora.addYears(4), s.CertVencimento());
    EXPECT_EQ(agora.addSecs(-60), s.DhCFe());

    const TSatStatus vazio;
    EXPECT_EQ(sslCONECTADO, vazio.LanStatus());
    EXPECT_EQ(snbALTO, vazio.NivelBateria());
    EXPECT_EQ(sepDESBLOQUEADO, vazio.EstadoOperacao());
    EXPECT_TRUE(vazio.NumeroSerie().isEmpty());
}

TEST(Resposta, KeepsItsOwnCopyOfTheFieldsAndClearsCodeAndMessage)
{
    QStringList campos = {QStringLiteral("123"), QStringLiteral("06000"), QStringLiteral("0000"),
                          QStringLiteral("Emitido com sucesso")};
    TResposta r(123, QStringLiteral("CFe3515"), 6000, 0, QStringLiteral("Emitido com sucesso"), 0, QString(), campos,
                campos.join(QLatin1Char('|')), QStringLiteral("<CFe/>"));
    campos.clear();
    ASSERT_EQ(4, r.RetornoLst().size());
    EXPECT_EQ(QStringLiteral("06000"), r.RetornoLst().at(1));
    EXPECT_EQ(QStringLiteral("123|06000|0000|Emitido com sucesso"), r.RetornoStr());
    r.SetMensagemRetorno(QStringLiteral("outra"));
    EXPECT_EQ(QStringLiteral("outra"), r.MensagemRetorno());
    r.Clear();
    EXPECT_EQ(0, r.CodigoDeRetorno());
    EXPECT_TRUE(r.MensagemRetorno().isEmpty());
    EXPECT_EQ(123, r.NumeroSessao());
    EXPECT_EQ(QStringLiteral("<CFe/>"), r.Dados());
}

TEST(ConfigSat, ClearRestoresTheStartingValues)
{
    TConfigSat c;
    c.Modelo = smDinamico_stdcall;
    c.TpAmb = taProducao;
    c.NumeroCaixa = 4;
    c.PaginaDeCodigo = 65001;
    c.EhUTF8 = true;
    c.SalvarCFe = c.SalvarCFeCanc = c.SalvarEnvio = c.SepararPorMes = true;
    c.Emitente.RegTrib = rtNormal;
    c.Emitente.RegTribIssqn = rtiMEI;
    c.Emitente.RateioIssqn = true;
    c.Emitente.CNPJ = QStringLiteral("14200166000166");
    c.Assinatura = QStringLiteral("x");
    c.Clear();
    EXPECT_EQ(smNenhum, c.Modelo);
    EXPECT_EQ(taHomologacao, c.TpAmb);
    EXPECT_EQ(0, c.NumeroCaixa);
    EXPECT_EQ(0, c.PaginaDeCodigo);
    EXPECT_FALSE(c.EhUTF8 || c.SalvarCFe || c.SalvarCFeCanc || c.SalvarEnvio || c.SepararPorMes);
    EXPECT_EQ(rtSimplesNacional, c.Emitente.RegTrib);
    EXPECT_EQ(rtiNenhum, c.Emitente.RegTribIssqn);
    EXPECT_FALSE(c.Emitente.RateioIssqn);
    EXPECT_TRUE(c.Emitente.CNPJ.isEmpty() && c.Assinatura.isEmpty());

    TConfigRede r;
    r.tipoInter = stiWIFI;
    r.Criptografia = cwfWPA_ENTERPRISE;
    r.Lan.Tipo = stlIPFIX;
    r.Lan.IP = QStringLiteral("10.0.0.2");
    r.Proxy.Porta = 3128;
    r.Clear();
    EXPECT_EQ(stiETHE, r.tipoInter);
    EXPECT_EQ(cwfNONE, r.Criptografia);
    EXPECT_EQ(stlDHCP, r.Lan.Tipo);
    EXPECT_TRUE(r.Lan.IP.isEmpty());
    EXPECT_EQ(0, r.Proxy.Porta);
}

TEST(Sat, ADriverBuiltDirectlyIsRefused)
{
    try {
        SatTeste direto;
        ADD_FAILURE() << "built directly";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Para obter um TSat invoque o método GetIntance"), e.message());
    }
}

TEST(Sat, OneDriverUntilDeleteInstance)
{
    TSat::DeleteInstance();
    EXPECT_TRUE(TSat::InstanceIsNull());
    const int antes = SatTeste::Criados;
    ISat um = SatTeste::GetInstance();
    ASSERT_TRUE(um);
    EXPECT_FALSE(TSat::InstanceIsNull());
    EXPECT_EQ(um, SatTeste::GetInstance());
    EXPECT_EQ(antes + 1, SatTeste::Criados);

    TSat::DeleteInstance();
    EXPECT_TRUE(TSat::InstanceIsNull());
    // A holder keeps the old driver alive; the next GetInstance makes a new one.
    std::weak_ptr<TSat> velho = um;
    ISat dois = SatTeste::GetInstance();
    EXPECT_NE(um, dois);
    EXPECT_EQ(antes + 2, SatTeste::Criados);
    um.reset();
    EXPECT_TRUE(velho.expired());
    dois.reset();
    TSat::DeleteInstance();
}
