// The emitter that works through UniNFe's folders, against a stand-in of the outside program
// that takes the requests out of the send folder and answers from a script. The stand-in runs
// in the emitter's pause between two checks, so every run is the same and takes no time.
#include "EmissorTeste.h"
#include "UniNFeFalso.h"
#include "core/Exception.h"
#include "fiscal/UEmissorUniNFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace Teste_UEmissorUniNFe {

namespace {

QString LerTexto(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class EmissorUniNFeTest : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        PastasDeTroca();
        Empresa.CodCidade = QStringLiteral("3550308");
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = nullptr;
        espera.Agora = nullptr;
        EmissorFixture::TearDown();
    }

    TEmissorUniNFe *Emissor()
    {
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        return dynamic_cast<TEmissorUniNFe *>(TEmissorUniNFe::GetInstance(toNFe, *conexao, toEmissao));
    }
    TEmissorUniNFe *ComNota(bool autorizada = false)
    {
        TEmissorUniNFe *e = Emissor();
        e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
        if (autorizada) {
            e->GetACBrNFe()->NotasFiscais.first().Protocolo = NotaTeste::Protocolo(Chave());
        }
        return e;
    }
    static QString Chave() { return NotaTeste::Nota().Chave(); }
    QString Envio(const QString &nome) const { return Local(Empresa.Enviar) + QLatin1Char('/') + nome; }
    QString Enviadas(const QString &nome) const { return Local(Empresa.Enviadas) + QLatin1Char('/') + nome; }

    UniNFeFalso peer;
};

TEST_F(EmissorUniNFeTest, GetInstanceChecksTheFoldersInOrderAndTheCertificateForDownloads)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString *campo;
        const char *mensagem;
    };
    const Case cases[] = {
        {&Empresa.Enviar, "Informe a pasta de envio do UniNFe."},
        {&Empresa.Enviadas, "Informe a pasta para armazenar as NFe enviadas do UniNFe."},
        {&Empresa.Recusadas, "Informe a pasta de erro do UniNFe."},
        {&Empresa.Retorno, "Informe a pasta de retorno do UniNFe."},
        {&Empresa.Aguardando, "Informe a pasta de aguardando do UniNFe."},
    };
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
    for (const Case &c : cases) {
        const QString guardado = *c.campo;
        *c.campo = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
        try {
            TEmissorUniNFe::GetInstance(toNFe, *conexao, toEmissao);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
        // Only mailing needs no folder.
        EXPECT_NO_THROW(TEmissorUniNFe::GetInstance(toNFe, *conexao, toEnvioEmail));
        *c.campo = guardado;
    }
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, pasta.filePath(QStringLiteral("sem-schemas")));
    EXPECT_THROW(TEmissorUniNFe::GetInstance(toNFe, *conexao, toEmissao), Exception);

    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
    try {
        TEmissorUniNFe::GetInstance(toNFe, *conexao, toDownload);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Selecione o caminho do certificado em Manutenção >> Configurações >> NF-e"),
                  e.message());
    }
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 1);
    try {
        TEmissorUniNFe::GetInstance(toNFe, *conexao, toDownload);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Selecione um certificado em Manutenção >> Configurações >> NF-e"), e.message());
    }
    TEmissorUniNFe *e = Emissor();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(QStringLiteral("yyyymm"), e->FormatoSubPastas);
    e->UltimoCStat = 204;
    Emissor();
    EXPECT_EQ(0, e->UltimoCStat);
}

TEST_F(EmissorUniNFeTest, TheSubfolderOfAMonthAndTheArchivePaths)
{
    REQUIRE_TEST_DB();
    EXPECT_EQ(QStringLiteral("202403"),
              TrocaArquivosNFe::FormatarSubpasta(QStringLiteral("yyyymm"), QDate(2024, 3, 5)));
    EXPECT_EQ(QStringLiteral("2024-03"),
              TrocaArquivosNFe::FormatarSubpasta(QStringLiteral("yyyy-mm"), QDate(2024, 3, 5)));
    // A format that would leave the folder falls back to the month.
    EXPECT_EQ(QStringLiteral("202403"),
              TrocaArquivosNFe::FormatarSubpasta(QStringLiteral("yyyy\\..\\mm"), QDate(2024, 3, 5)));
    TEmissorUniNFe *e = Emissor();
    const QString chave = QStringLiteral("35240311222333000181550010000001231123456789");
    struct Case
    {
        TTipoXML tipo;
        const char *numCCe;
        const char *fim;
    };
    const Case cases[] = {
        {txNFe, "", "/202403/35240311222333000181550010000001231123456789-procNFe.xml"},
        {txCancelamento, "", "/202403/35240311222333000181550010000001231123456789_110111_01-procEventoNFe.xml"},
        {txCCe, "3", "/202403/35240311222333000181550010000001231123456789_03-procEventoNFe.xml"},
    };
    for (const Case &c : cases) {
        const TReturnString r = e->GetCaminhoXML(c.tipo, chave, QString::fromLatin1(c.numCCe));
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(Local(Empresa.Enviadas) + QString::fromLatin1(c.fim), r.Value);
    }
    EXPECT_EQ(QStringLiteral("A chave deve conter 44 caracteres"), e->GetCaminhoXML(txNFe, chave.left(43), {}).Mensage);
    EXPECT_TRUE(e->GetCaminhoXML(txNFe, chave.left(40) + QStringLiteral("/../"), {}).HasError);
    EXPECT_TRUE(e->GetCaminhoXML(txCCe, chave, QStringLiteral("../x")).HasError);

    QDir().mkpath(Enviadas(QStringLiteral("202402")));
    QDir().mkpath(Enviadas(QStringLiteral("202404")));
    const TReturnList<QString> periodo = e->GetXMLsPeriodo(QDate(2024, 2, 10), QDate(2024, 4, 2));
    ASSERT_FALSE(periodo.HasError);
    EXPECT_EQ((QList<QString>{Enviadas(QStringLiteral("202402/")), Enviadas(QStringLiteral("202404/"))}),
              *periodo.Value);
}

TEST_F(EmissorUniNFeTest, ANoteAuthorisedIsReadBackFromTheArchiveOfTheOutsideProgram)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFe *e = ComNota();
    const TReturnBoolean r = e->Enviar(1, false, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-nfe.xml")}, peer.recebidos);
    ASSERT_EQ(1, e->GetACBrNFe()->NotasFiscais.size());
    ASSERT_TRUE(e->GetACBrNFe()->NotasFiscais.first().Protocolo);
    EXPECT_EQ(QStringLiteral("135240000012345"), e->GetACBrNFe()->NotasFiscais.first().Protocolo->nProt);
    EXPECT_EQ(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("-procNFe.xml")),
              TEmissorNFe::ArquivoXML());
    EXPECT_FALSE(e->DuplicidadeNFe());
}

TEST_F(EmissorUniNFeTest, TheRefusalChainGivesTheStatusAndTheDecodedReason)
{
    REQUIRE_TEST_DB();
    peer.modo = Modo::RecusarPelaCadeia;
    TEmissorUniNFe *e = ComNota();
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Rejeição: Duplicidade de NF-e <nRec>"), r.Mensage);
    EXPECT_EQ(204, e->UltimoCStat);
    EXPECT_TRUE(e->DuplicidadeNFe());
}

TEST_F(EmissorUniNFeTest, AnErrorReportWinsOverTheRefusedFolder)
{
    REQUIRE_TEST_DB();
    peer.modo = Modo::RelatorioDeErro;
    TEmissorUniNFe *e = ComNota();
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Falha na validação: CFOP inválido"), r.Mensage);
    EXPECT_EQ(0, e->UltimoCStat);
}

TEST_F(EmissorUniNFeTest, AnAuthorisedFileThatCannotBeReadEndsWithTheTimeOut)
{
    REQUIRE_TEST_DB();
    peer.modo = Modo::AutorizadoIlegivel;
    // The stand-in also leaves the note in the refused folder: not looked at while the
    // authorised file stands.
    TEmissorUniNFe *e = ComNota();
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido."), r.Mensage);
    // 150 checks, a pause between two of them.
    EXPECT_EQ(149, peer.passos);
}

TEST_F(EmissorUniNFeTest, AfterATimeOutTheNextSendAsksTheAuthorityFirst)
{
    REQUIRE_TEST_DB();
    peer.modo = Modo::Silencio;
    TEmissorUniNFe *e = ComNota();
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido."), e->Enviar(1, false, true).Mensage);
    const QString pendente = Enviadas(QStringLiteral("Pendentes/") + Chave() + QStringLiteral("-nfe-pendente.xml"));
    EXPECT_TRUE(QFileInfo::exists(pendente));
    peer.recebidos.clear();
    peer.modo = Modo::Autorizar;
    peer.cStatConsulta = QStringLiteral("217");
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    const TReturnBoolean r = e->Enviar(1, false, true);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ((QStringList{Chave() + QStringLiteral("-ped-sit.xml"), Chave() + QStringLiteral("-nfe.xml")}),
              peer.recebidos);
    // Authorised, the mark stays until the movement is in effect, and then goes.
    EXPECT_TRUE(QFileInfo::exists(pendente));
    e->EsquecerEnvio(Chave());
    EXPECT_FALSE(QFileInfo::exists(pendente));

    // An authorised answer to the question settles the earlier send without a second note.
    QFile::remove(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("-procNFe.xml")));
    peer.modo = Modo::Silencio;
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    e->Enviar(1, false, true);
    peer.recebidos.clear();
    peer.modo = Modo::Autorizar;
    peer.cStatConsulta = QStringLiteral("100");
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota()};
    const TReturnBoolean r2 = e->Enviar(1, false, true);
    ASSERT_FALSE(r2.HasError) << r2.Mensage.toStdString();
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-ped-sit.xml")}, peer.recebidos);
    EXPECT_TRUE(QFileInfo::exists(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("-procNFe.xml"))));
}

TEST_F(EmissorUniNFeTest, VerificarNFeArchivesTheNoteAndItsProtocol)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFe *e = ComNota();
    const TReturnBoolean r = e->VerificarNFe();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("Consulta 100"), r.Mensage);
    const QString esperado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\r\n"
                       "    <tpAmb>2</tpAmb>\r\n"
                       "    <xServ>CONSULTAR</xServ>\r\n"
                       "    <tpEmis>1</tpEmis>\r\n"
                       "    <chNFe>%1</chNFe>\r\n"
                       "</consSitNFe>\r\n")
            .arg(Chave());
    ASSERT_EQ(1, peer.conteudos.size());
    EXPECT_EQ(esperado, peer.conteudos.first());
    EXPECT_TRUE(QFileInfo::exists(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("-nfe.xml"))));
    const std::optional<TNotaNFe> proc = TNotaNFe::Ler(
        LerTexto(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("-procNFe.xml"))).toUtf8());
    ASSERT_TRUE(proc && proc->Protocolo);
    EXPECT_EQ(QStringLiteral("135240000012345"), proc->Protocolo->nProt);
    EXPECT_EQ(QStringLiteral("Autorizado o uso da NF-e"), proc->Protocolo->xMotivo);
}

TEST_F(EmissorUniNFeTest, TheCancellationRequestAndItsBatchNumber)
{
    REQUIRE_TEST_DB();
    SetCfgInt(*conexao, Cfg::NFe_idLote, 41);
    TEmissorUniNFe *e = ComNota(true);
    EXPECT_EQ(QStringLiteral("O motivo para cancelamento da NFe deve ter no mínimo 15 caracteres e no máximo 1000 "
                             "caracteres."),
              e->CancelarNFe(QStringLiteral("curto demais..")).Mensage);
    EXPECT_TRUE(peer.recebidos.isEmpty());

    const TReturnInteger r = e->CancelarNFe(QStringLiteral("  Venda desfeita <a pedido> & ação  "));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(135, r.Value);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO HOMOLOGADO"), r.Mensage);
    EXPECT_EQ(QStringLiteral("42"), CfgText(*conexao, Cfg::NFe_idLote));
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-env-canc.xml")}, peer.recebidos);
    const QString esperado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<envEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                       "<idLote>42</idLote>\r\n"
                       "<evento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                       "<infEvento Id=\"ID110111%1%2\">\r\n"
                       "<cOrgao>35</cOrgao>\r\n"
                       "<tpAmb>2</tpAmb>\r\n"
                       "<CNPJ>11222333000181</CNPJ>\r\n"
                       "<chNFe>%1</chNFe>\r\n"
                       "<dhEvento>2024-03-05T10:20:30-03:00</dhEvento>\r\n"
                       "<tpEvento>110111</tpEvento>\r\n"
                       "<nSeqEvento>1</nSeqEvento>\r\n"
                       "<verEvento>1.00</verEvento>\r\n"
                       "<detEvento versao=\"1.00\">\r\n"
                       "<descEvento>Cancelamento</descEvento>\r\n"
                       "<nProt>135240000012345</nProt>\r\n"
                       "<xJust>Venda desfeita &lt;a pedido&gt; &amp; acao</xJust>\r\n"
                       "</detEvento>\r\n"
                       "</infEvento>\r\n"
                       "</evento>\r\n"
                       "</envEvento>\r\n")
            .arg(Chave(), QStringLiteral("01"));
    EXPECT_EQ(esperado, peer.conteudos.first());
    EXPECT_EQ(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("_110111_01-procEventoNFe.xml")),
              TEmissorNFe::ArquivoEvento());
}

TEST_F(EmissorUniNFeTest, ARefusedEventKeepsTheBatchNumber)
{
    REQUIRE_TEST_DB();
    SetCfgInt(*conexao, Cfg::NFe_idLote, 7);
    peer.cStatEvento = QStringLiteral("501");
    TEmissorUniNFe *e = ComNota(true);
    const TReturnInteger r = e->CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(501, r.Value);
    EXPECT_EQ(QStringLiteral("CANCELAMENTO RECUSADO\rRejeição: prazo"), r.Mensage);
    EXPECT_EQ(QStringLiteral("7"), CfgText(*conexao, Cfg::NFe_idLote));
}

TEST_F(EmissorUniNFeTest, AnEventTheOutsideProgramCannotProcessShowsItsReport)
{
    REQUIRE_TEST_DB();
    peer.eventoComErro = true;
    TEmissorUniNFe *e = ComNota(true);
    const TReturnInteger r = e->CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Erro ao Enviar Cancelamento"), r.Mensage);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Cancelamento"), presenter->shown.first().caption);
    EXPECT_EQ(QStringLiteral("Evento sem protocolo: rejeição local"), presenter->shown.first().text);
    EXPECT_EQ(MsgFlags::Error, presenter->shown.first().flags);
}

TEST_F(EmissorUniNFeTest, TheCorrectionLetterOfSequenceThree)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFe *e = ComNota(true);
    const TReturnInteger r = e->CartaCorrecaoEletronica(3, QStringLiteral("Endereço de entrega: número 50"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("Carta de correção HOMOLOGADA"), r.Mensage);
    EXPECT_EQ(QStringList{Chave() + QStringLiteral("-03-env-cce.xml")}, peer.recebidos);
    const QString pedido = peer.conteudos.first();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<evento versao=\"1.00\">\r\n<infEvento Id=\"ID110110") + Chave() +
                                QStringLiteral("03\">")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<nSeqEvento>3</nSeqEvento>\r\n")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<descEvento>Carta de Correcao</descEvento>\r\n"
                                               "<xCorrecao>Endereco de entrega: numero 50</xCorrecao>\r\n<xCondUso>") +
                                CondicaoUsoCCe + QStringLiteral("</xCondUso>\r\n")));
    EXPECT_EQ(Enviadas(QStringLiteral("202401/") + Chave() + QStringLiteral("_03-procEventoNFe.xml")),
              TEmissorNFe::ArquivoEvento());
}

TEST_F(EmissorUniNFeTest, TheServiceStatusAndTheVoidingRequests)
{
    REQUIRE_TEST_DB();
    TEmissorUniNFe *e = Emissor();
    const TReturnBoolean s = e->ConsultaServico();
    ASSERT_FALSE(s.HasError) << s.Mensage.toStdString();
    EXPECT_TRUE(s.Value);
    EXPECT_EQ(QStringLiteral("Serviço em Operação"), s.Mensage);
    EXPECT_EQ(QStringList{QStringLiteral("20240305T102030-ped-sta.xml")}, peer.recebidos);
    EXPECT_EQ(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<consStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">\r\n"
                             "  <tpAmb>2</tpAmb>\r\n"
                             "  <cUF>35</cUF>\r\n"
                             "  <tpEmis>1</tpEmis>\r\n"
                             "  <xServ>STATUS</xServ>\r\n"
                             "</consStatServ>\r\n"),
              peer.conteudos.first());

    const TReturnBoolean i = e->InutilizarSequencia(QStringLiteral("11.222.333/0001-81"),
                                                    QStringLiteral("Salto <de> & numeração"), 55, 1, 10, 12);
    EXPECT_TRUE(i.HasError);
    EXPECT_EQ(QStringLiteral("Inutilização RECUSADA\rUm número da faixa já foi utilizado"), i.Mensage);
    const QString id = QStringLiteral("ID35241122233300018155001000000010000000012");
    EXPECT_EQ(id + QStringLiteral("-ped-inu.xml"), peer.recebidos.last());
    EXPECT_EQ(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\r\n"
                             "  <infInut Id=\"%1\">\r\n"
                             "    <tpAmb>2</tpAmb>\r\n"
                             "    <xServ>INUTILIZAR</xServ>\r\n"
                             "    <cUF>35</cUF>\r\n"
                             "    <ano>24</ano>\r\n"
                             "    <CNPJ>11222333000181</CNPJ>\r\n"
                             "    <mod>55</mod>\r\n"
                             "    <serie>1</serie>\r\n"
                             "    <nNFIni>10</nNFIni>\r\n"
                             "    <nNFFin>12</nNFFin>\r\n"
                             "    <xJust>Salto &lt;de&gt; &amp; numeração</xJust>\r\n"
                             "  </infInut>\r\n"
                             "</inutNFe>\r\n")
                  .arg(id),
              peer.conteudos.last());
    struct Case
    {
        const char *cnpj;
        const char *just;
        int modelo, serie, ini, fim;
        const char *mensagem;
    };
    const Case cases[] = {
        {"", "x", 55, 1, 1, 2, "Informe o CNPJ."},
        {"11222333000181", "", 55, 1, 1, 2, "Informe a Justificativa."},
        {"11222333000181", "x", 1, 1, 1, 2, "Informe o Modelo."},
        {"11222333000181", "x", 55, -1, 1, 2, "Informe a Série."},
        {"11222333000181", "x", 55, 1, 0, 2, "Informe o número inicial."},
        {"11222333000181", "x", 55, 1, 1, 0, "Informe o número final."},
        {"11222333000181/../x", "x", 55, 1, 1, 2, "O CNPJ deve ter 14 caracteres (dígitos, ou letras e dígitos)."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.mensagem),
                  e->InutilizarSequencia(QString::fromUtf8(c.cnpj), QString::fromUtf8(c.just), c.modelo, c.serie, c.ini,
                                         c.fim)
                      .Mensage);
    }
}

TEST_F(EmissorUniNFeTest, TheOtherOperationsEndOnTheirReportTheirArchiveOrAfterThirtyChecks)
{
    REQUIRE_TEST_DB();
    const QString relatorio = QStringLiteral("Certificado vencido: renovação");
    using Operacao = std::function<std::pair<bool, QString>(TEmissorUniNFe &)>;
    const Operacao status = [](TEmissorUniNFe &e) {
        const TReturnBoolean r = e.ConsultaServico();
        return std::make_pair(r.HasError, r.Mensage);
    };
    const Operacao verificar = [](TEmissorUniNFe &e) {
        const TReturnBoolean r = e.VerificarNFe();
        return std::make_pair(r.HasError, r.Mensage);
    };
    const Operacao inutilizar = [](TEmissorUniNFe &e) {
        const TReturnBoolean r = e.InutilizarSequencia(QStringLiteral("11222333000181"),
                                                       QStringLiteral("Salto de numeracao"), 55, 1, 10, 12);
        EXPECT_EQ(!r.HasError, r.Value);
        return std::make_pair(r.HasError, r.Mensage);
    };
    const Operacao cancelar = [](TEmissorUniNFe &e) {
        const TReturnInteger r = e.CancelarNFe(QStringLiteral("Venda desfeita a pedido do cliente"));
        return std::make_pair(r.HasError, r.Mensage);
    };
    const Operacao cce = [](TEmissorUniNFe &e) {
        const TReturnInteger r = e.CartaCorrecaoEletronica(1, QStringLiteral("Endereço de entrega: número 50"));
        return std::make_pair(r.HasError, r.Mensage);
    };
    enum Peer { Relatorio, Silencio, Arquivo };
    struct Case
    {
        const char *nome;
        const Operacao *operacao;
        Peer peer;
        bool erro;
        QString mensagem;
        const char *caixa; // caption of the report shown, if any
        int pausas;        // the answer comes in the first pause
    };
    const Case cases[] = {
        {"status, report", &status, Relatorio, true, QStringLiteral("Erro ao Consultar Serviço\r") + relatorio, "", 1},
        {"status, silence", &status, Silencio, true,
         QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido."), "", 29},
        {"consultation, report", &verificar, Relatorio, true, QStringLiteral("Erro ao Consultar NFe\r") + relatorio, "",
         1},
        {"consultation, silence", &verificar, Silencio, true,
         QStringLiteral("ERRO AO TENTAR VERIFICAR NFE: Tempo de resposta excedido."), "", 29},
        {"voiding, report", &inutilizar, Relatorio, true, QStringLiteral("Erro ao Enviar Inutilização"), "Inutilização",
         1},
        {"voiding, silence", &inutilizar, Silencio, true,
         QStringLiteral("ERRO AO TENTAR INUTILIZAR SEQUÊNCIA: Tempo de resposta excedido."), "", 29},
        {"voiding, archived", &inutilizar, Arquivo, false, QString(), "", 1}, // stays archived for later asks
        {"cancellation, silence", &cancelar, Silencio, true,
         QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido."), "", 29},
        {"correction letter, silence", &cce, Silencio, true,
         QStringLiteral("ERRO AO TENTAR GERAR CARTA DE CORREÇÃO: Tempo de resposta excedido."), "", 29},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TEmissorUniNFe *e = ComNota(true);
        peer.modo = c.peer == Silencio ? Modo::Silencio : Modo::Autorizar;
        peer.comRelatorio = c.peer == Relatorio;
        peer.inutilizacaoAutorizada = c.peer == Arquivo;
        peer.passos = 0;
        presenter->shown.clear();
        const auto [erro, mensagem] = (*c.operacao)(*e);
        EXPECT_EQ(c.erro, erro);
        EXPECT_EQ(c.mensagem, mensagem);
        EXPECT_EQ(c.pausas, peer.passos);
        if (*c.caixa) {
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_EQ(QString::fromUtf8(c.caixa), presenter->shown.first().caption);
            EXPECT_EQ(relatorio, presenter->shown.first().text);
            EXPECT_EQ(MsgFlags::Error, presenter->shown.first().flags);
        } else {
            EXPECT_TRUE(presenter->shown.isEmpty());
        }
    }
}

TEST_F(EmissorUniNFeTest, ASecondOperationWhileOneWaitsIsRefused)
{
    REQUIRE_TEST_DB();
    peer.modo = Modo::Silencio;
    TEmissorUniNFe *e = ComNota();
    QString segunda;
    peer.aoPassar = [&] {
        if (segunda.isEmpty()) {
            segunda = e->ConsultaServico().Mensage;
        }
    };
    e->Enviar(1, false, true);
    EXPECT_EQ(QStringLiteral("Outra operação de NF-e está aguardando o UniNFe; tente novamente ao seu término."),
              segunda);
}

TEST_F(EmissorUniNFeTest, LerTagRetornoTakesTheFirstGroupInItsOrder)
{
    REQUIRE_TEST_DB();
    const QString arquivo = pasta.filePath(QStringLiteral("resposta.xml"));
    Gravar(arquivo, "<retConsSitNFe><cStat>100</cStat><xMotivo>Autorizado</xMotivo><protNFe><infProt><cStat>101</cStat>"
                    "<dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto></infProt></protNFe></retConsSitNFe>");
    EXPECT_EQ(
        QStringLiteral("100"),
        TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QStringLiteral("cStat"), true).toString());
    EXPECT_EQ(
        QStringLiteral("101"),
        TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QStringLiteral("cStat"), false).toString());
    EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(13, 30, 5), Qt::UTC),
              TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcDataHora, QStringLiteral("dhRecbto"), false)
                  .toDateTime()
                  .toUTC());
    EXPECT_FALSE(
        TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QStringLiteral("nProt"), false).isValid());
    EXPECT_FALSE(TEmissorUniNFe::LerTagRetorno(pasta.filePath(QStringLiteral("nada.xml")), TEmissorUniNFe::tcTexto,
                                               QStringLiteral("cStat"), false)
                     .isValid());
    // An answer with a document type (and so entities of its own) is not read.
    Gravar(arquivo, "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"999\">]><retConsStatServ><cStat>&e;</cStat>"
                    "</retConsStatServ>");
    EXPECT_FALSE(
        TEmissorUniNFe::LerTagRetorno(arquivo, TEmissorUniNFe::tcTexto, QStringLiteral("cStat"), false).isValid());
}

TEST_F(EmissorUniNFeTest, DhEventoCarriesTheOffsetOfThatMoment)
{
    REQUIRE_TEST_DB();
    const QTimeZone saoPaulo("America/Sao_Paulo");
    ASSERT_TRUE(saoPaulo.isValid());
    // Summer time of 2018 in São Paulo: -02:00 in January, -03:00 in June.
    EXPECT_EQ(QStringLiteral("2018-01-10T12:00:00-02:00"),
              TEmissorUniNFe::DhEvento(QDateTime(QDate(2018, 1, 10), QTime(12, 0), saoPaulo)));
    EXPECT_EQ(QStringLiteral("2018-06-10T12:00:00-03:00"),
              TEmissorUniNFe::DhEvento(QDateTime(QDate(2018, 6, 10), QTime(12, 0), saoPaulo)));
    EXPECT_EQ(QStringLiteral("2024-03-05T10:00:00+01:00"),
              TEmissorUniNFe::DhEvento(QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone(3600))));
}

} // namespace

} // namespace Teste_UEmissorUniNFe
