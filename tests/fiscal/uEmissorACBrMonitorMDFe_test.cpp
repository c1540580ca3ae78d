// The MDF-e emitter that drives the outside monitor program through command files, against a
// stand-in that takes each command file out of the send folder and writes the scripted answer
// under the command's name with "-resp". The stand-in runs in the emitter's pause between looks.
#include "TrocaMDFeTeste.h"
#include "core/Exception.h"
#include "fiscal/uEmissorACBrMonitorMDFe.h"

#include <QTimeZone>
#include <map>

namespace Teste_uEmissorACBrMonitorMDFe {

namespace {

using namespace TrocaMDFeTeste;

class MonitorMDFeFalso
{
public:
    // Answers by the command file's name without ".txt"; a name without one is left unanswered.
    std::map<QString, QList<QByteArray>> respostas;
    QStringList recebidos;
    QList<QByteArray> comandos;
    QList<bool> manifestoPresente; // whether the file in the temporary folder was there
    int passos = 0;

    void Passo()
    {
        ++passos;
        QDir envio(Local(Empresa.Enviar));
        for (const QString &nome : envio.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            comandos << Ler(envio.filePath(nome));
            QFile::remove(envio.filePath(nome));
            recebidos << nome;
            manifestoPresente << QFileInfo::exists(Em(Empresa.Aguardando, nome.left(44) + QStringLiteral("-mdfe.xml")));
            const QString base = nome.left(nome.size() - 4);
            auto it = respostas.find(base);
            if (it != respostas.end() && !it->second.isEmpty()) {
                Gravar(Em(Empresa.Retorno, base + QStringLiteral("-resp.txt")), it->second.takeFirst());
            }
        }
    }
};

class EmissorMonitorMDFeTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        TEsperaArquivosNFe &espera = TEmissorACBrMonitorMDFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [] { return QDateTime(QDate(2026, 3, 12), QTime(9, 15, 0), QTimeZone(-3 * 3600)); };
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorACBrMonitorMDFe::Espera();
        espera.Dormir = &PausarComEventosNFe;
        espera.Agora = nullptr;
        Fixture::TearDown();
    }
    TEmissorACBrMonitorMDFe *Emissor()
    {
        Schemas();
        return dynamic_cast<TEmissorACBrMonitorMDFe *>(TEmissorACBrMonitorMDFe::GetInstance(*conexao, toEmissao));
    }
    TEmissorACBrMonitorMDFe *ComManifesto(bool autorizado = false)
    {
        TEmissorACBrMonitorMDFe *e = Emissor();
        Carregar(e, autorizado);
        return e;
    }
    void Responder(const QString &sufixo, const QByteArray &texto) { peer.respostas[Chave() + sufixo] << texto; }
    QString Pendente() const
    {
        return Em(Empresa.Enviadas,
                  QStringLiteral("11222333000181/MDFe/202603/") + Chave() + QStringLiteral("-mdfe-pendente.xml"));
    }
    QString Arquivado() const
    {
        return Em(Empresa.Enviadas,
                  QStringLiteral("11222333000181/MDFe/202603/") + Chave() + QStringLiteral("-mdfe.xml"));
    }
    QString NoMonitor() const { return Empresa.Aguardando + Chave() + QStringLiteral("-mdfe.xml"); }
    static QByteArray Consulta(const char *cStat)
    {
        return QStringLiteral("[CONSULTA]\r\nVersao=3.00\r\ntpAmb=2\r\nverAplic=SVRS202603\r\nCStat=%1\r\n"
                              "XMotivo=Autorizado o uso do MDF-e &amp; ok\r\nchMDFe=%2\r\n"
                              "dhRecbto=2026-03-10T14:05:00\r\nnProt=935260000000088\r\n"
                              "digVal=q83vEjRWeJq83vEjRWeJq83vEjQ=\r\n")
            .arg(QString::fromLatin1(cStat), Chave())
            .toUtf8();
    }

    MonitorMDFeFalso peer;
};

TEST_F(EmissorMonitorMDFeTest, GetInstanceChecksTheFoldersInOrder)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString *campo;
        const char *mensagem;
    };
    const Case cases[] = {
        {&Empresa.Enviar, "Informe a pasta de envio do Monitor."},
        {&Empresa.Enviadas, "Informe a pasta para armazenar as NFe/MDFe enviadas."},
        {&Empresa.Retorno, "Informe a pasta de retorno do Monitor."},
        {&Empresa.Aguardando, "Informe a pasta de XML temporária do Monitor."},
    };
    Schemas();
    for (const Case &c : cases) {
        const QString guardado = *c.campo;
        *c.campo = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
        try {
            TEmissorACBrMonitorMDFe::GetInstance(*conexao, toEmissao);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        EXPECT_NO_THROW(TEmissorACBrMonitorMDFe::GetInstance(*conexao, toEnvioEmail));
        *c.campo = guardado;
    }
    TEmissorACBrMonitorMDFe *e = Emissor();
    e->UltimoCStat = 204;
    Emissor();
    EXPECT_EQ(0, e->UltimoCStat);
}

TEST_F(EmissorMonitorMDFeTest, TheCommandLinesOfEveryOperation)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto();
    Responder(QStringLiteral("-mdfe"), "[ENVIO]\r\nCStat=100\r\nXMotivo=Lote processado\r\n[MDFe4]\r\nCStat=100\r\n"
                                       "XMotivo=Autorizado o uso do MDF-e\r\nnProt=935260000000001\r\n");
    ASSERT_FALSE(e->Enviar(1, false).HasError);
    Responder(QStringLiteral("-env-canc"), "[CANCELAMENTO]\r\nCStat=135\r\nXMotivo=Evento registrado\r\n");
    ASSERT_FALSE(e->CancelarMDFe(QStringLiteral(" Carga \"devolvida\"\r\nantes da saída ")).HasError);
    Responder(QStringLiteral("-env-ence"), "[ENCERRAMENTO]\r\nCStat=135\r\nXMotivo=Evento registrado\r\n");
    ASSERT_FALSE(e->EncerrarMDFe(33, 3304557).HasError);
    Responder(QStringLiteral("-ped-sit"), Consulta("100"));
    ASSERT_FALSE(e->VerificarMDFe().HasError);
    peer.respostas[QStringLiteral("20260312T091500-sta")] << "[STATUS]\r\nCStat=107\r\nXMotivo=Servico em Operacao\r\n";
    ASSERT_FALSE(e->ConsultaServico().HasError);
    const QString chave = Chave();
    EXPECT_EQ((QStringList{chave + QStringLiteral("-mdfe.txt"), chave + QStringLiteral("-env-canc.txt"),
                           chave + QStringLiteral("-env-ence.txt"), chave + QStringLiteral("-ped-sit.txt"),
                           QStringLiteral("20260312T091500-sta.txt")}),
              peer.recebidos);
    const QString xml = Empresa.Aguardando + chave + QStringLiteral("-mdfe.xml");
    const QStringList esperados = {
        QStringLiteral("MDFE.ENVIARMDFe(\"%1\",1,1,0,1)\r\n").arg(xml),
        // A quote and a line break of the reason become spaces; accents go.
        QStringLiteral("MDFE.CANCELARMDFE(\"%1\",\"Carga  devolvida   antes da saida\",\"11222333000181\")\r\n")
            .arg(chave),
        // The city, never the state.
        QStringLiteral(
            "MDFE.ENCERRARMDFE(\"%1\",\"12/03/2026\",\"3304557\",\"11222333000181\",\"935260000000001\")\r\n")
            .arg(chave),
        QStringLiteral("MDFE.CONSULTARMDFE(\"%1\")\r\n").arg(xml),
        QStringLiteral("MDFe.StatusServico\r\n"),
    };
    for (int i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(esperados[i].toLatin1(), peer.comandos[i]) << i;
    }
    // Every answer read is gone.
    EXPECT_TRUE(Arquivos(Empresa.Retorno).isEmpty());
}

TEST_F(EmissorMonitorMDFeTest, A103AnswerDecidesByTheManifestsSection)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto();
    Responder(QStringLiteral("-mdfe"), "[ENVIO]\r\nCStat=103\r\nXMotivo=Lote recebido\r\n[MDFe4]\r\nCStat=100\r\n"
                                       "XMotivo=Autorizado o uso do MDF-e\r\nnProt=935260000000001\r\n");
    TReturnBoolean r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(QStringLiteral("Autorizado o uso do MDF-e"), r.Mensage);
    EXPECT_FALSE(e->DuplicidadeMDFe());
    EXPECT_FALSE(QFileInfo::exists(Local(NoMonitor())));
    const std::optional<TManifestoMDFe> arquivado = TManifestoMDFe::Ler(Ler(Arquivado()));
    ASSERT_TRUE(arquivado && arquivado->Protocolo);
    EXPECT_EQ(QStringLiteral("935260000000001"), arquivado->Protocolo->nProt);
    // Authorised, the mark stays until the manifest is recorded; then it goes.
    EXPECT_TRUE(QFileInfo::exists(Pendente()));
    e->EsquecerEnvio(Chave());
    EXPECT_FALSE(QFileInfo::exists(Pendente()));

    // 204 through the manifest's section: a duplicate, and the bytes stay pending for the question.
    TEmissorMDFe::DeleteInstance();
    QFile::remove(Arquivado());
    e = ComManifesto();
    Responder(QStringLiteral("-mdfe"), "[ENVIO]\r\nCStat=103\r\nXMotivo=Lote recebido\r\n[MDFe4]\r\nCStat=204\r\n"
                                       "XMotivo=Rejei&ccedil;&atilde;o: Duplicidade de MDF-e\r\n");
    r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Rejeição: Duplicidade de MDF-e"), r.Mensage);
    EXPECT_EQ(204, e->UltimoCStat);
    EXPECT_TRUE(e->DuplicidadeMDFe());
    EXPECT_TRUE(QFileInfo::exists(Pendente()));

    // Another code reads the batch's reason.
    TEmissorMDFe::DeleteInstance();
    QFile::remove(Pendente());
    e = ComManifesto();
    Responder(QStringLiteral("-mdfe"),
              "[ENVIO]\r\nCStat=215\r\nXMotivo=Falha no schema\r\n[MDFe4]\r\nXMotivo=outro\r\n");
    EXPECT_EQ(QStringLiteral("Falha no schema"), e->Enviar(1, false).Mensage);
    EXPECT_FALSE(QFileInfo::exists(Pendente()));
}

TEST_F(EmissorMonitorMDFeTest, AnErrorTextAnywhereInTheAnswerIsTheMessage)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto(true);
    Responder(QStringLiteral("-ped-sit"), "Consultando...\r\nResultado ERRO: Certificado n&atilde;o encontrado\r\n");
    const TReturnBoolean r = e->VerificarMDFe();
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Consultando...\r\nResultado ERRO: Certificado não encontrado"), r.Mensage);
    EXPECT_TRUE(Arquivos(Empresa.Retorno).isEmpty());
    ASSERT_EQ(2, e->sRetorno.size() - 1);
}

TEST_F(EmissorMonitorMDFeTest, AConsultThatDecidesNothingKeepsTheManifestForTheNextOne)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto();
    // No answer: the manifest waits in the temporary folder and in the pending file.
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR MANIFESTO: Tempo de resposta excedido."), e->Enviar(1, false).Mensage);
    EXPECT_EQ(299, peer.passos);
    ASSERT_TRUE(QFileInfo::exists(Pendente()));
    Responder(QStringLiteral("-ped-sit"), Consulta("105"));
    EXPECT_TRUE(e->VerificarMDFe().HasError);
    EXPECT_TRUE(QFileInfo::exists(Local(NoMonitor())));
    // Even when the file is gone, a later consult names a file that is there.
    QFile::remove(Local(NoMonitor()));
    Responder(QStringLiteral("-ped-sit"), Consulta("100"));
    const TReturnBoolean r = e->VerificarMDFe();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("Autorizado o uso do MDF-e & ok"), r.Mensage);
    EXPECT_EQ((QList<bool>{true, true, true}), peer.manifestoPresente);
    ASSERT_TRUE(e->GetACBrMDFe()->Manifestos.first().Protocolo);
    EXPECT_EQ(QStringLiteral("935260000000088"), e->GetACBrMDFe()->Manifestos.first().Protocolo->nProt);
    // The monitor writes the workstation's local time.
    EXPECT_EQ(QStringLiteral("2026-03-10T14:05:00"), e->GetACBrMDFe()->Manifestos.first().Protocolo->dhRecbto.left(19));
    EXPECT_TRUE(QFileInfo::exists(Pendente())) << "kept until the manifest is recorded";
    EXPECT_FALSE(QFileInfo::exists(Local(NoMonitor())));
}

TEST_F(EmissorMonitorMDFeTest, AfterATimeOutTheNextSendAsksFirst)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto();
    e->Enviar(1, false);
    peer.recebidos.clear();
    Responder(QStringLiteral("-ped-sit"), Consulta("100"));
    Carregar(e, false);
    const TReturnBoolean r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-ped-sit.txt")}, peer.recebidos);
    EXPECT_TRUE(QFileInfo::exists(Pendente())) << "kept until the manifest is recorded";
    EXPECT_TRUE(QFileInfo::exists(Arquivado()));
}

TEST_F(EmissorMonitorMDFeTest, TheEventFileIsTakenOnlyFromInsideTheFolders)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto(true);
    const QByteArray evento =
        QStringLiteral("<procEventoMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"
                       "<eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110111%101\"><cOrgao>35</cOrgao>"
                       "<tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chMDFe>%1</chMDFe>"
                       "<dhEvento>2026-03-12T09:15:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                       "<nSeqEvento>1</nSeqEvento></infEvento></eventoMDFe></procEventoMDFe>")
            .arg(Chave())
            .toUtf8();
    // The monitor names it with a Windows host's separators, in a sub-folder of the archive.
    Gravar(Em(Empresa.Enviadas, QStringLiteral("Evento/Cancelamento/ev.xml")), evento);
    const QString nomeado = QString(Empresa.Enviadas).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                            QStringLiteral("Evento\\Cancelamento\\ev.xml");
    Responder(QStringLiteral("-env-canc"),
              (QStringLiteral("[CANCELAMENTO]\r\nCStat=135\r\nXMotivo=Evento registrado\r\nArquivo=") + nomeado +
               QStringLiteral("\r\n"))
                  .toUtf8());
    TReturnInteger r = e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(135, r.Value);
    EXPECT_EQ(evento, e->RetornoEvento);
    EXPECT_TRUE(e->GravarEvento(TTipoEventoMDFe::Cancelamento, QString()));

    // Outside every configured folder: not read, and no earlier answer is kept for it.
    QTemporaryDir fora;
    Gravar(fora.filePath(QStringLiteral("ev.xml")), evento);
    Responder(QStringLiteral("-env-canc"), (QStringLiteral("[CANCELAMENTO]\r\nCStat=135\r\nXMotivo=ok\r\nArquivo=") +
                                            fora.filePath(QStringLiteral("sub/../ev.xml")) + QStringLiteral("\r\n"))
                                               .toUtf8());
    r = e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente"));
    EXPECT_FALSE(r.HasError);
    EXPECT_TRUE(e->RetornoEvento.isEmpty());

    Responder(QStringLiteral("-env-canc"),
              "[CANCELAMENTO]\r\nCStat=218\r\n[STATUS]\r\nXMotivo=Rejei&ccedil;&atilde;o: prazo\r\n");
    r = e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(218, r.Value);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO RECUSADO\rRejeição: prazo"), r.Mensage);
    Responder(QStringLiteral("-env-ence"), "[ENCERRAMENTO]\r\nCStat=631\r\n[STATUS]\r\nXMotivo=Ja encerrado\r\n");
    EXPECT_EQ(QStringLiteral("ENCERRAMENTO RECUSADO\rJa encerrado"), e->EncerrarMDFe(33, 3304557).Mensage);
}

TEST_F(EmissorMonitorMDFeTest, ArgumentsAreRefusedBeforeAnyCommand)
{
    REQUIRE_TEST_DB();
    TEmissorACBrMonitorMDFe *e = ComManifesto(true);
    const QString tamanho = QStringLiteral(
        "O motivo para cancelamento da MDFe deve ter no mínimo 15 caracteres e no máximo 255 caracteres.");
    EXPECT_EQ(tamanho, e->CancelarMDFe(QString(1001, QLatin1Char('m'))).Mensage);
    EXPECT_EQ(tamanho, e->CancelarMDFe(QStringLiteral("curto demais")).Mensage);
    EXPECT_EQ(QStringLiteral("Informe o UF de encerramento."), e->EncerrarMDFe(10, 3304557).Mensage);
    EXPECT_EQ(QStringLiteral("Informe a Cidade de encerramento."), e->EncerrarMDFe(33, 99).Mensage);
    Empresa.CNPJ = QStringLiteral("11222333\",\"x");
    EXPECT_EQ(QStringLiteral("O CNPJ da empresa é inválido."), e->EncerrarMDFe(33, 3304557).Mensage);
    Empresa.CNPJ = QStringLiteral("12.ABC.345/01DE-35");
    e->GetACBrMDFe()->Manifestos.first().Protocolo->nProt = QStringLiteral("1\",\"2");
    EXPECT_EQ(QStringLiteral("O MDFe não tem o protocolo de autorização."), e->EncerrarMDFe(33, 3304557).Mensage);
    e->GetACBrMDFe()->Manifestos.clear();
    EXPECT_EQ(QStringLiteral("Adicione no mínimo um MDF-e"), e->Enviar(1, false).Mensage);
    EXPECT_EQ(QStringLiteral("Informe um MDFe para verificar"), e->VerificarMDFe().Mensage);
    EXPECT_TRUE(Arquivos(Empresa.Enviar).isEmpty());
    EXPECT_EQ(0, peer.passos);
}

// An event whose answer never came is asked by key before anything is sent again: taken when
// the authority shows the manifest cancelled (or closed), sent when it is still authorised, and
// nothing sent while the status is unknown or another one.
TEST_F(EmissorMonitorMDFeTest, ALostEventAnswerIsAskedByKeyBeforeAnySecondSend)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *nome;
        bool cancelamento;
        const char *situacao; // nullptr: the consultation is not answered
        bool enviado;         // the event went a second time
        bool aceito;
    };
    const Caso casos[] = {
        {"cancellation registered", true, "101", false, true},   {"closure registered", false, "132", false, true},
        {"cancellation still to go", true, "100", true, true},   {"closure, no answer", false, nullptr, false, false},
        {"cancellation, but closed", true, "132", false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TEmissorACBrMonitorMDFe *e = ComManifesto(true);
        const auto evento = [&] {
            return c.cancelamento ? e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente"))
                                  : e->EncerrarMDFe(33, 3304557);
        };
        const QString sufixo = c.cancelamento ? QStringLiteral("-env-canc") : QStringLiteral("-env-ence");
        const QString marca = Em(Empresa.Aguardando, Chave() + (c.cancelamento ? QStringLiteral("-canc-pendente.txt")
                                                                               : QStringLiteral("-ence-pendente.txt")));
        peer.respostas.clear();
        EXPECT_TRUE(evento().HasError);
        EXPECT_TRUE(QFileInfo::exists(marca));

        peer.recebidos.clear();
        if (c.situacao) {
            Responder(QStringLiteral("-ped-sit"), Consulta(c.situacao));
        }
        Responder(sufixo, (c.cancelamento ? QByteArray("[CANCELAMENTO]") : QByteArray("[ENCERRAMENTO]")) +
                              "\r\nCStat=135\r\nXMotivo=Evento registrado\r\n");
        const TReturnInteger r = evento();
        EXPECT_EQ(c.aceito, !r.HasError) << r.Mensage.toStdString();
        QStringList esperados{Chave() + QStringLiteral("-ped-sit.txt")};
        if (c.enviado) {
            esperados << Chave() + sufixo + QStringLiteral(".txt");
        }
        EXPECT_EQ(esperados, peer.recebidos);
        if (!c.aceito) {
            EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O evento enviado antes ficou sem resposta")))
                << r.Mensage.toStdString();
        }
        EXPECT_EQ(!c.aceito, QFileInfo::exists(marca));
        QFile::remove(marca);
    }
}

TEST_F(EmissorMonitorMDFeTest, EveryTimeOutTextAfterRoundsOfHalfASecond)
{
    REQUIRE_TEST_DB();
    EXPECT_EQ(500, TEmissorACBrMonitorMDFe::Espera().IntervaloMs);
    TEmissorACBrMonitorMDFe *e = ComManifesto(true);
    struct Case
    {
        std::function<QString()> chamar;
        const char *mensagem;
    };
    const Case cases[] = {
        {[&] { return e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente")).Mensage; },
         "ERRO AO TENTAR CANCELAR: Tempo de resposta excedido."},
        {[&] { return e->EncerrarMDFe(33, 3304557).Mensage; },
         "ERRO AO TENTAR ENCERRAMENTO: Tempo de resposta excedido."},
        {[&] { return e->ConsultaServico().Mensage; }, "ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."},
        {[&] { return e->VerificarMDFe().Mensage; }, "ERRO AO TENTAR VERIFICAR MDFE: Tempo de resposta excedido."},
    };
    for (const Case &c : cases) {
        peer.passos = 0;
        EXPECT_EQ(QString::fromUtf8(c.mensagem), c.chamar());
        EXPECT_EQ(59, peer.passos) << c.mensagem;
    }
}

} // namespace

} // namespace Teste_uEmissorACBrMonitorMDFe
