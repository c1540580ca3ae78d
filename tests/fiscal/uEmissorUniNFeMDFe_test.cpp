// The MDF-e emitter that works through UniNFe's folders, against a stand-in of the outside program
// that takes the requests out of the send folder and answers from a script. The stand-in runs in
// the emitter's pause between two checks, so every run is the same and takes no time.
#include "TrocaMDFeTeste.h"
#include "core/Exception.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uEmissorUniNFeMDFe.h"

#include <QTimeZone>
#include <QTimer>

namespace Teste_uEmissorUniNFeMDFe {

namespace {

using namespace TrocaMDFeTeste;

enum class ModoEnvio { Autorizar, AutorizarTarde, Recusar, RelatorioComRecusa, Silencio };

class UniNFeMDFeFalso
{
public:
    ModoEnvio modo = ModoEnvio::Autorizar;
    QString cStatConsulta = QStringLiteral("100");
    QString cStatEvento; // empty: events authorised
    bool eventoComErro = false;
    bool relatorios = false; // status and consultation answered by an error report
    bool silencio = false;   // nothing is answered
    QStringList recebidos;
    QList<QByteArray> conteudos;
    int passos = 0;

    void Passo()
    {
        ++passos;
        if (!tarde.isEmpty()) {
            // The authorised file appears a round after an unreadable first write.
            Gravar(Em(Empresa.Enviadas, QStringLiteral("202603/") + Chave() + QStringLiteral("-procMDFe.xml")),
                   Autorizado(tarde));
            tarde.clear();
        }
        QDir envio(Local(Empresa.Enviar));
        for (const QString &nome : envio.entryList(QDir::Files, QDir::Name)) {
            const QByteArray dados = Ler(envio.filePath(nome));
            QFile::remove(envio.filePath(nome));
            recebidos << nome;
            conteudos << dados;
            if (!silencio) {
                Responder(nome, dados);
            }
        }
    }

private:
    QByteArray tarde;

    static QString Chave() { return ManifestoTeste::Manifesto().Chave(); }
    static QByteArray Autorizado(const QByteArray &enviado)
    {
        std::optional<TManifestoMDFe> m = TManifestoMDFe::Ler(enviado);
        EXPECT_TRUE(m);
        if (!m) {
            return {};
        }
        m->Protocolo = ManifestoTeste::Protocolo(m->Chave());
        return m->Gravar();
    }

    void Responder(const QString &nome, const QByteArray &dados)
    {
        const QString chave = nome.left(44);
        if (nome.endsWith(QStringLiteral("-ped-sit.xml"))) {
            if (relatorios) {
                Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-sit.err")),
                       "Certificado vencido: renova&ccedil;&atilde;o");
                return;
            }
            Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-sit.xml")),
                   QStringLiteral("<retConsSitMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"
                                  "<tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>%1</cStat>"
                                  "<xMotivo>Consulta %1 &eacute; esta</xMotivo><cUF>35</cUF>"
                                  "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS202603</verAplic>"
                                  "<chMDFe>%2</chMDFe><dhRecbto>2026-03-10T14:05:00-03:00</dhRecbto>"
                                  "<nProt>935260000000077</nProt><digVal>q83vEjRWeJq83vEjRWeJq83vEjQ=</digVal>"
                                  "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>"
                                  "</retConsSitMDFe>")
                       .arg(cStatConsulta, chave)
                       .toUtf8());
        } else if (nome.endsWith(QStringLiteral("-ped-sta.xml"))) {
            const QString stamp = nome.left(15);
            if (relatorios) {
                Gravar(Em(Empresa.Retorno, stamp + QStringLiteral("-sta.err")), "Servi&ccedil;o fora do ar");
                return;
            }
            Gravar(Em(Empresa.Retorno, stamp + QStringLiteral("-sta.xml")),
                   "<retConsStatServMDFe><tpAmb>2</tpAmb><cStat>107</cStat>"
                   "<xMotivo>Servi&ccedil;o em Opera&ccedil;&atilde;o</xMotivo></retConsStatServMDFe>");
        } else if (nome.endsWith(QStringLiteral("-env-canc.xml")) || nome.endsWith(QStringLiteral("-eve.xml"))) {
            const bool canc = nome.endsWith(QStringLiteral("-env-canc.xml"));
            if (eventoComErro) {
                Gravar(Em(Empresa.Recusadas, canc ? nome : chave + QStringLiteral("-ped-cons-mdfe-naoenc.xml")), dados);
                Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-eve.err")),
                       "Evento sem protocolo: rejei&ccedil;&atilde;o");
            } else if (cStatEvento.isEmpty()) {
                Gravar(Em(Empresa.Enviadas, QStringLiteral("202603/") + chave +
                                                (canc ? QStringLiteral("_110111_01") : QStringLiteral("_110112_01")) +
                                                QStringLiteral("-procEventoMDFe.xml")),
                       "<procEventoMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><eventoMDFe/>"
                       "<retEventoMDFe><infEvento><cStat>135</cStat></infEvento></retEventoMDFe></procEventoMDFe>");
            } else {
                Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-eve.xml")),
                       QStringLiteral("<retEventoMDFe><infEvento><cStat>%1</cStat>"
                                      "<xMotivo>Rejei&#231;&#227;o: prazo</xMotivo></infEvento></retEventoMDFe>")
                           .arg(cStatEvento)
                           .toUtf8());
            }
        } else if (nome.endsWith(QStringLiteral("-mdfe.xml"))) {
            switch (modo) {
            case ModoEnvio::Autorizar:
                Gravar(Em(Empresa.Enviadas, QStringLiteral("202603/") + chave + QStringLiteral("-procMDFe.xml")),
                       Autorizado(dados));
                break;
            case ModoEnvio::AutorizarTarde:
                // Half written, and the manifest also in the error folder: neither decides.
                Gravar(Em(Empresa.Enviadas, QStringLiteral("202603/") + chave + QStringLiteral("-procMDFe.xml")),
                       "<mdfeProc><MDFe>");
                Gravar(Em(Empresa.Recusadas, nome), dados);
                tarde = dados;
                break;
            case ModoEnvio::Recusar:
                Gravar(Em(Empresa.Recusadas, nome), dados);
                Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-num-lot.xml")),
                       "<?xml version=\"1.0\"?><DadosLoteNfe><NumeroLoteGerado>42</NumeroLoteGerado></DadosLoteNfe>");
                Gravar(Em(Empresa.Retorno, QStringLiteral("000000000000042-rec.xml")),
                       "<retEnviMDFe><infRec><nRec>351000000012345</nRec></infRec></retEnviMDFe>");
                Gravar(Em(Empresa.Retorno, QStringLiteral("351000000012345-pro-rec.xml")),
                       "<retConsReciMDFe><cStat>104</cStat><protMDFe><infProt><cStat>204</cStat>"
                       "<xMotivo>Rejei&ccedil;&atilde;o: Duplicidade de MDF-e &lt;nRec&gt;</xMotivo></infProt>"
                       "</protMDFe></retConsReciMDFe>");
                break;
            case ModoEnvio::RelatorioComRecusa:
                Gravar(Em(Empresa.Recusadas, nome), dados);
                Gravar(Em(Empresa.Retorno, chave + QStringLiteral("-mdfe.err")),
                       "Falha na valida&ccedil;&atilde;o: placa inv\xc3\xa1lida");
                break;
            case ModoEnvio::Silencio:
                break;
            }
        }
    }
};

QDateTime UniNFeMDFeTeste_SaoPaulo()
{
    return QDateTime(QDate(2026, 3, 12), QTime(9, 15, 0), QTimeZone(-3 * 3600));
}

class EmissorUniNFeMDFeTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        TEsperaArquivosNFe &espera = TEmissorUniNFeMDFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [] { return UniNFeMDFeTeste_SaoPaulo(); };
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorUniNFeMDFe::Espera();
        espera.Dormir = &PausarComEventosNFe;
        espera.Agora = nullptr;
        espera.IntervaloMs = 1000;
        espera.ChecagensOutras = 30;
        Fixture::TearDown();
    }
    TEmissorUniNFeMDFe *Emissor()
    {
        Schemas();
        return dynamic_cast<TEmissorUniNFeMDFe *>(TEmissorUniNFeMDFe::GetInstance(*conexao, toEmissao));
    }
    TEmissorUniNFeMDFe *ComManifesto(bool autorizado = false)
    {
        TEmissorUniNFeMDFe *e = Emissor();
        Carregar(e, autorizado);
        return e;
    }
    QString Arquivado(const char *sufixo) const
    {
        return Em(Empresa.Enviadas, QStringLiteral("202603/") + Chave() + QString::fromLatin1(sufixo));
    }
    QString Pendente() const
    {
        return Em(Empresa.Enviadas, QStringLiteral("Pendentes/") + Chave() + QStringLiteral("-mdfe-pendente.xml"));
    }

    UniNFeMDFeFalso peer;
};

TEST_F(EmissorUniNFeMDFeTest, GetInstanceChecksTheFoldersInOrder)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString *campo;
        const char *mensagem;
    };
    const Case cases[] = {
        {&Empresa.Enviar, "Informe a pasta de envio do UniNFe."},
        {&Empresa.Enviadas, "Informe a pasta para armazenar as MDFe enviadas do UniNFe."},
        {&Empresa.Recusadas, "Informe a pasta de erro do UniNFe."},
        {&Empresa.Retorno, "Informe a pasta de retorno do UniNFe."},
        {&Empresa.Aguardando, "Informe a pasta de aguardando do UniNFe."},
    };
    Schemas();
    for (const Case &c : cases) {
        const QString guardado = *c.campo;
        *c.campo = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
        try {
            TEmissorUniNFeMDFe::GetInstance(*conexao, toEmissao);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        // Only mailing needs no folder.
        EXPECT_NO_THROW(TEmissorUniNFeMDFe::GetInstance(*conexao, toEnvioEmail));
        *c.campo = guardado;
    }
    TEmissorUniNFeMDFe *e = Emissor();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(QStringLiteral("yyyymm"), e->FormatoSubPastas);
    e->UltimoCStat = 204;
    EXPECT_TRUE(e->DuplicidadeMDFe());
    Emissor();
    EXPECT_EQ(0, e->UltimoCStat);
    EXPECT_FALSE(e->DuplicidadeMDFe());
}

TEST_F(EmissorUniNFeMDFeTest, CaminhoPelaChaveLooksInTheSubfolderOfTheKeysMonth)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = Emissor();
    const QString chave = Chave();
    ASSERT_EQ(QStringLiteral("2603"), chave.mid(2, 4));
    struct Case
    {
        TTipoXMLMDFe tipo;
        const char *fim;
    };
    const Case cases[] = {
        {TTipoXMLMDFe::txMDFe, "-procMDFe.xml"},
        {TTipoXMLMDFe::txCancelamento, "_110111_01-procEventoMDFe.xml"},
        {TTipoXMLMDFe::txEncerramento, "_110112_01-procEventoMDFe.xml"},
    };
    for (const Case &c : cases) {
        const TReturnString r = e->CaminhoPelaChave(c.tipo, chave);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(Arquivado(c.fim), r.Value);
    }
    EXPECT_EQ(QStringLiteral("A chave deve conter 44 caracteres"),
              e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, chave.left(43)).Mensage);
    EXPECT_TRUE(e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, chave.left(40) + QStringLiteral("/../")).HasError);
    // An NF-e key (model 55) is no manifest's.
    EXPECT_TRUE(
        e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, chave.left(20) + QStringLiteral("55") + chave.mid(22)).HasError);
    // With the day in the format, the key gives the first day of its month.
    e->FormatoSubPastas = QStringLiteral("yyyymmdd");
    EXPECT_EQ(Em(Empresa.Enviadas, QStringLiteral("20260301/") + chave + QStringLiteral("-procMDFe.xml")),
              e->CaminhoPelaChave(TTipoXMLMDFe::txMDFe, chave).Value);
}

TEST_F(EmissorUniNFeMDFeTest, AnAuthorisedFileThatAppearsLateAndUnreadableOnceEndsTheSend)
{
    REQUIRE_TEST_DB();
    peer.modo = ModoEnvio::AutorizarTarde;
    TEmissorUniNFeMDFe *e = ComManifesto();
    const TReturnBoolean r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-mdfe.xml")}, peer.recebidos);
    // Looked at once without it, once unreadable (the refused copy not taken meanwhile), then read.
    EXPECT_EQ(2, peer.passos);
    // The request is the manifest's own bytes, as they were kept pending before they left.
    EXPECT_EQ(ManifestoTeste::Manifesto().GravarMDFe(true), peer.conteudos.first());
    ASSERT_EQ(1, e->GetACBrMDFe()->Manifestos.size());
    ASSERT_TRUE(e->GetACBrMDFe()->Manifestos.first().Protocolo);
    EXPECT_EQ(QStringLiteral("935260000000001"), e->GetACBrMDFe()->Manifestos.first().Protocolo->nProt);
    EXPECT_EQ(Arquivado("-procMDFe.xml"), TEmissorMDFe::ArquivoXMLAtual());
    EXPECT_TRUE(QFileInfo::exists(Pendente())) << "kept until the manifest is recorded";
    EXPECT_FALSE(e->DuplicidadeMDFe());
}

TEST_F(EmissorUniNFeMDFeTest, AnErrorReportWinsOverTheRefusedFolderAndKeepsTheManifestPending)
{
    REQUIRE_TEST_DB();
    peer.modo = ModoEnvio::RelatorioComRecusa;
    TEmissorUniNFeMDFe *e = ComManifesto();
    const TReturnBoolean r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Falha na validação: placa inválida"), r.Mensage);
    EXPECT_EQ(0, e->UltimoCStat);
    EXPECT_TRUE(QFileInfo::exists(Pendente()));
}

TEST_F(EmissorUniNFeMDFeTest, TheRefusalChainTo204MakesADuplicateUntilTheNextGetInstance)
{
    REQUIRE_TEST_DB();
    peer.modo = ModoEnvio::Recusar;
    TEmissorUniNFeMDFe *e = ComManifesto();
    const TReturnBoolean r = e->Enviar(1, false);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Rejeição: Duplicidade de MDF-e <nRec>"), r.Mensage);
    EXPECT_EQ(204, e->UltimoCStat);
    EXPECT_TRUE(e->DuplicidadeMDFe());
    // A duplicate decides nothing about these bytes: they stay pending for the question.
    EXPECT_TRUE(QFileInfo::exists(Pendente()));
    EXPECT_TRUE(e->DuplicidadeMDFe());
    Emissor();
    EXPECT_FALSE(e->DuplicidadeMDFe());
}

TEST_F(EmissorUniNFeMDFeTest, AfterATimeOutTheNextSendAsksFirstAndArchivesWithoutASecondManifest)
{
    REQUIRE_TEST_DB();
    peer.modo = ModoEnvio::Silencio;
    TEmissorUniNFeMDFe *e = ComManifesto();
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR MANIFESTO: Tempo de resposta excedido."), e->Enviar(1, false).Mensage);
    // 150 checks, a pause between two of them.
    EXPECT_EQ(149, peer.passos);
    ASSERT_TRUE(QFileInfo::exists(Pendente()));
    const QByteArray enviado = Ler(Pendente());

    peer.recebidos.clear();
    peer.modo = ModoEnvio::Autorizar;
    Carregar(e, false);
    const TReturnBoolean r = e->Enviar(1, false);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-ped-sit.xml")}, peer.recebidos);
    EXPECT_EQ(enviado, Ler(Arquivado("-mdfe.xml")));
    ASSERT_TRUE(e->GetACBrMDFe()->Manifestos.first().Protocolo);
    EXPECT_EQ(QStringLiteral("935260000000077"), e->GetACBrMDFe()->Manifestos.first().Protocolo->nProt);
    EXPECT_EQ(Arquivado("-procMDFe.xml"), TEmissorMDFe::ArquivoXMLAtual());
    // Authorised, the mark stays until the manifest is recorded; then it goes.
    EXPECT_TRUE(QFileInfo::exists(Pendente()));
    e->EsquecerEnvio(Chave());
    EXPECT_FALSE(QFileInfo::exists(Pendente()));

    // Unknown to the authority: the very same bytes go again.
    QFile::remove(Arquivado("-procMDFe.xml"));
    peer.modo = ModoEnvio::Silencio;
    Carregar(e, false);
    e->Enviar(1, false);
    peer.recebidos.clear();
    peer.conteudos.clear();
    peer.modo = ModoEnvio::Autorizar;
    peer.cStatConsulta = QStringLiteral("217");
    Carregar(e, false);
    ASSERT_FALSE(e->Enviar(1, false).HasError);
    EXPECT_EQ((QStringList{Chave() + QStringLiteral("-ped-sit.xml"), Chave() + QStringLiteral("-mdfe.xml")}),
              peer.recebidos);
    EXPECT_EQ(enviado, peer.conteudos.last());
}

TEST_F(EmissorUniNFeMDFeTest, EveryRequestIsTheGoldenFileByteForByte)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = ComManifesto(true);
    // A quote and a line break of the reason become spaces; accents go.
    ASSERT_FALSE(e->CancelarMDFe(QStringLiteral("  Carga \"devolvida\"\r\nantes da saída  ")).HasError);
    TEmissorUniNFeMDFe::Espera().Agora = [] {
        return QDateTime(QDate(2026, 3, 12), QTime(12, 15, 0), QTimeZone::utc());
    };
    ASSERT_FALSE(e->EncerrarMDFe(33, 3304557).HasError);
    TEmissorUniNFeMDFe::Espera().Agora = [] { return UniNFeMDFeTeste_SaoPaulo(); };
    ASSERT_FALSE(e->VerificarMDFe().HasError);
    ASSERT_FALSE(e->ConsultaServico().HasError);
    const QString chave = Chave();
    ASSERT_EQ((QStringList{chave + QStringLiteral("-env-canc.xml"), chave + QStringLiteral("-eve.xml"),
                           chave + QStringLiteral("-ped-sit.xml"), QStringLiteral("20260312T091500-ped-sta.xml")}),
              peer.recebidos);
    const char *golden[] = {"uninfe-mdfe-env-canc.xml", "uninfe-mdfe-eve.xml", "uninfe-mdfe-ped-sit.xml",
                            "uninfe-mdfe-ped-sta.xml"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray esperado = Golden(golden[i]);
        ASSERT_FALSE(esperado.isEmpty()) << golden[i];
        EXPECT_EQ(esperado, peer.conteudos[i]) << golden[i];
    }
    // The situation query is the official one (no emission type in it).
    QStringList erros;
    EXPECT_TRUE(TValidadorSchemaNFe::Validar(peer.conteudos[2], ManifestoTeste::PastaSchemas(),
                                             QStringLiteral("consSitMDFe_v3.00.xsd"), erros))
        << erros.join(QLatin1Char('\n')).toStdString();
    // The offset is the zone's: UTC-3, then UTC.
    EXPECT_TRUE(peer.conteudos[0].contains("<dhEvento>2026-03-12T09:15:00-03:00</dhEvento>\r\n"));
    EXPECT_TRUE(peer.conteudos[1].contains("<dhEvento>2026-03-12T12:15:00+00:00</dhEvento>\r\n"));
}

// A stand-in enveloped signature before the closing tag of the root: the outside program signs
// what it gets, and the official schema wants the signature in its place.
QByteArray UniNFeMDFeTeste_Assinado(const QByteArray &xml, const char *raiz)
{
    TOpcoesGravacaoXML o;
    o.Declaracao = false;
    const qsizetype id = xml.indexOf("Id=\"") + 4;
    const QString uri = QString::fromUtf8(xml.mid(id, xml.indexOf('"', id) - id));
    const QByteArray assinatura =
        GravarXML(GrupoAssinatura(uri, QStringLiteral("AAAA"), QStringLiteral("AAAA"), QStringLiteral("AAAA")), o);
    QByteArray r = xml;
    const QByteArray fim = QByteArray("</") + raiz + '>';
    const qsizetype at = r.lastIndexOf(fim);
    EXPECT_GE(at, 0) << raiz;
    return at < 0 ? r : r.insert(at, assinatura);
}

// A group of a request (its first occurrence) as a document of its own schema's namespace.
QByteArray UniNFeMDFeTeste_Grupo(const QByteArray &xml, const char *nome)
{
    const QByteArray abre = QByteArray("<") + nome;
    const QByteArray fecha = QByteArray("</") + nome + '>';
    const qsizetype a = xml.indexOf(abre);
    const qsizetype b = xml.indexOf(fecha);
    EXPECT_TRUE(a >= 0 && b > a) << nome;
    if (a < 0 || b <= a) {
        return {};
    }
    QByteArray g = xml.mid(a, b + fecha.size() - a);
    return g.insert(abre.size(), " xmlns=\"http://www.portalfiscal.inf.br/mdfe\"");
}

// Names, places and reasons leave as typed, only their letters without accents: "&", "º" and "ª"
// are no blanks. Every request the outside program gets is valid against its official schema:
// the manifest and its road modal, the cancellation and the closing with their details, and the
// situation query.
TEST_F(EmissorUniNFeMDFeTest, TextsLeaveAsTypedAndEveryRequestKeepsItsSchema)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = Emissor();
    TManifestoMDFe m = ManifestoTeste::Manifesto();
    m.InfMDFe()
        .Filho(QStringLiteral("emit"))
        ->Definir(QStringLiteral("xNome"), QStringLiteral("PET & CIA AMIGO FIEL LTDA"), {});
    m.InfMDFe()
        .Filho(QStringLiteral("infModal/rodo/veicTracao/condutor"))
        ->Definir(QStringLiteral("xNome"), QStringLiteral("JOSÉ Nº 2 & FILHOS"), {});
    m.InfMDFe()
        .Filho(QStringLiteral("ide/infMunCarrega"))
        ->Definir(QStringLiteral("xMunCarrega"), QStringLiteral("São Paulo"), {});
    e->GetACBrMDFe()->Manifestos = {m};
    const TReturnBoolean enviado = e->Enviar(1, false);
    ASSERT_FALSE(enviado.HasError) << enviado.Mensage.toStdString();
    ASSERT_FALSE(e->CancelarMDFe(QStringLiteral("Carga devolvida: nota nº 1 & 2ª via")).HasError);
    ASSERT_FALSE(e->EncerrarMDFe(33, 3304557).HasError);
    ASSERT_FALSE(e->VerificarMDFe().HasError);
    const QString chave = Chave();
    ASSERT_EQ((QStringList{chave + QStringLiteral("-mdfe.xml"), chave + QStringLiteral("-env-canc.xml"),
                           chave + QStringLiteral("-eve.xml"), chave + QStringLiteral("-ped-sit.xml")}),
              peer.recebidos);

    struct Caso
    {
        int pedido;
        const char *raiz; // signed by the outside program; nullptr: sent as it is
        const char *xsd;
        const char *grupo; // a group checked by a schema of its own, or nullptr
        const char *xsdGrupo;
        const char *textos; // what the request carries, "|" between texts
    };
    const Caso casos[] = {
        {0, "MDFe", "mdfe_v3.00.xsd", "rodo", "mdfeModalRodoviario_v3.00.xsd",
         "<xNome>PET &amp; CIA AMIGO FIEL LTDA</xNome>|<xNome>JOSE Nº 2 &amp; FILHOS</xNome>|"
         "<xMunCarrega>Sao Paulo</xMunCarrega>"},
        {1, "eventoMDFe", "eventoMDFe_v3.00.xsd", "evCancMDFe", "evCancMDFe_v3.00.xsd",
         "<xJust>Carga devolvida: nota nº 1 &amp; 2ª via</xJust>"},
        {2, "eventoMDFe", "eventoMDFe_v3.00.xsd", "evEncMDFe", "evEncMDFe_v3.00.xsd", "<cMun>3304557</cMun>"},
        {3, nullptr, "consSitMDFe_v3.00.xsd", nullptr, nullptr, "<chMDFe>"},
    };
    const QString pastaXsd = ManifestoTeste::PastaSchemas();
    for (const Caso &c : casos) {
        const QByteArray pedido = peer.conteudos.at(c.pedido);
        QStringList erros;
        EXPECT_TRUE(TValidadorSchemaNFe::Validar(c.raiz ? UniNFeMDFeTeste_Assinado(pedido, c.raiz) : pedido, pastaXsd,
                                                 QString::fromLatin1(c.xsd), erros))
            << c.xsd << ": " << erros.join(QLatin1Char('\n')).toStdString();
        if (c.grupo) {
            erros.clear();
            EXPECT_TRUE(TValidadorSchemaNFe::Validar(UniNFeMDFeTeste_Grupo(pedido, c.grupo), pastaXsd,
                                                     QString::fromLatin1(c.xsdGrupo), erros))
                << c.xsdGrupo << ": " << erros.join(QLatin1Char('\n')).toStdString();
        }
        for (const QString &t : QString::fromUtf8(c.textos).split(QLatin1Char('|'))) {
            EXPECT_TRUE(pedido.contains(t.toUtf8())) << c.xsd << " " << t.toStdString() << "\n" << pedido.toStdString();
        }
    }
}

TEST_F(EmissorUniNFeMDFeTest, TheEventAnswersInTheirOrder)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = ComManifesto(true);
    const QString motivo = QStringLiteral("Carga devolvida ao remetente");
    TReturnInteger r = e->CancelarMDFe(motivo);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(135, r.Value);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO HOMOLOGADO"), r.Mensage);
    EXPECT_EQ(Arquivado("_110111_01-procEventoMDFe.xml"), TEmissorMDFe::ArquivoEventoAtual());
    r = e->EncerrarMDFe(33, 3304557);
    EXPECT_EQ(QStringLiteral("ENCERRAMENTO HOMOLOGADO"), r.Mensage);
    EXPECT_EQ(Arquivado("_110112_01-procEventoMDFe.xml"), TEmissorMDFe::ArquivoEventoAtual());

    peer.cStatEvento = QStringLiteral("218");
    QFile::remove(Arquivado("_110111_01-procEventoMDFe.xml"));
    QFile::remove(Arquivado("_110112_01-procEventoMDFe.xml"));
    r = e->CancelarMDFe(motivo);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(218, r.Value);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO RECUSADO\rRejeição: prazo"), r.Mensage);
    r = e->EncerrarMDFe(33, 3304557);
    EXPECT_EQ(QStringLiteral("ENCERRAMENTO RECUSADO\rRejeição: prazo"), r.Mensage);

    peer.eventoComErro = true;
    r = e->CancelarMDFe(motivo);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Erro ao Enviar Cancelamento"), r.Mensage);
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(QStringLiteral("Cancelamento"), presenter->shown.last().caption);
    EXPECT_EQ(QStringLiteral("Evento sem protocolo: rejeição"), presenter->shown.last().text);
    r = e->EncerrarMDFe(33, 3304557);
    EXPECT_EQ(QStringLiteral("Erro ao Enviar Encerramento"), r.Mensage);
    EXPECT_EQ(QStringLiteral("Encerramento"), presenter->shown.last().caption);
}

TEST_F(EmissorUniNFeMDFeTest, ArgumentsAreRefusedBeforeAnyFileIsWritten)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = ComManifesto(true);
    const QString longo = QStringLiteral("Motivo ") + QString(994, QLatin1Char('x'));
    ASSERT_EQ(1001, longo.size());
    struct Case
    {
        std::function<TReturnInteger()> chamar;
        const char *mensagem;
    };
    const QString tamanho = QStringLiteral(
        "O motivo para cancelamento da MDFe deve ter no mínimo 15 caracteres e no máximo 255 caracteres.");
    const Case cases[] = {
        {[&] { return e->CancelarMDFe(longo); }, nullptr},
        {[&] { return e->CancelarMDFe(QString(256, QLatin1Char('m'))); }, nullptr},
        {[&] { return e->CancelarMDFe(QStringLiteral("curto demais")); }, nullptr},
        {[&] { return e->EncerrarMDFe(10, 3304557); }, "Informe o UF de encerramento."},
        {[&] { return e->EncerrarMDFe(33, 1099999); }, "Informe a Cidade de encerramento."},
    };
    for (const Case &c : cases) {
        const TReturnInteger r = c.chamar();
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(-1, r.Value);
        EXPECT_EQ(c.mensagem ? QString::fromUtf8(c.mensagem) : tamanho, r.Mensage);
    }
    // A CNPJ that could not be the layout's is not written into a request.
    Empresa.CNPJ = QStringLiteral("11222333/0001-8\"");
    EXPECT_EQ(QStringLiteral("O CNPJ da empresa é inválido."),
              e->CancelarMDFe(QStringLiteral("Carga devolvida ao remetente")).Mensage);
    Empresa.CNPJ = QStringLiteral("12ABC34501DE35");
    e->GetACBrMDFe()->Manifestos.first().Protocolo->nProt = QStringLiteral("9352</nProt>");
    EXPECT_EQ(QStringLiteral("O MDFe não tem o protocolo de autorização."), e->EncerrarMDFe(33, 3304557).Mensage);
    e->GetACBrMDFe()->Manifestos.clear();
    EXPECT_EQ(QStringLiteral("Informe um MDFe para cancelamento"),
              e->CancelarMDFe(QString(20, QLatin1Char('m'))).Mensage);
    EXPECT_EQ(QStringLiteral("Informe um MDFe para encerramento"), e->EncerrarMDFe(33, 3304557).Mensage);
    EXPECT_EQ(QStringLiteral("Informe um MDFe para verificar"), e->VerificarMDFe().Mensage);
    EXPECT_EQ(QStringLiteral("Adicione no mínimo um MDF-e"), e->Enviar(1, false).Mensage);
    EXPECT_TRUE(Arquivos(Empresa.Enviar).isEmpty());
    EXPECT_EQ(0, peer.passos);
}

TEST_F(EmissorUniNFeMDFeTest, VerificarArchivesTheManifestAndItsProtocolAndReportsErrors)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFeMDFe *e = ComManifesto();
    TReturnBoolean r = e->VerificarMDFe();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("Consulta 100 é esta"), r.Mensage);
    EXPECT_EQ(ManifestoTeste::Manifesto().GravarMDFe(true), Ler(Arquivado("-mdfe.xml")));
    const std::optional<TManifestoMDFe> proc = TManifestoMDFe::Ler(Ler(Arquivado("-procMDFe.xml")));
    ASSERT_TRUE(proc && proc->Protocolo);
    EXPECT_EQ(QStringLiteral("935260000000077"), proc->Protocolo->nProt);
    EXPECT_EQ(QStringLiteral("SVRS202603"), proc->Protocolo->verAplic);

    peer.cStatConsulta = QStringLiteral("132");
    r = e->VerificarMDFe();
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("Consulta 132 é esta"), r.Mensage);

    peer.relatorios = true;
    r = e->VerificarMDFe();
    EXPECT_EQ(QStringLiteral("Erro ao Consultar MDFe\rCertificado vencido: renovação"), r.Mensage);
    TReturnBoolean s = e->ConsultaServico();
    EXPECT_EQ(QStringLiteral("Erro ao Consultar Serviço\rServiço fora do ar"), s.Mensage);
    peer.relatorios = false;
    s = e->ConsultaServico();
    EXPECT_FALSE(s.HasError);
    EXPECT_TRUE(s.Value);
    EXPECT_EQ(QStringLiteral("Serviço em Operação"), s.Mensage);
}

TEST_F(EmissorUniNFeMDFeTest, EveryTimeOutText)
{
    REQUIRE_TEST_DB();
    peer.silencio = true;
    TEmissorUniNFeMDFe *e = ComManifesto(true);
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
        EXPECT_EQ(29, peer.passos) << c.mensagem;
    }
}

TEST_F(EmissorUniNFeMDFeTest, TheDefaultPauseLetsEventsThroughWhileItWaits)
{
    REQUIRE_TEST_DB();
    TEsperaArquivosNFe &espera = TEmissorUniNFeMDFe::Espera();
    espera.Dormir = &PausarComEventosNFe;
    espera.IntervaloMs = 1;
    espera.ChecagensOutras = 5000;
    TEmissorUniNFeMDFe *e = Emissor();
    // The answer is written by a timer of this thread: it fires only inside the wait's event loop.
    QTimer vez;
    vez.setInterval(1);
    QObject::connect(&vez, &QTimer::timeout, [this] { peer.Passo(); });
    vez.start();
    const TReturnBoolean r = e->ConsultaServico();
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_LE(1, peer.passos);
}

} // namespace

} // namespace Teste_uEmissorUniNFeMDFe
