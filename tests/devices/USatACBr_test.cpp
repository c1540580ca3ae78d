// The SAT device driver on a stand-in of the maker's library: the sale's refusals before
// anything is archived, the authorisation archived and written into the sale record, another
// code leaving it alone, a sale without reply keeping its session, PIS/COFINS 49 under the
// Simples Nacional, the cancellation, activation, signature, reply codes and the log without
// the activation code, and the library's path refusals.
#include "BibliotecaTeste.h"
#include "CuponsTeste.h"
#include "SatDriverTeste.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "devices/USatACBr.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Teste_USatACBr {

namespace {

class SatACBrTest : public SatPastasFixture
{
protected:
    void SetUp() override
    {
        SatPastasFixture::SetUp();
        biblioteca = std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_SAT));
        cenario = biblioteca->Arquivo(QStringLiteral("cenario.txt"));
        qputenv("KELMORA_FAKE_SAT_CENARIO", cenario.toUtf8());
        qputenv("KELMORA_FAKE_SAT_REGISTRO", biblioteca->Arquivo(QStringLiteral("registro.txt")).toUtf8());
        sat = TSatACBr::GetInstance();
        TConfigSat c = Config(rtNormal);
        c.NomeDLL = biblioteca->Caminho();
        sat->SetConfigSat(&c);
    }
    void TearDown() override
    {
        sat.reset();
        qunsetenv("KELMORA_FAKE_SAT_CENARIO");
        qunsetenv("KELMORA_FAKE_SAT_REGISTRO");
        SatPastasFixture::TearDown();
    }
    void Cenario(const QString &texto) { biblioteca->Escrever(QStringLiteral("cenario.txt"), texto); }
    QString Registro() const { return biblioteca->Linhas(QStringLiteral("registro.txt")).join(QLatin1Char('\n')); }

    std::unique_ptr<BibliotecaTeste> biblioteca;
    QString cenario;
    ISat sat;
};

QString Base64(const char *texto)
{
    return StreamToBase64(QByteArray(texto)).remove(QStringLiteral("\r\n"));
}

} // namespace

TEST_F(SatACBrTest, SaleRefusalsComeBeforeAnythingIsArchived)
{
    TSATDto vazia;
    TSATDto curta;
    VendaSimples(curta, QStringLiteral("RAÇÃO"), Currency::fromRaw(99900));
    // Item fields outside the CF-e layout's sizes and forms.
    std::vector<std::unique_ptr<TSATDto>> foraDoLeiaute;
    const auto item = [&foraDoLeiaute](const std::function<void(TProdutoSATDto &)> &mudar) {
        foraDoLeiaute.push_back(std::make_unique<TSATDto>());
        VendaSimples(*foraDoLeiaute.back(), QStringLiteral("RAÇÃO"), Currency(10));
        for (TItemSATDto *i : foraDoLeiaute.back()->Itens) {
            mudar(*i->Produto());
        }
        return foraDoLeiaute.back().get();
    };
    struct Case
    {
        TSATDto *venda;
        std::string mensagem;
    };
    const Case cases[] = {
        {nullptr, "Informe o número da venda."},
        {&vazia, "Informe no mínimo um item."},
        {&curta, "Valor pago inferior ao valor da venda"},
        {item([](TProdutoSATDto &p) { p.NCM = QStringLiteral("2309"); }),
         "Item 1 (RAÇÃO): o NCM \"2309\" deve ter 8 dígitos (ou 2, o gênero)."},
        {item([](TProdutoSATDto &p) { p.NCM = QStringLiteral("2309100A"); }),
         "Item 1 (RAÇÃO): o NCM \"2309100A\" deve ter 8 dígitos (ou 2, o gênero)."},
        {item([](TProdutoSATDto &p) { p.CFOP = QStringLiteral("51"); }),
         "Item 1 (RAÇÃO): o CFOP \"51\" deve ter 4 dígitos."},
        {item([](TProdutoSATDto &p) { p.CFOP.clear(); }), "Item 1 (RAÇÃO): o CFOP \"\" deve ter 4 dígitos."},
        {item([](TProdutoSATDto &p) { p.SetQuantidade(Currency()); }),
         "Item 1 (RAÇÃO): a quantidade deve ser maior que zero."},
        // The setter refuses a negative quantity: a product whose quantity it never took holds 0.
        {item([](TProdutoSATDto &p) {
             TProdutoSATDto novo;
             EXPECT_THROW(novo.SetQuantidade(Currency(-2)), ESat);
             p.SetQuantidade(novo.Quantidade());
         }),
         "Item 1 (RAÇÃO): a quantidade deve ser maior que zero."},
        {item([](TProdutoSATDto &p) { p.SetQuantidade(Currency(100000000000LL)); }),
         "Item 1 (RAÇÃO): a quantidade ou o valor unitário passa do tamanho do campo do CF-e."},
        {item([](TProdutoSATDto &p) {
             p.Unidade = QStringLiteral("PACOTE");
             p.Unidade += QLatin1Char('S');
         }),
         "Item 1 (RAÇÃO): a unidade deve ter de 1 a 6 caracteres."},
        {item([](TProdutoSATDto &p) {
             p.EAN = QStringLiteral("789100031550");
             p.EAN.chop(1);
         }),
         "Item 1 (RAÇÃO): o código de barras \"78910003155\" deve ter 8, 12, 13 ou 14 dígitos."},
        {item([](TProdutoSATDto &p) { p.Nome = QString(121, QLatin1Char('X')); }),
         "Item 1 (" + std::string(121, 'X') + "): a descrição do produto deve ter de 1 a 120 caracteres."},
        {item([](TProdutoSATDto &p) {
             p.Codigo.clear();
             p.Nome.clear();
         }),
         "Item 1 (): o código do produto deve ter de 1 a 60 caracteres."},
    };
    for (const Case &c : cases) {
        try {
            sat->EnviarVenda(c.venda);
            ADD_FAILURE() << c.mensagem;
        } catch (const ESat &e) {
            EXPECT_EQ(QString::fromStdString(c.mensagem), e.message());
        }
    }
    EXPECT_TRUE(Arquivados(QStringLiteral("Env")).isEmpty());
    EXPECT_TRUE(Registro().isEmpty());
}

TEST_F(SatACBrTest, AuthorisationArchivesTheCouponAndFillsTheSale)
{
    Cenario(QStringLiteral("EnviarDadosVenda={sessao}|06000|0000|Emitido com sucesso|||%1|20240603143015\n")
                .arg(Base64(CuponsTeste::CupomAutorizado)));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    ASSERT_TRUE(sat->EnviarVenda(&venda));
    EXPECT_EQ(QStringLiteral("CFe35240614200166000166599000040190001234567891"), venda.Chave);
    EXPECT_EQ(QDate(2024, 6, 3), venda.Data);
    EXPECT_EQ(QTime(14, 30, 15), venda.Hora);
    EXPECT_EQ(123, venda.NumCFe);
    EXPECT_EQ(900004019, venda.NumSerie);
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(QStringList{mes + QStringLiteral("/CFe35240614200166000166599000040190001234567891-cfe.xml")},
              Arquivados(QStringLiteral("Aut")));
    EXPECT_EQ(QString::fromUtf8(CuponsTeste::CupomAutorizado),
              Ler(Caminho(QStringLiteral("xml/CF-e/Aut/") + Arquivados(QStringLiteral("Aut")).first())));
    // The request went out as archived, UTF-8, with the activation code.
    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(1, env.size());
    EXPECT_TRUE(env.first().contains(QRegularExpression(QStringLiteral("/AD[0-9]{14}-cfe\\.xml$"))));
    EXPECT_TRUE(Registro().startsWith(QStringLiteral("EnviarDadosVenda|1|ativa-segredo-77|<CFe>")));
    EXPECT_TRUE(Registro().contains(QStringLiteral("RAÇÃO")));
    const std::unique_ptr<TResposta> r = sat->GetResposta();
    EXPECT_EQ(6000, r->CodigoDeRetorno());
    EXPECT_EQ(QStringLiteral("Emitido com sucesso"), r->MensagemRetorno());
    EXPECT_EQ(venda.Chave, r->ChaveCFe());
}

TEST_F(SatACBrTest, AnotherCodeLeavesTheSaleAlone)
{
    Cenario(QStringLiteral("EnviarDadosVenda={sessao}|06010|1999|Erro de validação|||\n"));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    EXPECT_TRUE(venda.Chave.isEmpty());
    EXPECT_EQ(0, venda.NumCFe);
    EXPECT_TRUE(Arquivados(QStringLiteral("Aut")).isEmpty());
    EXPECT_EQ(1, Arquivados(QStringLiteral("Env")).size());
    EXPECT_EQ(6010, sat->GetResposta()->CodigoDeRetorno());
    EXPECT_EQ(1999, sat->GetResposta()->CodigoDeErro());
}

TEST_F(SatACBrTest, NoReplyKeepsTheSessionWithTheArchivedRequest)
{
    Cenario(QString());
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    const std::unique_ptr<TResposta> r = sat->GetResposta();
    EXPECT_EQ(0, r->CodigoDeRetorno());
    EXPECT_EQ(1, r->NumeroSessao());
    EXPECT_TRUE(r->MensagemRetorno().contains(QStringLiteral("Consulte a sessão 1")));
    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(2, env.size());
    EXPECT_TRUE(env.last().endsWith(QStringLiteral("-cfe.xml.sessao")));
    EXPECT_EQ(QStringLiteral("1\r\n"), Ler(Caminho(QStringLiteral("xml/CF-e/Env/") + env.last())));
}

TEST_F(SatACBrTest, PisAndCofinsGoAs49UnderTheSimplesNacional)
{
    TConfigSat c = Config(rtSimplesNacional);
    c.NomeDLL = biblioteca->Caminho();
    sat->SetConfigSat(&c);
    Cenario(QStringLiteral("EnviarDadosVenda={sessao}|06010|1999|Erro|||\n"));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), csosn102, pis01, cof01);
    sat->EnviarVenda(&venda);
    const QString enviado = Registro();
    EXPECT_TRUE(enviado.contains(QStringLiteral("<PISSN>")));
    EXPECT_TRUE(enviado.contains(QStringLiteral("<COFINSSN>")));
    EXPECT_FALSE(enviado.contains(QStringLiteral("<PISAliq>")));
}

TEST_F(SatACBrTest, CancellationOn7000ArchivesTheCancellationCoupon)
{
    const QString cupom = Caminho(QStringLiteral("cupom.xml"));
    {
        QFile f(cupom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CuponsTeste::CupomAutorizado);
    }
    Cenario(QStringLiteral("CancelarUltimaVenda={sessao}|07000|0000|Cupom cancelado|||%1\n")
                .arg(Base64(CuponsTeste::CupomCancelamento)));
    EXPECT_TRUE(sat->Cancelar(cupom));
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(QStringList{mes + QStringLiteral("/CFe35240614200166000166599000040190001234567891-cfe.xml")},
              Arquivados(QStringLiteral("Canc")));
    const QStringList env = Arquivados(QStringLiteral("Env"));
    ASSERT_EQ(1, env.size());
    EXPECT_TRUE(env.first().contains(QRegularExpression(QStringLiteral("/ADC[0-9]{14}-cfe\\.xml$"))));
    EXPECT_TRUE(Registro().startsWith(
        QStringLiteral("CancelarUltimaVenda|1|ativa-segredo-77|CFe35240614200166000166599000040190001234567891|")));
}

TEST_F(SatACBrTest, ActivationChecksTheStateCode)
{
    Cenario(QStringLiteral("AtivarSAT={sessao}|04000|Ativado com sucesso||\n"));
    try {
        sat->Ativar(QStringLiteral("14200166000166"), 99);
        ADD_FAILURE();
    } catch (const ESat &e) {
        EXPECT_EQ(QStringLiteral("Código da UF inválido."), e.message());
    }
    EXPECT_TRUE(Registro().isEmpty());
    sat->Ativar(QStringLiteral("14.200.166/0001-66"), 35);
    EXPECT_EQ(QStringLiteral("AtivarSAT|1|1|ativa-segredo-77|14200166000166|35"), Registro());
    EXPECT_EQ(4000, sat->GetResposta()->CodigoDeRetorno());
}

TEST_F(SatACBrTest, SignatureWithTheTestCnpjSkipsTheCheck)
{
    Cenario(QStringLiteral("AssociarAssinatura={sessao}|13000|Assinatura associada||\n"));
    sat->AssociarAssinatura(QStringLiteral("11111111111111"), QStringLiteral("11111111111111"), QStringLiteral("ASS"));
    EXPECT_EQ(QStringLiteral("AssociarAssinatura|1|ativa-segredo-77|1111111111111111111111111111|ASS"), Registro());
    struct Case
    {
        const char *emitente, *sh, *assinatura, *mensagem;
    };
    const Case cases[] = {{"12345678000100", "11111111111111", "A", "CNPJ do emitente inválido."},
                          {"14200166000166", "1", "A", "CNPJ da Software House inválido."},
                          {"14200166000166", "16716114000172", "", "Assinatura inválida."}};
    for (const Case &c : cases) {
        try {
            sat->AssociarAssinatura(QLatin1String(c.emitente), QLatin1String(c.sh), QLatin1String(c.assinatura));
            ADD_FAILURE() << c.mensagem;
        } catch (const ESat &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
    }
}

TEST_F(SatACBrTest, RepliesOfCodeZeroOrBelowHaveNoAnswerMessage)
{
    struct Case
    {
        const char *resposta;
        int codigo;
        const char *texto;
    };
    const Case cases[] = {{"", 0, "00000 Sem resposta do SAT/MFe."},
                          {"1|0|Nada||", 0, "00000 Sem resposta do SAT/MFe."},
                          {"1|-1|Falha||", -1, "-0001 Sem resposta do SAT/MFe."},
                          {"1|08000|SAT em operação||", 8000, "08000 SAT em operação"}};
    for (const Case &c : cases) {
        Cenario(QStringLiteral("ConsultarSAT=") + QString::fromUtf8(c.resposta) + QLatin1Char('\n'));
        EXPECT_EQ(QString::fromUtf8(c.texto), sat->ConsultarSat()) << c.resposta;
        EXPECT_EQ(c.codigo, sat->GetResposta()->CodigoDeRetorno());
    }
    EXPECT_TRUE(sat->ConsultarNumeroSessao(0).endsWith(QStringLiteral(" Informe no número da sessão.")));
}

TEST_F(SatACBrTest, TheLogNeverCarriesTheSecrets)
{
    Cenario(QStringLiteral("EnviarDadosVenda={sessao}|06010|1999|Erro|||\nConsultarSAT={sessao}|08000|ok||\n"));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    sat->EnviarVenda(&venda);
    sat->ConsultarSat();
    const QString log = Ler(Caminho(QStringLiteral("log/sat.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("EnviarDadosVenda")));
    EXPECT_TRUE(log.contains(QStringLiteral("ConsultarSAT")));
    EXPECT_FALSE(log.contains(QStringLiteral("ativa-segredo-77")));
    EXPECT_FALSE(log.contains(QStringLiteral("ASSINATURA-SECRETA-SH")));
}

TEST_F(SatACBrTest, ALibraryByARelativePathOrInAFolderOthersWriteIsRefused)
{
    const QString outros = Caminho(QStringLiteral("aberta"));
    QDir().mkpath(outros);
    QFile::copy(biblioteca->Caminho(), outros + QStringLiteral("/libsat.so"));
    QFile::setPermissions(outros, QFileDevice::Permissions(0x7777));
    const QString caminhos[] = {QStringLiteral("libsat.so"), outros + QStringLiteral("/libsat.so")};
    for (const QString &caminho : caminhos) {
        TSat::DeleteInstance();
        ISat s = TSatACBr::GetInstance();
        TConfigSat c = Config();
        c.NomeDLL = caminho;
        s->SetConfigSat(&c);
        EXPECT_THROW(s->Iniciar(), Exception) << caminho.toStdString();
    }
    QFile::setPermissions(outros, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SatACBrTest, TheNetworkFileGoesToTheDeviceAsWritten)
{
    TConfigRede rede;
    rede.Lan.Tipo = stlIPFIX;
    rede.Lan.IP = QStringLiteral("10.0.0.9");
    rede.Lan.Mask = QStringLiteral("255.255.255.0");
    sat->SetConfigRede(&rede);
    const QString arquivo = Caminho(QStringLiteral("rede.xml"));
    sat->GerarXMLInterfaceRede(arquivo);
    TConfigRede vazia;
    sat->SetConfigRede(&vazia);
    Cenario(QStringLiteral("ConfigurarInterfaceDeRede={sessao}|12000|Rede configurada||\n"));
    sat->LerXMLInterfaceRede(arquivo);
    EXPECT_EQ(QStringLiteral("10.0.0.9"), sat->GetConfigRede()->Lan.IP);
    EXPECT_EQ(QStringLiteral("ConfigurarInterfaceDeRede|1|ativa-segredo-77|<config><tipoInter>ETHE</tipoInter>"
                             "<tipoLan>IPFIX</tipoLan><lanIP>10.0.0.9</lanIP><lanMask>255.255.255.0</lanMask><lanGW>"
                             "</lanGW><lanDNS1></lanDNS1><lanDNS2></lanDNS2><proxy>0</proxy></config>"),
              Registro());
    EXPECT_THROW(sat->LerXMLInterfaceRede(QString()), ESat);
    EXPECT_THROW(sat->LerXMLInterfaceRede(Caminho(QStringLiteral("nao-existe.xml"))), ESat);
}

// The device issues the coupon but its answer is lost: the sale went under the session the
// caller reserved, and the look-up of that session gives the coupon (key, number and serial from
// the reply's key field, archived), with no second sale sent. A session the device never had
// says the sale may go again.
TEST_F(SatACBrTest, ALostAnswerIsFoundByTheSessionTheSaleWentUnder)
{
    Cenario(QString());
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    venda.NumeroSessao = sat->ReservarNumeroSessao();
    EXPECT_FALSE(sat->EnviarVenda(&venda));
    EXPECT_TRUE(venda.Chave.isEmpty());
    EXPECT_TRUE(Registro().startsWith(QStringLiteral("EnviarDadosVenda|%1|").arg(venda.NumeroSessao)));

    const QString chave = QStringLiteral("CFe35240614200166000166599000040190001234567891");
    Cenario(QStringLiteral("ConsultarNumeroSessao=%1|06000|0000|Emitido com sucesso|||%2|20240603143015|%3|10.00||\n")
                .arg(venda.NumeroSessao)
                .arg(Base64(CuponsTeste::CupomAutorizado), chave));
    TSATDto achada;
    EXPECT_EQ(6000, sat->ConsultarVendaDaSessao(venda.NumeroSessao, &achada));
    EXPECT_EQ(chave, achada.Chave);
    EXPECT_EQ(123, achada.NumCFe);
    EXPECT_EQ(900004019, achada.NumSerie);
    EXPECT_TRUE(achada.Aviso.isEmpty()) << achada.Aviso.toStdString();
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(QStringList{mes + QLatin1Char('/') + chave + QStringLiteral("-cfe.xml")},
              Arquivados(QStringLiteral("Aut")));
    EXPECT_EQ(1, Registro().count(QStringLiteral("EnviarDadosVenda|"))) << "the sale went once";
    EXPECT_TRUE(Registro().endsWith(QStringLiteral("|ativa-segredo-77|%1").arg(venda.NumeroSessao)))
        << Registro().right(80).toStdString();

    // A coupon the reply names under a third session is not this sale's: nothing is known.
    Cenario(QStringLiteral("ConsultarNumeroSessao=%1|06000|0000|Emitido com sucesso|||%2|20240603143015|%3|10.00||\n")
                .arg(venda.NumeroSessao + 7)
                .arg(Base64(CuponsTeste::CupomAutorizado), chave));
    TSATDto outra;
    EXPECT_EQ(0, sat->ConsultarVendaDaSessao(venda.NumeroSessao, &outra));
    EXPECT_TRUE(outra.Chave.isEmpty());

    Cenario(QStringLiteral("ConsultarNumeroSessao={sessao}|11003|Sessão não existe||\n"));
    TSATDto nenhuma;
    const int codigo = sat->ConsultarVendaDaSessao(venda.NumeroSessao + 50, &nenhuma);
    EXPECT_EQ(11003, codigo);
    EXPECT_TRUE(TSat::SessaoSemCupom(codigo));
    EXPECT_TRUE(nenhuma.Chave.isEmpty());
    EXPECT_FALSE(TSat::SessaoSemCupom(0)) << "no answer decides nothing";
}

// A 6000 whose coupon cannot be archived is an issued coupon all the same: the sale gets its key,
// number and serial from the reply, and the failure is a warning.
TEST_F(SatACBrTest, AnIssuedCouponThatCannotBeArchivedIsAWarning)
{
    const QString chave = QStringLiteral("CFe35240614200166000166599000040190001234567891");
    Cenario(QStringLiteral("EnviarDadosVenda={sessao}|06000|0000|Emitido com sucesso|||%1|20240603143015|%2|10.00||\n")
                .arg(Base64("<nao-e-um-cfe/>"), chave));
    TSATDto venda;
    VendaSimples(venda, QStringLiteral("RAÇÃO"), Currency(10), icms00);
    ASSERT_TRUE(sat->EnviarVenda(&venda));
    EXPECT_EQ(chave, venda.Chave);
    EXPECT_EQ(123, venda.NumCFe);
    EXPECT_EQ(900004019, venda.NumSerie);
    EXPECT_EQ(QDate(2024, 6, 3), venda.Data);
    EXPECT_FALSE(venda.Aviso.isEmpty());
    EXPECT_TRUE(venda.Aviso.startsWith(QStringLiteral("O CFe ") + chave)) << venda.Aviso.toStdString();
}

} // namespace Teste_USatACBr
