// The system's own MDF-e transmitter against a scripted national authority on 127.0.0.1: the
// checks of GetInstance, every operation with the scripted answers, the signatures checked by
// xmlsec1, the protocol taken only with the digest of the signed bytes, and a dropped answer
// settled by the next send without a second authorisation, and a stored manifest emitted and
// closed end to end by the list's engine.
#include "EmissorTeste.h"
#include "ListaManifestoTeste.h"
#include "ManifestoTeste.h"
#include "NumeracaoTeste.h"
#include "SefazMDFeTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "database/UDefGrupoTransporte.h"
#include "fiscal/UEmissaoManifesto.h"
#include "fiscal/UEmissorACBrMDFe.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "shell/UVariaveisGlobais.h"
#include <QSqlError>
#include <QSqlQuery>

#include "core/Exception.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace Teste_UEmissorACBrMDFe {

namespace {

using SefazMDFeTeste::Acao;

QByteArray UEmissorACBrMDFeTeste_Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool UEmissorACBrMDFeTeste_Xmlsec1(const QByteArray &xml, const QString &elemento)
{
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), PkiTeste::Arquivo(QStringLiteral("ca.pem")),
             QStringLiteral("--id-attr:Id"), NamespaceMDFe + QLatin1Char(':') + elemento, arquivo});
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class EmissorProprioMDFeFixture : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        TEmissorMDFe::DeleteInstance();
        TEmissorMDFeFactory::RegistrarEmissor(0, &TEmissorACBrMDFe::GetInstance);
        QDir().mkpath(Arquivo(QStringLiteral("Enviadas")));
        QDir().mkpath(Arquivo(QStringLiteral("Retorno")));
        sefaz = std::make_unique<SefazMDFeTeste::Sefaz>();
        QFile t(Arquivo(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(sefaz->TabelaEnderecos());
        t.close();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1-legado.pfx")));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, Arquivo(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
        SetCfgInt(*conexao, Cfg::NFe_AguardarEmissao, 1500);
        SetCfgInt(*conexao, Cfg::NFe_TentativaEmissao, 3);
        SetCfgInt(*conexao, Cfg::NFe_IntervaloEmissao, 700);
        TEmissorACBrMDFe::SetDormir([this](int ms) { pausas << ms; });
        TEmissorACBrMDFe::SetAgora({});
    }
    void TearDown() override
    {
        TEmissorACBrMDFe::SetDormir({});
        TEmissorACBrMDFe::SetAgora({});
        TEmissorMDFeFactory::RemoverEmissor(0);
        TEmissorMDFe::DeleteInstance();
        EmissorFixture::TearDown();
    }
    TEmissorACBrMDFe *Proprio()
    {
        return dynamic_cast<TEmissorACBrMDFe *>(TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao));
    }
    TEmissorACBrMDFe *ComManifesto()
    {
        TEmissorACBrMDFe *e = Proprio();
        if (e) {
            e->GetACBrMDFe()->Manifestos.clear();
            e->GetACBrMDFe()->Manifestos << ManifestoTeste::Manifesto();
        }
        return e;
    }
    QString Chave() const { return ManifestoTeste::Manifesto().Chave(); }
    QString Arquivada(const char *sufixo = "-mdfe.xml") const
    {
        return Arquivo(QStringLiteral("Enviadas/11222333000181/MDFe/202603/") + Chave() + QString::fromLatin1(sufixo));
    }
    void SemProblemas() const
    {
        EXPECT_TRUE(sefaz->Problemas().isEmpty()) << sefaz->Problemas().join('\n').toStdString();
    }

    std::unique_ptr<SefazMDFeTeste::Sefaz> sefaz;
    QList<int> pausas;
};

} // namespace

TEST_F(EmissorProprioMDFeFixture, GetInstanceConfereAsPastasEOCertificado)
{
    struct Case
    {
        const char *nome;
        std::function<void()> preparar;
        const char *mensagem;
    };
    const Case cases[] = {
        {"sem Enviadas", [this] { Empresa.Enviadas = Arquivo(QStringLiteral("nao-ha")) + '\\'; },
         "Informe a pasta para armazenar as MDFe enviadas."},
        {"sem Retorno", [] { Empresa.Retorno.clear(); }, "Informe a pasta de retorno."},
        {"sem schemas", [this] { SetCfgText(*conexao, Cfg::NFe_pastaSchemas, Arquivo(QStringLiteral("x"))); },
         "Informe a pasta dos schemas da MDFe."},
        {"arquivo sem caminho", [this] { SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, QString()); },
         "Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e/MDF-e"},
        {"série vazia",
         [this] {
             SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 1);
             SetCfgText(*conexao, Cfg::NFe_numeroSerieCertificado, QString());
         },
         "Selecione um certificado em Manutenção >> Configurações >> NF-e/MDF-e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const TEmpresa antes = Empresa;
        c.preparar();
        try {
            Proprio();
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("TEmissorMDFeFactory.GetEmissorMDFe: ") + QString::fromUtf8(c.mensagem));
        }
        Empresa = antes;
        TearDown();
        SetUp();
    }
    // Only mailing: no folder or certificate is asked for.
    Empresa.Enviadas.clear();
    EXPECT_NE(TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEnvioEmail), nullptr);
}

TEST_F(EmissorProprioMDFeFixture, EnviarAssinaEAutorizaPeloRecibo)
{
    struct Case
    {
        const char *nome;
        std::initializer_list<Acao> recibo;
        int consultasRecibo;
    };
    const Case cases[] = {{"100", {}, 1}, {"103 e depois 100", {Acao::Processando}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz->Roteiro("mdfeRetRecepcao", c.recibo);
        TEmissorACBrMDFe *e = ComManifesto();
        ASSERT_NE(e, nullptr);
        const TReturnBoolean r = e->Enviar(1, false);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_TRUE(r.Value);
        EXPECT_EQ(sefaz->Mensagens("mdfeRetRecepcao").size(), c.consultasRecibo);
        EXPECT_EQ(pausas.first(), 1500);
        EXPECT_FALSE(e->DuplicidadeMDFe());
        const QByteArray arquivado = UEmissorACBrMDFeTeste_Ler(Arquivada());
        EXPECT_TRUE(arquivado.contains("<mdfeProc")) << arquivado.left(200).toStdString();
        EXPECT_TRUE(arquivado.contains("<nProt>935260000000077</nProt>"));
        // Authorised, the mark stays until the manifest is recorded; then it goes.
        EXPECT_TRUE(QFileInfo::exists(Arquivada("-mdfe-pendente.xml")));
        e->EsquecerEnvio(Chave());
        EXPECT_FALSE(QFileInfo::exists(Arquivada("-mdfe-pendente.xml")));
        // The manifest that left is the signed one, and xmlsec1 agrees; a touched copy fails.
        const QByteArray enviado = sefaz->Mensagens("mdfeRecepcaoLote").value(0);
        const QByteArray mdfe =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
            enviado.mid(enviado.indexOf("<MDFe"), enviado.indexOf("</MDFe>") + 7 - enviado.indexOf("<MDFe"));
        EXPECT_TRUE(UEmissorACBrMDFeTeste_Xmlsec1(mdfe, QStringLiteral("infMDFe")));
        QByteArray alterado = mdfe;
        alterado.replace("<vCarga>100.00</vCarga>", "<vCarga>900.00</vCarga>");
        ASSERT_NE(alterado, mdfe);
        EXPECT_FALSE(UEmissorACBrMDFeTeste_Xmlsec1(alterado, QStringLiteral("infMDFe")));
        SemProblemas();
        TearDown();
        SetUp();
    }
}

TEST_F(EmissorProprioMDFeFixture, EnviarSemRespostaDefinitivaNaoAutoriza)
{
    struct Case
    {
        const char *nome;
        std::function<void()> roteiro;
        bool duplicidade;
        bool pendente; // the signed bytes stay for the next send
        const char *trecho;
    };
    const Case cases[] = {
        {"204", [this] { sefaz->Roteiro("mdfeRecepcaoLote", {Acao::Duplicidade}); }, true, true, "Duplicidade"},
        {"recusa", [this] { sefaz->Roteiro("mdfeRecepcaoLote", {Acao::Recusa}); }, false, false, "611"},
        {"HTTP 500", [this] { sefaz->Roteiro("mdfeRecepcaoLote", {Acao::Http500}); }, false, true, "HTTP 500"},
        {"tempo esgotado", [this] { sefaz->Roteiro("mdfeRecepcaoLote", {Acao::Silencio}); }, false, true,
         "Tempo esgotado"},
        {"recibo sempre em processamento",
         [this] {
             sefaz->Roteiro("mdfeRetRecepcao", {Acao::Processando, Acao::Processando, Acao::Processando});
         },
         false, true, "não chegou"},
        {"digVal de outro documento", [this] { sefaz->Roteiro("mdfeRecepcaoLote", {Acao::DigestErrado}); }, false, true,
         "digVal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        c.roteiro();
        TEmissorACBrMDFe *e = ComManifesto();
        ASSERT_NE(e, nullptr);
        const TReturnBoolean r = e->Enviar(1, false);
        EXPECT_TRUE(r.HasError);
        EXPECT_FALSE(r.Value);
        EXPECT_TRUE(r.Mensage.contains(QString::fromUtf8(c.trecho))) << r.Mensage.toStdString();
        EXPECT_EQ(e->DuplicidadeMDFe(), c.duplicidade);
        EXPECT_FALSE(QFileInfo::exists(Arquivada()));
        EXPECT_EQ(QFileInfo::exists(Arquivada("-mdfe-pendente.xml")), c.pendente);
        TearDown();
        SetUp();
    }
}

TEST_F(EmissorProprioMDFeFixture, RespostaDerrubadaOProximoEnvioConsultaEArquivaOsBytesPendentes)
{
    sefaz->Roteiro("mdfeRecepcaoLote", {Acao::AutorizarEDerrubar});
    TEmissorACBrMDFe *e = ComManifesto();
    ASSERT_NE(e, nullptr);
    const TReturnBoolean primeiro = e->Enviar(1, false);
    EXPECT_TRUE(primeiro.HasError);
    const QByteArray pendente = UEmissorACBrMDFeTeste_Ler(Arquivada("-mdfe-pendente.xml"));
    ASSERT_FALSE(pendente.isEmpty());
    // The manifest is built again, as the list would: the stored bytes are what counts.
    e = ComManifesto();
    const TReturnBoolean segundo = e->Enviar(2, false);
    EXPECT_FALSE(segundo.HasError) << segundo.Mensage.toStdString();
    EXPECT_TRUE(segundo.Value);
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_EQ(sefaz->Mensagens("mdfeRecepcaoLote").size(), 1);
    EXPECT_EQ(sefaz->Mensagens("mdfeConsultaMDF").size(), 1);
    const QByteArray arquivado = UEmissorACBrMDFeTeste_Ler(Arquivada());
    const QByteArray assinatura = pendente.mid(pendente.indexOf("<Signature"));
    EXPECT_TRUE(arquivado.contains(assinatura.left(assinatura.indexOf("</Signature>"))));
    EXPECT_TRUE(QFileInfo::exists(Arquivada("-mdfe-pendente.xml"))) << "kept until the manifest is recorded";
    SemProblemas();
}

TEST_F(EmissorProprioMDFeFixture, VerificarSoAceitaOProtocoloDoDocumentoAssinado)
{
    sefaz->Roteiro("mdfeRecepcaoLote", {Acao::AutorizarEDerrubar});
    TEmissorACBrMDFe *e = ComManifesto();
    ASSERT_NE(e, nullptr);
    e->Enviar(1, false);
    ASSERT_TRUE(e->EnvioSemResposta(Chave()));
    struct Case
    {
        const char *nome;
        std::initializer_list<Acao> consulta;
        bool erro, valor, arquivado;
    };
    const Case cases[] = {
        {"217", {Acao::Desconhecida}, false, false, false},
        {"digVal diferente", {Acao::DigestErrado}, true, false, false},
        {"HTTP 500", {Acao::Http500}, true, false, false},
        {"100 com o digVal enviado", {}, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz->Roteiro("mdfeConsultaMDF", c.consulta);
        e = ComManifesto();
        const TReturnBoolean r = e->VerificarMDFe();
        EXPECT_EQ(r.HasError, c.erro) << r.Mensage.toStdString();
        EXPECT_EQ(r.Value, c.valor);
        EXPECT_EQ(QFileInfo::exists(Arquivada()), c.arquivado);
    }
    EXPECT_TRUE(e->EnvioSemResposta(Chave())) << "kept until the manifest is recorded";
    EXPECT_TRUE(UEmissorACBrMDFeTeste_Ler(Arquivada()).contains("<nProt>935260000000077</nProt>"));
}

TEST_F(EmissorProprioMDFeFixture, EnviarRecusaLoteZeroSemContatarASefaz)
{
    TEmissorACBrMDFe *e = ComManifesto();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Enviar(0, false).Mensage, QStringLiteral("Informe o número do lote."));
    e->GetACBrMDFe()->Manifestos.clear();
    EXPECT_EQ(e->Enviar(1, false).Mensage, QStringLiteral("Adicione no mínimo um MDF-e"));
    EXPECT_TRUE(sefaz->servidor.Pedidos().isEmpty());
}

TEST_F(EmissorProprioMDFeFixture, ConsultaServico)
{
    sefaz->Roteiro("mdfeStatusServicoMDF", {Acao::Padrao, Acao::Recusa, Acao::Http500});
    TEmissorACBrMDFe *e = Proprio();
    ASSERT_NE(e, nullptr);
    TReturnBoolean r = e->ConsultaServico();
    EXPECT_FALSE(r.HasError);
    EXPECT_TRUE(r.Value);
    r = e->ConsultaServico();
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("Servico Paralisado Momentaneamente"));
    r = e->ConsultaServico();
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    SemProblemas();
}

TEST_F(EmissorProprioMDFeFixture, CancelarEEncerrarComAsRespostasDoRoteiro)
{
    TEmissorACBrMDFe *e = ComManifesto();
    ASSERT_NE(e, nullptr);
    e->GetACBrMDFe()->Manifestos.first().Protocolo = ManifestoTeste::Protocolo(Chave());
    // The event carries the workstation's own offset.
    const QDateTime agora = QDateTime::currentDateTime().toTimeZone(QTimeZone(-3 * 3600));
    TEmissorACBrMDFe::SetAgora([agora] { return agora; });
    const QString motivo = QStringLiteral("Carga \"desistida\" pelo\ncliente final");
    struct Case
    {
        const char *nome;
        Acao acao;
        bool cancelar;
        int valor;
        bool erro;
    };
    const Case cases[] = {
        {"cancelado 135", Acao::Padrao, true, 135, false},
        {"cancelado 155", Acao::Cancelada155, true, 155, false},
        {"cancelamento recusado", Acao::Recusa, true, 218, true},
        {"encerrado 135", Acao::Padrao, false, 135, false},
        {"sem resposta", Acao::Http500, false, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz->Roteiro("mdfeRecepcaoEvento", {c.acao});
        e->RetornoEvento.clear();
        const TReturnInteger r = c.cancelar ? e->CancelarMDFe(motivo) : e->EncerrarMDFe(33, 3304557);
        EXPECT_EQ(r.Value, c.valor) << r.Mensage.toStdString();
        EXPECT_EQ(r.HasError, c.erro);
        EXPECT_EQ(e->RetornoEvento.contains("<procEventoMDFe"), !c.erro);
    }
    const QList<QByteArray> eventos = sefaz->eventos;
    ASSERT_EQ(eventos.size(), 4); // the HTTP 500 answered before reading the event
    EXPECT_TRUE(eventos[0].contains("<dhEvento>" + agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
                                    "-03:00</dhEvento>"));
    EXPECT_TRUE(eventos[0].contains("<xJust>Carga &quot;desistida&quot; pelo cliente final</xJust>") ||
                eventos[0].contains("<xJust>Carga \"desistida\" pelo cliente final</xJust>"))
        << eventos[0].toStdString();
    EXPECT_TRUE(eventos[3].contains("<tpEvento>110112</tpEvento>"));
    EXPECT_TRUE(eventos[3].contains("<dtEnc>" + agora.date().toString(Qt::ISODate).toUtf8() +
                                    "</dtEnc><cUF>33</cUF><cMun>3304557</cMun>"));
    const QByteArray evento = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + eventos[0];
    EXPECT_TRUE(UEmissorACBrMDFeTeste_Xmlsec1(evento, QStringLiteral("infEvento")));
    QByteArray alterado = evento;
    alterado.replace("pelo cliente", "pelo client3");
    EXPECT_FALSE(UEmissorACBrMDFeTeste_Xmlsec1(alterado, QStringLiteral("infEvento")));
    SemProblemas();
}

TEST_F(EmissorProprioMDFeFixture, ChecagensDosEventosAntesDeEnviar)
{
    TEmissorACBrMDFe *e = ComManifesto();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CancelarMDFe(QString(14, QLatin1Char('a'))).Mensage,
              QStringLiteral("O motivo para cancelamento da MDFe deve ter no mínimo 15 caracteres."));
    EXPECT_EQ(e->CancelarMDFe(QString(256, QLatin1Char('a'))).Mensage,
              QStringLiteral("O motivo para cancelamento da MDFe deve ter no máximo 255 caracteres."));
    EXPECT_EQ(e->EncerrarMDFe(10, 3304557).Mensage, QStringLiteral("Informe o UF de encerramento."));
    EXPECT_EQ(e->EncerrarMDFe(33, 1099999).Mensage, QStringLiteral("Informe a Cidade de encerramento."));
    e->GetACBrMDFe()->Manifestos.clear();
    EXPECT_EQ(e->CancelarMDFe(QString(20, QLatin1Char('a'))).Mensage,
              QStringLiteral("Informe um MDFe para cancelamento"));
    EXPECT_EQ(e->EncerrarMDFe(33, 3304557).Mensage, QStringLiteral("Informe um MDFe para encerramento"));
    EXPECT_TRUE(sefaz->servidor.Pedidos().isEmpty());
}

// A manifest stored as the editor leaves it, emitted by the list's engine through this back-end
// against the scripted authority, then closed: the row follows and the archive holds both files.
TEST_F(EmissorProprioMDFeFixture, UmManifestoGuardadoEmitidoEEncerradoDeFimAFim)
{
    const QString schema = TestDb::Connection().database.toLower() + QStringLiteral("_mdfe2e");
    CriarModeloTeste(schema, [](TDB &db) {
        NumeracaoTeste::DefinirTabelas(db);
        DefManifesto(db);
        DefCidadeManifesto(db);
        DefNfeManifesto(db);
        DefUnidadesTransporte(db);
        DefLacres(db);
        DefPercuso(db);
        DefMotorista(db);
        DefVeiculos(db);
        DefValesPed(db);
    });
    TConexao c;
    ConfigureTestConexao(c, schema);
    c.Connect();
    auto exec = [&c](const QString &sql) {
        QSqlQuery q(c.Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    };
    auto coluna = [&c](const char *nome) {
        QSqlQuery q(c.Db());
        q.exec(QStringLiteral("SELECT %1 FROM manifesto WHERE idManifesto = 1").arg(QLatin1String(nome)));
        return q.next() ? q.value(0).toString() : QString();
    };
    exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São Paulo'), "
                        "('3304557', 'RJ', 'Rio de Janeiro')"));
    exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES (50, 'MDFE', '1', "
                        "'MDFE', 41)"));
    exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) VALUES "
                        "(903, 'CARLOS MOTORISTA', '529.982.247-25', '', '', '3550308')"));
    ListaManifestoTeste::Manifesto(exec, 1);
    SetCfgInt(c, Cfg::NFe_EmissorNFe, 0);
    SetCfgText(c, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
    SetCfgInt(c, Cfg::NFe_TipoCertificado, 0);
    SetCfgText(c, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1-legado.pfx")));
    SetCfgText(c, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
    SetCfgText(c, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
    SetCfgText(c, Cfg::NFe_ArquivoEnderecos, Arquivo(QStringLiteral("EnderecosNFe.txt")));
    SetCfgInt(c, Cfg::NFe_TimeOut, 800);
    SetCfgInt(c, Cfg::NFe_AguardarEmissao, 1500);
    SetCfgInt(c, Cfg::NFe_TentativaEmissao, 3);
    SetCfgInt(c, Cfg::NFe_IntervaloEmissao, 700);
    Empresa.CodCidade = QStringLiteral("3550308");
    Empresa.IE = QStringLiteral("110.042.490.114");
    Empresa.Logradouro = QStringLiteral("Rua das Flores");
    Empresa.Numero = QStringLiteral("100");
    Empresa.Bairro = QStringLiteral("Centro");
    Empresa.Cidade = QStringLiteral("São Paulo");
    Empresa.CEP = QStringLiteral("01001-000");
    c.Commit();
    TEmissorMDFe::DeleteInstance();

    const EmissaoManifesto::TResultado r =
        EmissaoManifesto::Emitir(c, 1, QDateTime(QDate(2026, 3, 10), QTime(14, 3, 22)));
    EXPECT_TRUE(r.Ok) << r.Mensagem.toStdString();
    c.Rollback();
    EXPECT_EQ(coluna("situacao"), QStringLiteral("A"));
    EXPECT_EQ(coluna("numMDF"), QStringLiteral("42"));
    const QString chave = coluna("chaveMDFe");
    ASSERT_EQ(chave.size(), 44);
    const QByteArray arquivado = UEmissorACBrMDFeTeste_Ler(
        Arquivo(QStringLiteral("Enviadas/11222333000181/MDFe/202603/") + chave + QStringLiteral("-mdfe.xml")));
    EXPECT_TRUE(arquivado.contains("<mdfeProc")) << arquivado.left(200).toStdString();

    const EmissaoManifesto::TResultado e = EmissaoManifesto::Encerrar(c, 1, QStringLiteral("3304557"));
    EXPECT_TRUE(e.Ok) << e.Mensagem.toStdString();
    c.Rollback();
    EXPECT_EQ(coluna("situacao"), QStringLiteral("E"));
    TEmissorMDFe *emissor = TEmissorMDFeFactory::GetEmissorMDFe(c, toEmissao);
    ASSERT_NE(emissor, nullptr);
    EXPECT_TRUE(QFileInfo::exists(emissor->CaminhoPelaChave(TTipoXMLMDFe::txEncerramento, chave).Value));
    EXPECT_EQ(sefaz->Mensagens("mdfeRecepcaoEvento").size(), 1);
    SemProblemas();
    TEmissorMDFe::DeleteInstance();
}

// A stored manifest whose answer was lost (authorised and the line dropped, or never received)
// is not recorded authorised and keeps its mark in the database; another workstation (its own
// connection and archive folder, without the first one's pending file) asks the authority by key
// before anything leaves, records it with the protocol of its key, sending the very bytes of the
// first attempt again only when the authority does not know it; then no mark stays.
TEST_F(EmissorProprioMDFeFixture, ALostAnswerIsAskedByKeyFromAnotherWorkstationBeforeAnyResend)
{
    const QString schema = TestDb::Connection().database.toLower() + QStringLiteral("_mdfe2w");
    CriarModeloTeste(schema, [](TDB &db) {
        NumeracaoTeste::DefinirTabelas(db);
        DefManifesto(db);
        DefCidadeManifesto(db);
        DefNfeManifesto(db);
        DefUnidadesTransporte(db);
        DefLacres(db);
        DefPercuso(db);
        DefMotorista(db);
        DefVeiculos(db);
        DefValesPed(db);
    });
    struct Case
    {
        const char *nome;
        Acao envio;
        int envios; // sends the authority got in all
    };
    const Case cases[] = {{"perdida depois de autorizar", Acao::AutorizarEDerrubar, 1},
                          {"perdida antes de chegar", Acao::Silencio, 2}};
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        ++id;
        sefaz = std::make_unique<SefazMDFeTeste::Sefaz>();
        {
            QFile t(Arquivo(QStringLiteral("EnderecosNFe.txt")));
            ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            t.write(sefaz->TabelaEnderecos());
        }
        TConexao primeira;
        ConfigureTestConexao(primeira, schema);
        primeira.Connect();
        auto exec = [&primeira](const QString &sql) {
            QSqlQuery q(primeira.Db());
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        };
        auto texto = [&primeira](const QString &sql) {
            primeira.Rollback();
            QSqlQuery q(primeira.Db());
            q.exec(sql);
            return q.next() ? q.value(0).toString() : QString();
        };
        exec(QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São "
                            "Paulo'), ('3304557', 'RJ', 'Rio de Janeiro')"));
        exec(QStringLiteral("INSERT IGNORE INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES (50, "
                            "'MDFE', '1', 'MDFE', 41)"));
        exec(QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, rntc, codCidade) "
                            "VALUES (903, 'CARLOS MOTORISTA', '529.982.247-25', '', '', '3550308')"));
        ListaManifestoTeste::Manifesto(exec, id);
        SetCfgInt(primeira, Cfg::NFe_EmissorNFe, 0);
        SetCfgText(primeira, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
        SetCfgInt(primeira, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(primeira, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1-legado.pfx")));
        SetCfgText(primeira, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(primeira, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(primeira, Cfg::NFe_ArquivoEnderecos, Arquivo(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(primeira, Cfg::NFe_TimeOut, 800);
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Enviadas = Arquivo(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        primeira.Commit();
        TEmissorMDFe::DeleteInstance();

        const QDateTime agora(QDate(2026, 3, 10), QTime(14, 3, 22));
        sefaz->Roteiro("mdfeRecepcaoLote", {c.envio});
        const EmissaoManifesto::TResultado r = EmissaoManifesto::Emitir(primeira, id, agora);
        EXPECT_FALSE(r.Ok);
        const QString manifesto = QStringLiteral(" FROM manifesto WHERE idManifesto = %1").arg(id);
        EXPECT_NE(texto(QStringLiteral("SELECT COALESCE(situacao, 'M')") + manifesto), QStringLiteral("A"));
        const QString chave = texto(QStringLiteral("SELECT chaveMDFe") + manifesto);
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios WHERE chaveNFe = '%1'").arg(chave)),
                  QStringLiteral("1"));
        const int pedidos = int(sefaz->servidor.Pedidos().size());
        TEmissorMDFe::DeleteInstance();

        TConexao outra;
        ConfigureTestConexao(outra, schema);
        outra.Connect();
        QDir().mkpath(Arquivo(QStringLiteral("Enviadas2")));
        Empresa.Enviadas = Arquivo(QStringLiteral("Enviadas2")) + QLatin1Char('\\');
        const EmissaoManifesto::TResultado depois = EmissaoManifesto::Emitir(outra, id, agora.addSecs(60));
        EXPECT_TRUE(depois.Ok) << depois.Mensagem.toStdString();
        const QList<ServidorSefazTeste::Pedido> todos = sefaz->servidor.Pedidos();
        ASSERT_GT(todos.size(), pedidos);
        EXPECT_TRUE(todos[pedidos].Acao.endsWith("/mdfeConsultaMDF")) << "asked by key first";
        const QList<QByteArray> envios = sefaz->Mensagens("mdfeRecepcaoLote");
        ASSERT_EQ(int(envios.size()), c.envios);
        if (c.envios == 2) {
            EXPECT_EQ(envios[0], envios[1]) << "the same bytes went again";
        }
        EXPECT_EQ(sefaz->Autorizacoes(), 1);
        EXPECT_EQ(texto(QStringLiteral("SELECT situacao") + manifesto), QStringLiteral("A"));
        EXPECT_EQ(texto(QStringLiteral("SELECT chaveMDFe") + manifesto), chave);
        EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
        const QByteArray arquivado = UEmissorACBrMDFeTeste_Ler(
            Arquivo(QStringLiteral("Enviadas2/11222333000181/MDFe/202603/") + chave + QStringLiteral("-mdfe.xml")));
        EXPECT_TRUE(arquivado.contains("<nProt>935260000000077</nProt>")) << arquivado.left(200).toStdString();
        SemProblemas();
        TEmissorMDFe::DeleteInstance();
        outra.Disconnect();
        primeira.Disconnect();
    }
    Empresa.Enviadas = Arquivo(QStringLiteral("Enviadas")) + QLatin1Char('\\');
}

} // namespace Teste_UEmissorACBrMDFe
