// The MDF-e emitter's common part with a scripted back-end on the real settings table: the
// singleton and its refusals, the configuration (environment, purpose, the back-end of the first
// call staying), the factory by the stored choice, the archive paths by key (lengths, pattern,
// traversal), the pending file before the first byte leaves, a time-out then a second send that
// asks first, the archive of the manifest and both events, loading files back, the mail refusals.
#include "ConexaoTeste.h"
#include "ManifestoTeste.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UEmissorMDFe {

namespace {

class EmissorMDFeTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) "
                                    "NOT NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
    }
    void SetUp() override
    {
        ConexaoFixture::SetUp();
        if (!conexao) {
            return;
        }
        TEmissorMDFe::DeleteInstance();
        Empresa = TEmpresa();
        Empresa.UF = QStringLiteral("SP");
        Empresa.Ambiente = 2;
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Enviadas = pasta.path() + QStringLiteral("\\");
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
        TEmissorMDFeFactory::RegistrarEmissor(0, &ManifestoTeste::EmissorScript::Obter);
        TEmissorMDFeFactory::RegistrarEmissor(1, &ManifestoTeste::OutroEmissor::Obter);
    }
    void TearDown() override
    {
        TEmissorMDFe::DeleteInstance();
        TEmissorMDFeFactory::RemoverEmissor(0);
        TEmissorMDFeFactory::RemoverEmissor(1);
        ConexaoFixture::TearDown();
    }
    ManifestoTeste::EmissorScript *Emissor()
    {
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("0"), false, *conexao);
        return dynamic_cast<ManifestoTeste::EmissorScript *>(TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao));
    }
    QTemporaryDir pasta;
};

TEST_F(EmissorMDFeTest, SingletonRefusesPublicCreationAndDestruction)
{
    REQUIRE_TEST_DB();
    try {
        TEmissorMDFe::Create();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Para obter uma instancia de TEmissorMDFe invoque o método GetIntance"));
    }
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    try {
        e->Destroy();
        ADD_FAILURE();
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.message(), QStringLiteral("Não é possível destruir um objeto singleton"));
    }
    EXPECT_EQ(TEmissorMDFe::Instancia(), e);
}

TEST_F(EmissorMDFeTest, EnvironmentOutsideOneAndTwoIsRefusedByTheFactory)
{
    REQUIRE_TEST_DB();
    for (int ambiente : {0, 3}) {
        Empresa.Ambiente = ambiente;
        try {
            Emissor();
            ADD_FAILURE() << ambiente;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("TEmissorMDFeFactory.GetEmissorMDFe: Informe o tipo do ambiente."));
        }
    }
    Empresa.Ambiente = 2;
    Empresa.UF = QStringLiteral("XX");
    EXPECT_THROW(Emissor(), Exception);
}

TEST_F(EmissorMDFeTest, FirstBackEndStaysOtherChoiceGivesNone)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *primeiro = Emissor();
    ASSERT_NE(primeiro, nullptr);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("1"), false, *conexao);
    TEmissorMDFe *depois = TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEnvioEmail);
    EXPECT_EQ(depois, primeiro);
    EXPECT_EQ(dynamic_cast<ManifestoTeste::OutroEmissor *>(depois), nullptr);
    // The purpose: files saved only for emission.
    EXPECT_FALSE(depois->GetACBrMDFe()->Configuracoes.SalvarArquivos);
    EXPECT_TRUE(Emissor()->GetACBrMDFe()->Configuracoes.SalvarArquivos);
    SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QStringLiteral("5"), false, *conexao);
    EXPECT_EQ(TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao), nullptr);
}

TEST_F(EmissorMDFeTest, ArchivePathsByKey)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    const QString chave = ManifestoTeste::Manifesto().Chave();
    const QString base = QDir::cleanPath(pasta.path()) + QStringLiteral("/11222333000181/MDFe/202603/") + chave;
    struct Caso
    {
        TTipoXMLMDFe tipo;
        const char *sufixo;
    };
    for (const Caso &c : {Caso{TTipoXMLMDFe::txMDFe, "-mdfe.xml"}, Caso{TTipoXMLMDFe::txCancelamento, "-eve-canc.xml"},
                          Caso{TTipoXMLMDFe::txEncerramento, "-eve-ence.xml"}}) {
        const TReturnString r = e->CaminhoPelaChave(c.tipo, chave);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(QDir::cleanPath(r.Value), base + QLatin1String(c.sufixo));
    }
    for (const QString &k : {chave.left(43), chave + QStringLiteral("1")}) {
        const TReturnBoolean r = e->CarregarPelaChave(TTipoXMLMDFe::txMDFe, k);
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(r.Mensage, QStringLiteral("A chave deve conter 44 caracteres"));
    }
    const QString fuga = QStringLiteral("35/../../../../../../../../../etc/passwd/xxxxxxxxxxxxx").left(44);
    ASSERT_EQ(fuga.size(), 44);
    EXPECT_TRUE(e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, fuga).HasError);
    // An NF-e key is not a manifest's.
    EXPECT_TRUE(
        e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, QStringLiteral("35260311222333000181550010000001231000000017"))
            .HasError);
}

TEST_F(EmissorMDFeTest, PendingFileIsThereBeforeSendingAndGoesWithTheProtocol)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    const TManifestoMDFe m = ManifestoTeste::Manifesto();
    e->GetACBrMDFe()->Manifestos = {m};
    TSituacaoMDFe ok;
    ok.Estado = TSituacaoMDFe::TEstado::Autorizada;
    ok.Protocolo = ManifestoTeste::Protocolo(m.Chave());
    e->envios << ok;
    const TReturnBoolean r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(e->pendenteAoEnviar, QList<bool>{true});
    // Authorised, the mark stays until the manifest is recorded; then it goes.
    EXPECT_TRUE(e->EnvioSemResposta(m.Chave()));
    e->EsquecerEnvio(m.Chave());
    EXPECT_FALSE(e->EnvioSemResposta(m.Chave()));
    // The archive holds the manifest with its protocol.
    const QString arquivo = e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, m.Chave()).Value;
    EXPECT_EQ(TEmissorMDFe::ArquivoXMLAtual(), arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_TRUE(xml.contains("<mdfeProc"));
    EXPECT_TRUE(xml.contains("<nProt>935260000000001</nProt>"));
    // Loaded back by its key.
    e->GetACBrMDFe()->Manifestos.clear();
    ASSERT_FALSE(e->CarregarPelaChave(TTipoXMLMDFe::txMDFe, m.Chave()).HasError);
    ASSERT_TRUE(e->GetACBrMDFe()->Manifestos.first().Protocolo.has_value());
    // Both events beside it.
    e->RetornoEvento =
        QByteArrayLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"/>");
    ASSERT_TRUE(e->GravarEvento(TTipoEventoMDFe::Cancelamento, QString()));
    EXPECT_EQ(TEmissorMDFe::ArquivoEventoAtual(), e->CaminhoPelaChave(TTipoXMLMDFe::txCancelamento, m.Chave()).Value);
    ASSERT_TRUE(e->GravarEvento(TTipoEventoMDFe::Encerramento, QString()));
    EXPECT_TRUE(QFileInfo::exists(e->CaminhoPelaChave(TTipoXMLMDFe::txEncerramento, m.Chave()).Value));
    EXPECT_FALSE(e->CarregarPelaChave(TTipoXMLMDFe::txEncerramento, m.Chave()).HasError);
    EXPECT_EQ(e->Eventos().size(), 1);
}

TEST_F(EmissorMDFeTest, TimeOutKeepsThePendingBytesAndTheNextSendAsksFirst)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    const TManifestoMDFe m = ManifestoTeste::Manifesto();
    e->GetACBrMDFe()->Manifestos = {m};
    e->envios << TSituacaoMDFe{}; // no answer
    TReturnBoolean r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(e->EnvioSemResposta(m.Chave()));
    EXPECT_EQ(e->nConsultas, 0);
    const QByteArray primeiros = e->bytesEnviados.first();

    // The same key rebuilt with another text: the authority is asked first and the bytes sent
    // before are archived with its protocol; nothing is sent again.
    TManifestoMDFe refeito = m;
    refeito.InfMDFe()
        .Filho(QStringLiteral("tot"))
        ->Definir(QStringLiteral("vCarga"), QStringLiteral("999.00"), QString());
    e->GetACBrMDFe()->Manifestos = {refeito};
    TSituacaoMDFe autorizado;
    autorizado.Estado = TSituacaoMDFe::TEstado::Autorizada;
    autorizado.Protocolo = ManifestoTeste::Protocolo(m.Chave());
    e->consultas << autorizado;
    r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(e->nConsultas, 1);
    EXPECT_EQ(e->bytesEnviados.size(), 1);
    EXPECT_TRUE(e->EnvioSemResposta(m.Chave())) << "kept until the manifest is recorded";
    EXPECT_EQ(e->GetACBrMDFe()->Manifestos.first().GravarMDFe(), primeiros);
    EXPECT_EQ(e->GetACBrMDFe()->Manifestos.first().InfMDFe().Valor(QStringLiteral("tot/vCarga")), "100.00");
}

TEST_F(EmissorMDFeTest, UnknownKeyAfterATimeOutIsSentAgainWithTheSameBytes)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    const TManifestoMDFe m = ManifestoTeste::Manifesto();
    e->GetACBrMDFe()->Manifestos = {m};
    e->envios << TSituacaoMDFe{};
    e->Enviar(1, false);
    TSituacaoMDFe desconhecida;
    desconhecida.Estado = TSituacaoMDFe::TEstado::Desconhecida;
    e->consultas << desconhecida;
    // An answer of another key is no authorisation.
    TSituacaoMDFe outra;
    outra.Estado = TSituacaoMDFe::TEstado::Autorizada;
    outra.Protocolo = ManifestoTeste::Protocolo(QStringLiteral("35260311222333000181580010000000991000000010"));
    e->envios << outra;
    const TReturnBoolean r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(e->bytesEnviados.size(), 2);
    EXPECT_EQ(e->bytesEnviados.at(0), e->bytesEnviados.at(1));
    EXPECT_TRUE(e->EnvioSemResposta(m.Chave()));
    EXPECT_FALSE(e->GetACBrMDFe()->Manifestos.first().Protocolo.has_value());
}

TEST_F(EmissorMDFeTest, InvalidManifestNeitherLeavesNorIsKept)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    TManifestoMDFe m = ManifestoTeste::Manifesto();
    m.InfMDFe().Filho(QStringLiteral("tot"))->Definir(QStringLiteral("qNFe"), QStringLiteral("4"), QString());
    e->GetACBrMDFe()->Manifestos = {m};
    const TReturnBoolean r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_TRUE(e->bytesEnviados.isEmpty());
    EXPECT_FALSE(e->EnvioSemResposta(m.Chave()));
}

TEST_F(EmissorMDFeTest, FilesThatAreNotManifestsAreRefused)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LerArquivoXML(pasta.filePath(QStringLiteral("nada.xml"))).Mensage,
              QStringLiteral("Arquivo não encontrado."));
    const QString ruim = pasta.filePath(QStringLiteral("ruim.xml"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE x [<!ENTITY a \"b\">]><MDFe>&a;</MDFe>");
    f.close();
    EXPECT_EQ(e->LerArquivoXML(ruim).Mensage, QStringLiteral("Arquivo não é válido."));
    EXPECT_TRUE(e->GetACBrMDFe()->Manifestos.isEmpty());
    EXPECT_EQ(e->LerArquivoEvento(ruim).Mensage, QStringLiteral("Arquivo não é válido."));
}

TEST_F(EmissorMDFeTest, MailRefusalsBeforeAnyConnection)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EnviarEmail(QString(), QStringLiteral("cliente@example.com")).Mensage,
              QStringLiteral("Informe a xml."));
    e->GetACBrMDFe()->Manifestos = {ManifestoTeste::Manifesto()};
    EXPECT_EQ(e->EnviarEmail(QString(), QString()).Mensage, QStringLiteral("Informe o Email."));
    EXPECT_EQ(e->EnviarEmail(QString(), QStringLiteral("sem-arroba")).Mensage, QStringLiteral("Email inválido."));
    SetCfgText(*conexao, Cfg::Email_ServidorSMTP, QStringLiteral("127.0.0.1"));
    SetCfgText(*conexao, Cfg::Email_SenhaEmail, QStringLiteral("segredo"));
    SetCfgText(*conexao, Cfg::Email_EmailRemetente, QStringLiteral("loja@example.com"));
    SetCfgText(*conexao, Cfg::Email_NomeRemetente, QStringLiteral("Loja"));
    e = Emissor();
    e->GetACBrMDFe()->Manifestos = {ManifestoTeste::Manifesto()};
    const TReturnBoolean r = e->EnviarEmail(QString(), QStringLiteral("cliente@example.com"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("Dados do servidor de email inválido."));
}

TEST_F(EmissorMDFeTest, StatusTexts)
{
    EXPECT_EQ(TEmissorMDFe::TextoStatus(1), QStringLiteral("Verificando Status do servico..."));
    EXPECT_EQ(TEmissorMDFe::TextoStatus(7), QStringLiteral("Enviando Evento de MDFe..."));
    EXPECT_EQ(TEmissorMDFe::TextoStatus(8), QString());
}

} // namespace

namespace {

TEST_F(EmissorMDFeTest, PrintingGoesToTheInstalledFormAndTheEventIsAskedForWhenMissing)
{
    REQUIRE_TEST_DB();
    ManifestoTeste::EmissorScript *e = Emissor();
    ASSERT_NE(e, nullptr);
    QStringList impressos;
    TEmissorMDFe::SetImpressaoDAMDFE([&impressos](const TManifestoMDFe &m, bool cancelado) {
        impressos << m.Chave() + (cancelado ? QStringLiteral(" C") : QString());
    });
    QStringList pedidos;
    TEmissorMDFe::SetSelecionarArquivo([&pedidos](const QString &titulo, const QString &, const QString &) {
        pedidos << titulo;
        return QString();
    });
    // Nothing loaded and the dialog cancelled: nothing printed.
    e->Imprimir();
    EXPECT_TRUE(impressos.isEmpty());
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Selecione a MDFE")});
    const TManifestoMDFe m = ManifestoTeste::Manifesto();
    e->GetACBrMDFe()->Manifestos = {m};
    e->Imprimir();
    EXPECT_EQ(impressos, QStringList{m.Chave()});
    // The cancelled form asks for the event first; cancelled, nothing is printed.
    e->ImprimirCancelado();
    EXPECT_EQ(pedidos.last(), QStringLiteral("Selecione o Evento"));
    EXPECT_EQ(impressos.size(), 1);
    e->Eventos() << QByteArrayLiteral("<procEventoMDFe/>");
    e->ImprimirCancelado();
    EXPECT_EQ(impressos.last(), m.Chave() + QStringLiteral(" C"));
    TEmissorMDFe::SetImpressaoDAMDFE({});
    TEmissorMDFe::SetSelecionarArquivo({});
}

} // namespace

} // namespace Teste_UEmissorMDFe
