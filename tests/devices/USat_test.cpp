// The SAT driver interface's records and the process's one driver: the status texts, the reply
// that keeps its own copy of the fields, the cleared configuration, the refusal of a driver built
// directly, and one driver until DeleteInstance.
#include "SatDriverTeste.h"
#include "SatTeste.h"
#include "core/Exception.h"
#include "devices/USat.h"

#include <gtest/gtest.h>

namespace Teste_USat {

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

// ---- The services the drivers share

namespace {

// A driver of the tests that opens the shared services to them.
class SatServicos : public SatTeste
{
public:
    explicit SatServicos(TCriacao c) : SatTeste(c) {}
    static std::shared_ptr<SatServicos> Criar()
    {
        return std::static_pointer_cast<SatServicos>(ObterInstancia<SatServicos>());
    }
    using TSat::CodigoBandeira;
    using TSat::GuardarConfigSat;
    using TSat::IniciarComum;
    using TSat::ProximoNumeroSessao;
    using TSat::SalvarXML;
    using TSat::tdAutorizado;
    using TSat::tdEnvio;
    using TSat::tdEnvioCancelamento;
    TReturnList<QString> GetXMLsPeriodo(const QDate &a, const QDate &b) override { return TSat::GetXMLsPeriodo(a, b); }
};

class SatServicosTest : public SatPastasFixture
{
protected:
    void SetUp() override
    {
        SatPastasFixture::SetUp();
        sat = SatServicos::Criar();
        sat->GuardarConfigSat(Config());
    }
    std::shared_ptr<SatServicos> sat;
};

const char *const IdValido = "CFe35240614200166000166599000040190001234567891";

} // namespace

TEST_F(SatServicosTest, SessionNumbersCountOnAndWrapAfter999999)
{
    TConfigIni::GetInstance()->SAT()->SetNumeroSessao(5);
    EXPECT_EQ(6, SatServicos::ProximoNumeroSessao());
    TConfigIni::GetInstance()->SAT()->SetNumeroSessao(999999);
    EXPECT_EQ(1, SatServicos::ProximoNumeroSessao());
    TConfigIni::DeleteInstance();
    EXPECT_EQ(1, TConfigIni::GetInstance()->SAT()->NumeroSessao());
}

TEST_F(SatServicosTest, DocumentsAreArchivedByMonthUnderTheirNames)
{
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    const QString a = sat->SalvarXML(QStringLiteral("<CFe>\n<a/>\n</CFe>"), QString(), SatServicos::tdEnvio);
    const QString b = sat->SalvarXML(QStringLiteral("<CFe><b/></CFe>"), QString(), SatServicos::tdEnvio);
    const QString c = sat->SalvarXML(QStringLiteral("<CFeCanc/>"), QString(), SatServicos::tdEnvioCancelamento);
    const QString d = sat->SalvarXML(QStringLiteral("<CFe/>"), QLatin1String(IdValido), SatServicos::tdAutorizado);
    const QRegularExpression envio(QStringLiteral("/xml/CF-e/Env/%1/AD[0-9]{14}(-[0-9]+)?-cfe\\.xml$").arg(mes));
    EXPECT_TRUE(envio.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(envio.match(b).hasMatch()) << b.toStdString();
    // Two requests never share a file, even within one second.
    EXPECT_NE(a, b);
    EXPECT_EQ(QStringLiteral("<CFe>\r\n<a/>\r\n</CFe>"), Ler(a));
    EXPECT_EQ(QStringLiteral("<CFe><b/></CFe>"), Ler(b));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/xml/CF-e/Env/%1/ADC[0-9]{14}-cfe\\.xml$").arg(mes)).match(c).hasMatch());
    EXPECT_EQ(Caminho(QStringLiteral("xml/CF-e/Aut/%1/%2-cfe.xml").arg(mes, QLatin1String(IdValido))), d);

    for (const char *id : {"CFe123", "../../etc/passwd", "CFe3524061420016600016659900004019000123456789/", ""}) {
        EXPECT_THROW(sat->SalvarXML(QStringLiteral("<CFe/>"), QLatin1String(id), SatServicos::tdAutorizado), ESat)
            << id;
    }
}

TEST_F(SatServicosTest, MonthFoldersOfAPeriod)
{
    for (const char *p : {"Aut/202501", "Aut/202502", "Aut/202503", "Canc/202502", "Aut/202504"}) {
        QDir().mkpath(Caminho(QStringLiteral("xml/CF-e/") + QLatin1String(p)));
    }
    const QString aut = Caminho(QStringLiteral("xml/CF-e/Aut/"));
    const QString canc = Caminho(QStringLiteral("xml/CF-e/Canc/"));
    struct Case
    {
        QDate inicio, fim;
        QStringList pastas;
    };
    const Case cases[] = {
        {QDate(2025, 1, 15), QDate(2025, 3, 3), {aut + "202501/", aut + "202502/", canc + "202502/", aut + "202503/"}},
        {QDate(2025, 1, 31), QDate(2025, 2, 28), {aut + "202501/", aut + "202502/", canc + "202502/"}},
    };
    for (const Case &c : cases) {
        const TReturnList<QString> r = sat->GetXMLsPeriodo(c.inicio, c.fim);
        EXPECT_FALSE(r.HasError);
        EXPECT_EQ(c.pastas, *r.Value);
    }
    const TReturnList<QString> nada = sat->GetXMLsPeriodo(QDate(2020, 1, 1), QDate(2020, 12, 31));
    EXPECT_TRUE(nada.HasError);
    EXPECT_TRUE(nada.Value->isEmpty());
}

TEST(SatBandeira, CodesOfBrandTexts)
{
    struct Case
    {
        const char *texto, *codigo;
    };
    const Case cases[] = {{"7", "7"},
                          {"1", "1"},
                          {"10", "99"},
                          {"0", "99"},
                          {"Visa Crédito", "1"},
                          {"mastercard", "2"},
                          {"MAESTRO", "2"},
                          {"American Express", "3"},
                          {"Sorocred", "4"},
                          {"Diners Club", "5"},
                          {"Elo Débito", "6"},
                          {"Hipercard", "7"},
                          {"Aura", "8"},
                          {"Cabal", "9"},
                          {"Banricompras", "99"}};
    for (const Case &c : cases) {
        EXPECT_EQ(QLatin1String(c.codigo), SatServicos::CodigoBandeira(QString::fromUtf8(c.texto))) << c.texto;
    }
}

TEST_F(SatServicosTest, TheStartRemovesOnlyTheIntegratorsOwnFiles)
{
    const QString in = Caminho(QStringLiteral("in/"));
    const QString fora = Caminho(QStringLiteral("fora.xml"));
    for (const QString &f : {in + "kelmora-1.xml", in + "kelmora-2.tmp", in + "outro.xml", in + ".kelmora-3.xml",
                             Caminho(QStringLiteral("out/kelmora-4.xml")), fora}) {
        QFile a(f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(in + "kelmora-pasta.xml");
    ASSERT_TRUE(QFile::link(fora, in + "kelmora-link.xml"));
    sat->IniciarComum();
    EXPECT_EQ((QStringList{".kelmora-3.xml", "kelmora-link.xml", "kelmora-pasta.xml", "outro.xml"}),
              QDir(in).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name));
    EXPECT_TRUE(QDir(Caminho(QStringLiteral("out"))).isEmpty());
    EXPECT_TRUE(QFile::exists(fora));

    // Folders that are never cleared.
    const QString recusadas[] = {QStringLiteral("/"), QDir::homePath(), pasta.path(),
                                 Caminho(QStringLiteral("xml/CF-e/Aut/"))};
    for (const QString &p : recusadas) {
        TConfigSat c = Config();
        c.DirInput = p;
        sat->GuardarConfigSat(c);
        EXPECT_THROW(sat->IniciarComum(), ESat) << p.toStdString();
    }
}

} // namespace Teste_USat
