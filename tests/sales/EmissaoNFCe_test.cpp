// The counter sale's NFC-e steps over a stored movement, with the UniNFe-kind emitter and a
// stand-in of the outside program that takes the files out of the send folder and answers from a
// script (it runs in the emitter's pause, so nothing waits): authorised; refused for good
// (offered for cancelling); no answer, asked by key at once and left pending, and the next send
// asks again instead of sending a second note; with the system's own transmitter, a silent send
// followed by a "not found" query stays pending and goes again with the same bytes, and a denial
// (told by the authority's code) keeps its number while the next sale gets a number and key of
// its own.
#include "../fiscal/NumeracaoTeste.h"
#include "../fiscal/PkiTeste.h"
#include "../fiscal/SefazTeste.h"
#include "PeerUniNFeTeste.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/UTrocaArquivosNFe.h"
#include "fiscal/uBloMovimentacao.h"
#include "sales/EmissaoNFCe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Teste_EmissaoNFCe {

namespace {

QString EmissaoNFCeTeste_Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_emnfce");
}

// A port of this machine nobody listens on: taken from the system, then closed again.
int EmissaoNFCeTeste_PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 1;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0) {
        porta = ntohs(a.sin_port);
    }
    if (s >= 0) {
        ::close(s);
    }
    return porta;
}

} // namespace

class EmissaoNFCeTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return EmissaoNFCeTeste_Schema(); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefContasCaixa(db);
            DefTipoPg(db);
            DefContas(db);
            DefNcm(db);
            DefSimp(db);
            DefPaises(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        ScriptedPresenter::Install();
        Empresa = TEmpresa();
        PeerUniNFeTeste::PrepararEmpresa(pasta.path());
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [] { return QDateTime(QDate(2026, 3, 10), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        // A send commits its movement, as the counter sale does: what an earlier case left goes first.
        for (const char *t :
             {"contas", "itens", "movimentacao", "produtos_estoque", "produtos", "ncm", "tipo_pg", "nfe_envios"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        // Committed at once: an uncommitted delete of a mark would hold its row against the send's
        // own connection, which writes the mark of the same key.
        TUnidadeTrabalho(*conexao).Confirmar();
        for (const char *sql : {
                 "INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) VALUES "
                 "(1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')",
                 "INSERT IGNORE INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')",
                 "INSERT INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)",
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm) VALUES "
                 "(1, 1, 'RACAO CAES 15KG', 'UN', '23091000')",
                 "INSERT INTO ncm (codNcm, descricao, pInternacional, pNacional, pEstadual, pMunicipal) "
                 "VALUES ('23091000', 'RACAO', 20, 10, 5, 0)",
                 "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, hrMovimentacao, "
                 "tpEmissao, dtEmissao, hrEmissao, numNF, idNatOp, idAidf, especie, serie, docProprio, "
                 "finNFe, modFrete, valICMSST) VALUES (1, 'A', 'NFCe', 'S', '2026-03-10', '10:00:00', '1', "
                 "'2026-03-10', '10:00:00', 1, 1, 1, 'NFCe', '1', 'S', 1, 9, 0)",
                 "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, valUn, "
                 "subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                 "(101, 1, 1, 1, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')",
                 "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, dtVencimento, "
                 "valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (10, 'MOV', 'C', 'P', 1, 1, "
                 "'2026-03-10 10:00:00', '2026-03-10', 100, 'DI', 100, '2026-03-10 10:00:00', '1.01')",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = nullptr;
        espera.Agora = nullptr;
        TEmissorNFe::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
        Empresa = TEmpresa();
        FiscalTeste::Fixture::TearDown();
    }
    EmissaoNFCe::TResultado Enviar()
    {
        TEmissorNFe *e = TEmissorUniNFe::GetInstance(toNFCe, *conexao, toEmissao);
        EXPECT_NE(e, nullptr);
        return EmissaoNFCe::Enviar(*e, *conexao, 1, [this] { ++commits; });
    }

    QTemporaryDir pasta;
    PeerUniNFeTeste peer;
    int commits = 0;
};

TEST_F(EmissaoNFCeTest, AuthorisedAfterTheMovementIsCommitted)
{
    REQUIRE_TEST_DB();
    const EmissaoNFCe::TResultado r = Enviar();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(peer.recebidos, QStringList{QStringLiteral("-nfe.xml")});
}

// A note that cannot be built (an item's code outside its table) sends nothing and is not reported
// as an unanswered send: the message says it was not built and why.
TEST_F(EmissaoNFCeTest, ANoteThatCannotBeBuiltSaysSoAndWhy)
{
    REQUIRE_TEST_DB();
    Exec(QStringLiteral("UPDATE itens SET cstICMS = '104' WHERE idMovimentacaoItem = 101"));
    const EmissaoNFCe::TResultado r = Enviar();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Pendente);
    EXPECT_FALSE(r.Enviada);
    EXPECT_EQ(r.Mensagem, QStringLiteral("A NFC-e não foi gerada e nada foi enviado à SEFAZ:\rTRaizXML.Salvar\r"
                                         "Item 1: situação tributária do ICMS \"104\" fora da tabela."));
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(peer.recebidos.isEmpty());
}

TEST_F(EmissaoNFCeTest, ARefusalForGoodIsARejection)
{
    REQUIRE_TEST_DB();
    peer.modo = PeerUniNFeTeste::TModo::Recusar;
    const EmissaoNFCe::TResultado r = Enviar();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Rejeitada) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("Falha no Schema XML"))) << r.Mensagem.toStdString();
    EXPECT_EQ(peer.recebidos, QStringList{QStringLiteral("-nfe.xml")}) << "no query after a definite answer";
}

TEST_F(EmissaoNFCeTest, NoAnswerIsQueriedByKeyLeftPendingAndNeverSentTwice)
{
    REQUIRE_TEST_DB();
    peer.modo = PeerUniNFeTeste::TModo::Silencio;
    const EmissaoNFCe::TResultado r = Enviar();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Pendente) << r.Mensagem.toStdString();
    EXPECT_EQ(peer.recebidos, (QStringList{QStringLiteral("-nfe.xml"), QStringLiteral("-ped-sit.xml")}));
    // The program answers now: the next send asks first and finds the note authorised.
    peer.modo = PeerUniNFeTeste::TModo::Autorizar;
    peer.recebidos.clear();
    const EmissaoNFCe::TResultado depois = Enviar();
    EXPECT_EQ(depois.Envio, EmissaoNFCe::TEnvio::Autorizada) << depois.Mensagem.toStdString();
    EXPECT_EQ(peer.recebidos, QStringList{QStringLiteral("-ped-sit.xml")});
}

// The same steps with the system's own transmitter against the scripted authority over HTTPS.
class EmissaoNFCeProprioTest : public EmissaoNFCeTest
{
protected:
    void SetUp() override
    {
        EmissaoNFCeTest::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.CSC = QStringLiteral("CSC-DE-TESTE-0123456789");
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        QDir().mkpath(pasta.filePath(QStringLiteral("Enviadas")));
        QDir().mkpath(pasta.filePath(QStringLiteral("Retorno")));
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QFile t(pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(sefaz->TabelaEnderecos());
        t.close();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1.pfx")));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        TEmissorACBrNFe::SetDormir([](int) {});
    }
    void TearDown() override
    {
        if (conexao) {
            Exec(QStringLiteral("DROP TRIGGER IF EXISTS emnfce_recusa_envio"));
        }
        TEmissorACBrNFe::SetDormir({});
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
        EmissaoNFCeTest::TearDown();
    }
    EmissaoNFCe::TResultado EnviarProprio(qint64 idMovimentacao = 1)
    {
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
        EXPECT_NE(dynamic_cast<TEmissorACBrNFe *>(e), nullptr);
        return e ? EmissaoNFCe::Enviar(*e, *conexao, idMovimentacao, [this] { ++commits; }) : EmissaoNFCe::TResultado{};
    }
    // A counter sale's note of 100.00 in cash, numbered and keyed by the movement writer as the
    // sale's close stores it, at that time of 10 March 2026.
    qint64 NotaDaVenda(const QTime &hora)
    {
        uBloMovimentacao::TMovimentacaoBlo blo(conexao.get());
        blo.SetTipo(tnNFCe);
        blo.SetModo(mmSaida);
        TMovimentacao &m = *blo.Registro();
        m.DtEmissao = QDate(2026, 3, 10);
        m.HrEmissao = hora;
        m.DocProprio = QStringLiteral("S");
        blo.SetRelogio([hora] { return QDateTime(QDate(2026, 3, 10), hora); });
        const TReturnBoolean g = blo.Gravar();
        EXPECT_FALSE(g.HasError) << g.Mensage.toStdString();
        const qint64 id = m.IdMovimentacao;
        Exec(QStringLiteral("UPDATE movimentacao SET stMov = 'A', idNatOp = 1, tpEmissao = '1', finNFe = 1, "
                            "modFrete = 9, valICMSST = 0 WHERE idMovimentacao = %1")
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, "
                            "valUn, subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                            "(%1, %2, 1, 1, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')")
                 .arg(id * 100 + 1)
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', "
                            "'C', 'P', %2, 1, '2026-03-10 10:00:00', '2026-03-10', 100, 'DI', 100, "
                            "'2026-03-10 10:00:00', '1.01')")
                 .arg(id * 10 + 1)
                 .arg(id));
        return id;
    }
    // The key of a note as it went to the authority.
    static QString ChaveEnviada(const ServidorSefazTeste::Pedido &envio)
    {
        const QByteArray &m = envio.Mensagem;
        return QString::fromLatin1(m.mid(m.indexOf("Id=\"NFe") + 7, 44));
    }

    std::unique_ptr<SefazTeste::Sefaz> sefaz;
};

// A send whose answer never came and a query that finds no note of the key ("not found" is no
// error for the query): nothing says the note is authorised, so nothing is archived and the
// caller neither moves the stock nor prints; the next attempt sends the very same bytes.
TEST_F(EmissaoNFCeProprioTest, ASilentSendAndANotFoundQueryLeaveTheNotePending)
{
    REQUIRE_TEST_DB();
    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::Silencio});
    const EmissaoNFCe::TResultado r = EnviarProprio();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Pendente) << r.Mensagem.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 1) << "asked by key at once";
    EXPECT_EQ(sefaz->Autorizacoes(), 0);
    QDirIterator arquivos(pasta.filePath(QStringLiteral("Enviadas")), QDir::Files, QDirIterator::Subdirectories);
    QStringList guardados;
    while (arquivos.hasNext()) {
        guardados << QFileInfo(arquivos.next()).fileName();
    }
    ASSERT_EQ(guardados.size(), 1) << guardados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(guardados.first().endsWith(QStringLiteral("-nfe-pendente.xml"))) << "no authorised file";
    EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 1")), QStringLiteral("A"));

    const EmissaoNFCe::TResultado depois = EnviarProprio();
    EXPECT_EQ(depois.Envio, EmissaoNFCe::TEnvio::Autorizada) << depois.Mensagem.toStdString();
    const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(envios.size(), 2);
    EXPECT_EQ(envios[0].Mensagem, envios[1].Mensagem) << "the same bytes went again";
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

// A send whose answer was lost (the authority authorised the note and the line dropped, or it
// never received it) and whose status query on that workstation got no answer either: the note is
// pending in the database. Another workstation (its own connection and archive folder, without
// the first one's pending file) asks the authority by key before anything else, finds the note
// authorised without sending it again, or sends the very bytes of the first attempt when the
// authority does not know it; once answered, no workstation holds it pending.
TEST_F(EmissaoNFCeProprioTest, ALostAnswerIsAskedByKeyFromAnotherWorkstationBeforeAnyResend)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        SefazTeste::Acao envio;
        int envios; // sends the authority got in all
    };
    // An answer that names another key, or has no nProt, authorises nothing: the note stays
    // pending with its mark, exactly as when the answer is lost.
    const Case cases[] = {{"perdida depois de autorizar", SefazTeste::Acao::AutorizarEDerrubar, 1},
                          {"perdida antes de chegar", SefazTeste::Acao::Silencio, 2},
                          {"protocolo de outra chave", SefazTeste::Acao::OutraChave, 2},
                          {"protocolo sem nProt", SefazTeste::Acao::SemProtocolo, 1}};
    int minuto = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        {
            QFile t(pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
            ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            t.write(sefaz->TabelaEnderecos());
        }
        const qint64 id = NotaDaVenda(QTime(10, 0, 0).addSecs(++minuto * 60));
        sefaz->Roteiro("nfeAutorizacaoLote", {c.envio});
        sefaz->Roteiro("nfeConsultaNF", {SefazTeste::Acao::Silencio});
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        const EmissaoNFCe::TResultado primeira = EnviarProprio(id);
        EXPECT_EQ(primeira.Envio, EmissaoNFCe::TEnvio::Pendente) << primeira.Mensagem.toStdString();
        EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(id)),
                  QStringLiteral("A"));
        const QString chave =
            Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = %1").arg(id));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios WHERE chaveNFe = '%1'").arg(chave)),
                  QStringLiteral("1"));
        const int consultas = int(sefaz->Pedidos("nfeConsultaNF").size());

        // The other workstation, which sees what the first one committed.
        TUnidadeTrabalho(*conexao).Confirmar();
        TConexao outra;
        ConfigureTestConexao(outra, schema());
        ASSERT_NO_THROW(outra.Connect());
        QDir().mkpath(pasta.filePath(QStringLiteral("Enviadas2")));
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas2")) + QLatin1Char('\\');
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, outra, toEmissao);
        ASSERT_NE(e, nullptr);
        const EmissaoNFCe::TResultado segunda = EmissaoNFCe::Enviar(*e, outra, id, [] {});
        EXPECT_EQ(segunda.Envio, EmissaoNFCe::TEnvio::Autorizada) << segunda.Mensagem.toStdString();
        const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
        ASSERT_EQ(int(envios.size()), c.envios);
        EXPECT_EQ(int(sefaz->Pedidos("nfeConsultaNF").size()), consultas + 1) << "asked by key first";
        if (c.envios == 2) {
            EXPECT_EQ(envios[0].Mensagem, envios[1].Mensagem) << "the same bytes went again";
        }
        EXPECT_EQ(ChaveEnviada(envios.last()), chave);
        EXPECT_EQ(sefaz->Autorizacoes(), 1);
        // The mark stays until the unit that puts the movement in effect, and goes with it.
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios WHERE chaveNFe = '%1'").arg(chave)),
                  QStringLiteral("1"));
        EmissaoNFCe::Efetivar(
            *e, outra, chave, [] {}, [&outra] { TUnidadeTrabalho(outra).Confirmar(); });
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
        outra.Disconnect();
    }
}

// The authority out of reach (its address a closed port of this machine): nothing leaves, so
// the note is no "sent before" one; the operator reads one Portuguese sentence, no mark is kept,
// and once the authority answers the note goes at once, without a query, and is authorised once.
TEST_F(EmissaoNFCeProprioTest, AnUnreachableAuthorityLeavesNoMarkAndTheNoteGoesOnceItAnswers)
{
    REQUIRE_TEST_DB();
    const QString enderecos = pasta.filePath(QStringLiteral("EnderecosNFe.txt"));
    const auto gravarTabela = [&](const QByteArray &t) {
        QFile f(enderecos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(t);
    };
    QByteArray fora = sefaz->TabelaEnderecos();
    fora.replace(QByteArray("https://127.0.0.1:") + QByteArray::number(sefaz->servidor.Porta),
                 QByteArray("https://127.0.0.1:") + QByteArray::number(EmissaoNFCeTeste_PortaFechada()));
    gravarTabela(fora);
    const auto semPendente = [&] {
        QDirIterator arquivos(pasta.filePath(QStringLiteral("Enviadas")), QDir::Files, QDirIterator::Subdirectories);
        while (arquivos.hasNext()) {
            const QString n = QFileInfo(arquivos.next()).fileName();
            EXPECT_FALSE(n.endsWith(QStringLiteral("-nfe-pendente.xml"))) << n.toStdString();
        }
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
    };
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        SCOPED_TRACE(tentativa);
        const EmissaoNFCe::TResultado r = EnviarProprio();
        EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::NaoEnviada) << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Enviada);
        EXPECT_FALSE(r.Mensagem.contains(QStringLiteral("antes"))) << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Mensagem.contains(QStringLiteral("Could"), Qt::CaseInsensitive)) << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Mensagem.contains(QLatin1Char('\r'))) << "one sentence: " << r.Mensagem.toStdString();
        EXPECT_EQ(r.Mensagem.count(QStringLiteral("conectar")), 1) << r.Mensagem.toStdString();
        EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("A NFe não foi enviada: não foi possível conectar à SEFAZ")))
            << r.Mensagem.toStdString();
        EXPECT_FALSE(r.Mensagem.contains(QStringLiteral(". "))) << "one sentence: " << r.Mensagem.toStdString();
        semPendente();
    }
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 1")), QStringLiteral("A"));

    gravarTabela(sefaz->TabelaEnderecos());
    const EmissaoNFCe::TResultado r = EnviarProprio();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeConsultaNF").size(), 0) << "nothing had left: no query first";
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 1);
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

// A lost answer found authorised by the status query of the same close: the note is authorised
// with its protocol; its mark stays until the movement is in effect, and then no pending mark of
// it stays, neither the file nor the database's row.
TEST_F(EmissaoNFCeProprioTest, ASendFoundAuthorisedByTheQueryLeavesNothingPending)
{
    REQUIRE_TEST_DB();
    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::AutorizarEDerrubar});
    const EmissaoNFCe::TResultado r = EnviarProprio();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
    EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("1"));
    TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
    ASSERT_NE(e, nullptr);
    EmissaoNFCe::Efetivar(
        *e, *conexao, r.Chave, [] {}, [this] { TUnidadeTrabalho(*conexao).Confirmar(); });
    QDirIterator arquivos(pasta.filePath(QStringLiteral("Enviadas")), QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString n = QFileInfo(arquivos.next()).fileName();
        EXPECT_FALSE(n.endsWith(QStringLiteral("-nfe-pendente.xml"))) << n.toStdString();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
}

// The workstation of a counter sale dies (SIGKILL: its connection drops with the open work, its
// memory goes, its archive folder stays behind) at every step of the NFC-e's emission: before
// the key's commit, during the send (the answer lost), after the authorisation, between it and
// the close's commit, and after that commit. Another workstation then finishes the note. Counted
// from the authority's request log: no stored key is ever sent again without a status query of
// it since its last send, the authority authorises the note once, and the movement ends in
// effect with the key that was authorised and no mark left.
TEST_F(EmissaoNFCeProprioTest, AWorkstationKilledAtAnyStepNeverLeadsToABlindResend)
{
    REQUIRE_TEST_DB();
    enum class Passo {
        CommitDaChave,
        DuranteOEnvio,
        DepoisDaAutorizacao,
        AntesDoCommitDoFechamento,
        DepoisDoCommitDoFechamento
    };
    struct Morte
    {
    };
    struct Case
    {
        const char *nome;
        Passo passo;
    };
    const Case cases[] = {{"antes do commit da chave", Passo::CommitDaChave},
                          {"durante o envio", Passo::DuranteOEnvio},
                          {"logo depois da autorização", Passo::DepoisDaAutorizacao},
                          {"entre a autorização e o commit do fechamento", Passo::AntesDoCommitDoFechamento},
                          {"depois do commit do fechamento", Passo::DepoisDoCommitDoFechamento}};
    int minuto = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        {
            QFile t(pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
            ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            t.write(sefaz->TabelaEnderecos());
        }
        const qint64 id = NotaDaVenda(QTime(11, 0, 0).addSecs(++minuto * 60));
        TUnidadeTrabalho(*conexao).Confirmar();
        const QString pastaCaixa = QStringLiteral("Caixa%1").arg(minuto);
        QDir().mkpath(pasta.filePath(pastaCaixa));
        Empresa.Enviadas = pasta.filePath(pastaCaixa) + QLatin1Char('\\');

        {
            // The register that dies.
            TConexao caixa;
            ConfigureTestConexao(caixa, schema());
            ASSERT_NO_THROW(caixa.Connect());
            TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, caixa, toEmissao);
            ASSERT_NE(e, nullptr);
            if (c.passo == Passo::DuranteOEnvio) {
                sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::AutorizarEDerrubar});
                sefaz->Roteiro("nfeConsultaNF", {SefazTeste::Acao::Silencio});
            }
            try {
                const EmissaoNFCe::TResultado r = EmissaoNFCe::Enviar(*e, caixa, id, [&] {
                    if (c.passo == Passo::CommitDaChave) {
                        throw Morte{};
                    }
                    TUnidadeTrabalho(caixa).Confirmar();
                });
                if (c.passo == Passo::DuranteOEnvio) {
                    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Pendente) << r.Mensagem.toStdString();
                    throw Morte{};
                }
                ASSERT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
                if (c.passo == Passo::DepoisDaAutorizacao) {
                    throw Morte{};
                }
                uBloMovimentacao::TMovimentacaoBlo mov(&caixa);
                EmissaoNFCe::Efetivar(
                    *e, caixa, r.Chave, [&] { mov.Finalizar(id); },
                    [&] {
                        if (c.passo == Passo::AntesDoCommitDoFechamento) {
                            throw Morte{};
                        }
                        TUnidadeTrabalho(caixa).Confirmar();
                        if (c.passo == Passo::DepoisDoCommitDoFechamento) {
                            throw Morte{};
                        }
                    });
                ADD_FAILURE() << "the register did not die";
            } catch (const Morte &) {
            }
            // Killed: the server rolls back what the connection left open; the memory goes.
            caixa.Disconnect();
            TEmissorNFe::DeleteInstance();
        }

        // Another workstation, with its own connection and archive folder, finishes the note.
        conexao->Rollback();
        TConexao outra;
        ConfigureTestConexao(outra, schema());
        ASSERT_NO_THROW(outra.Connect());
        const QString pastaOutra = pastaCaixa + QStringLiteral("b");
        QDir().mkpath(pasta.filePath(pastaOutra));
        Empresa.Enviadas = pasta.filePath(pastaOutra) + QLatin1Char('\\');
        if (Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(id)) !=
            QLatin1String("E")) {
            TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, outra, toEmissao);
            ASSERT_NE(e, nullptr);
            const EmissaoNFCe::TResultado r =
                EmissaoNFCe::Enviar(*e, outra, id, [&outra] { TUnidadeTrabalho(outra).Confirmar(); });
            ASSERT_EQ(r.Envio, EmissaoNFCe::TEnvio::Autorizada) << r.Mensagem.toStdString();
            uBloMovimentacao::TMovimentacaoBlo mov(&outra);
            EmissaoNFCe::Efetivar(
                *e, outra, r.Chave, [&] { mov.Finalizar(id); }, [&outra] { TUnidadeTrabalho(outra).Confirmar(); });
        }
        outra.Disconnect();
        TEmissorNFe::DeleteInstance();

        conexao->Rollback();
        const QString chave =
            Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = %1").arg(id));
        EXPECT_EQ(Texto(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(id)),
                  QStringLiteral("E"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
        EXPECT_EQ(sefaz->Autorizacoes(), 1);
        // The request log, in order: a key sent again must have been asked about since its last send.
        QHash<QString, bool> enviada, consultada;
        int cegos = 0;
        QStringList autorizadas;
        for (const ServidorSefazTeste::Pedido &p : sefaz->servidor.Pedidos()) {
            if (p.Acao.endsWith("/nfeAutorizacaoLote")) {
                const QString k = ChaveEnviada(p);
                cegos += enviada.value(k) && !consultada.value(k) ? 1 : 0;
                enviada[k] = true;
                consultada[k] = false;
                autorizadas << k;
            } else if (p.Acao.endsWith("/nfeConsultaNF")) {
                consultada[QString::fromLatin1(SefazTeste::Campo(p.Mensagem, "chNFe"))] = true;
            }
        }
        EXPECT_EQ(cegos, 0);
        ASSERT_FALSE(autorizadas.isEmpty());
        EXPECT_EQ(autorizadas.last(), chave);
        EXPECT_EQ(sefaz->Problemas(), QStringList());
    }
    Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
}

// A denial spends the number: the note is reported denied, not refused, and the movement keeps
// its number and the key that was sent, stored as denied, whatever cancels the sale afterwards.
TEST_F(EmissaoNFCeProprioTest, ADeniedNoteKeepsItsNumberAndKeyAsDenied)
{
    REQUIRE_TEST_DB();
    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::Denegada});
    const EmissaoNFCe::TResultado r = EnviarProprio();
    EXPECT_EQ(r.Envio, EmissaoNFCe::TEnvio::Denegada) << r.Mensagem.toStdString();
    EXPECT_TRUE(r.Enviada);
    const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(envios.size(), 1);
    const QByteArray &enviado = envios[0].Mensagem;
    const QString enviada = QString::fromLatin1(enviado.mid(enviado.indexOf("Id=\"NFe") + 7, 44));
    ASSERT_EQ(enviada.size(), 44);
    EXPECT_EQ(Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = 1")), enviada)
        << "the key sent was stored before it left";
    EmissaoNFCe::GravarDenegada(*conexao, 1, r.Mensagem);
    uBloMovimentacao::TMovimentacaoBlo blo(conexao.get());
    blo.Registro()->IdMovimentacao = 1;
    blo.Registro()->IdAidf = 1;
    blo.Registro()->NumNf = 1;
    blo.Cancelar();
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT CONCAT_WS('|', stMov, tpNota, numNF, chaveNFe, LEFT(motivoCancelamento, 16)) "
                             "FROM movimentacao WHERE idMovimentacao = 1")),
        QStringLiteral("C|NFCe|1|") + enviada + QStringLiteral("|USO DENEGADO 302"));
}

// Only the authority's denial codes make a denial, whatever a message says.
TEST(EmissaoNFCe, DenialIsToldByTheAuthoritysCode)
{
    for (const char *c : {"110", "205", "301", "302", "303", "307", " 302 "}) {
        EXPECT_TRUE(EmissaoNFCe::Denegacao(QLatin1String(c))) << c;
    }
    for (const char *c :
         {"", "100", "150", "204", "217", "225", "304", "305", "539", "999", "302 - Uso Denegado", "Uso Denegado"}) {
        EXPECT_FALSE(EmissaoNFCe::Denegacao(QLatin1String(c))) << c;
    }
}

// A denied note keeps its number and key, stored as denied (cancelling the sale gives nothing
// back); the next sale of the day, stored at the very same time, gets the next number and a key
// of its own, whose numeric code is random, and the authority authorises it.
TEST_F(EmissaoNFCeProprioTest, AfterADenialTheNextSaleOfTheDayGetsANewNumberAndKey)
{
    REQUIRE_TEST_DB();
    for (const char *t : {"contas", "itens", "movimentacao", "aidfs"}) {
        Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    Exec(QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, ultimoNumero, numFinal) VALUES "
                        "(7, 'NFCE-1', 'NFCE', '1', 40, 999)"));
    const QTime hora(10, 0);
    const qint64 negada = NotaDaVenda(hora);
    ASSERT_GT(negada, 0);
    const QString chaveNegada =
        Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = %1").arg(negada));
    ASSERT_EQ(chaveNegada.size(), 44);

    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::Denegada});
    const EmissaoNFCe::TResultado r = EnviarProprio(negada);
    ASSERT_EQ(r.Envio, EmissaoNFCe::TEnvio::Denegada) << r.Mensagem.toStdString();
    EmissaoNFCe::GravarDenegada(*conexao, negada, r.Mensagem);
    uBloMovimentacao::TMovimentacaoBlo cancelamento(conexao.get());
    cancelamento.Registro()->IdMovimentacao = negada;
    cancelamento.Registro()->IdAidf = 7;
    cancelamento.Registro()->NumNf = 41;
    cancelamento.Cancelar(true);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT_WS('|', stMov, numNF, chaveNFe, LEFT(motivoCancelamento, 16)) FROM "
                                   "movimentacao WHERE idMovimentacao = %1")
                        .arg(negada)),
              QStringLiteral("C|41|") + chaveNegada + QStringLiteral("|USO DENEGADO 302"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 7")), QStringLiteral("41"));

    const qint64 seguinte = NotaDaVenda(hora);
    const QString chave =
        Texto(QStringLiteral("SELECT chaveNFe FROM movimentacao WHERE idMovimentacao = %1").arg(seguinte));
    EXPECT_EQ(Texto(QStringLiteral("SELECT numNF FROM movimentacao WHERE idMovimentacao = %1").arg(seguinte)),
              QStringLiteral("42"));
    ASSERT_EQ(chave.size(), 44);
    EXPECT_NE(chave, chaveNegada);
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000000042"));
    // The numeric code is neither the other note's nor made of the server and the time.
    EXPECT_NE(chave.mid(35, 8), chaveNegada.mid(35, 8));
    for (const QString &c : {chave.mid(35, 8), chaveNegada.mid(35, 8)}) {
        EXPECT_FALSE(c.endsWith(hora.toString(QStringLiteral("hhmmss")))) << c.toStdString();
    }

    const EmissaoNFCe::TResultado depois = EnviarProprio(seguinte);
    EXPECT_EQ(depois.Envio, EmissaoNFCe::TEnvio::Autorizada) << depois.Mensagem.toStdString();
    const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
    ASSERT_EQ(envios.size(), 2);
    EXPECT_EQ(ChaveEnviada(envios[0]), chaveNegada);
    EXPECT_EQ(ChaveEnviada(envios[1]), chave);
    EXPECT_EQ(sefaz->Autorizacoes(), 1);
    EXPECT_EQ(sefaz->Problemas(), QStringList());
}

// A note issued in the off-line contingency (the same number, the key of tpEmis 9, its bytes kept
// as its mark, the movement in effect) and its later transmission when the first try finds the
// authority still out of reach, loses the answer before or after the authorisation: the note
// keeps its very bytes and its place among the pending until the protocol of its own key comes;
// each later try asks by key first, and the authority authorises it once.
TEST_F(EmissaoNFCeProprioTest, AContingencyNoteKeepsItsBytesUntilItsOwnAuthorisation)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool alcancavel;
        SefazTeste::Acao envio;
        int envios; // sends of the note in all
    };
    const Case cases[] = {{"ainda fora do ar", false, SefazTeste::Acao::Padrao, 1},
                          {"perdida antes de chegar", true, SefazTeste::Acao::Silencio, 2},
                          {"perdida depois de autorizar", true, SefazTeste::Acao::AutorizarEDerrubar, 1}};
    const QString enderecos = pasta.filePath(QStringLiteral("EnderecosNFe.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QByteArray tabela = sefaz->TabelaEnderecos();
        const QByteArray alcancavel = tabela;
        tabela.replace(QByteArray("https://127.0.0.1:") + QByteArray::number(sefaz->servidor.Porta),
                       QByteArray("https://127.0.0.1:") + QByteArray::number(EmissaoNFCeTeste_PortaFechada()));
        const auto gravar = [&](const QByteArray &t) {
            QFile f(enderecos);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(t);
        };
        gravar(c.alcancavel ? alcancavel : tabela);
        const qint64 id = NotaDaVenda(QTime(10, 0));
        const QString numero =
            Texto(QStringLiteral("SELECT numNF FROM movimentacao WHERE idMovimentacao = %1").arg(id));
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
        ASSERT_NE(e, nullptr);
        const auto commit = [this] { TUnidadeTrabalho(*conexao).Confirmar(); };
        const EmissaoNFCe::TContingencia emitida = EmissaoNFCe::EmitirContingencia(
            *e, *conexao, id, [&] { uBloMovimentacao::TMovimentacaoBlo(conexao.get()).Finalizar(id); }, commit,
            QDateTime(QDate(2026, 3, 10), QTime(10, 1), QTimeZone(-3 * 3600)));
        ASSERT_TRUE(emitida.Ok) << emitida.Mensagem.toStdString();
        EXPECT_EQ(emitida.Chave.at(34), QLatin1Char('9'));
        EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(stMov, tpEmissao, numNF, chaveNFe) FROM movimentacao WHERE "
                                       "idMovimentacao = %1")
                            .arg(id)),
                  QStringLiteral("E9") + numero + emitida.Chave);
        const QString guardado =
            Texto(QStringLiteral("SELECT MD5(xml) FROM nfe_envios WHERE chaveNFe = '%1'").arg(emitida.Chave));
        ASSERT_FALSE(guardado.isEmpty());
        EXPECT_EQ(sefaz->servidor.Pedidos().size(), 0) << "nothing leaves when it is issued";

        if (c.envio != SefazTeste::Acao::Padrao) {
            sefaz->Roteiro("nfeAutorizacaoLote", {c.envio});
        }
        ContingenciaNFCe::TTransmissao t = ContingenciaNFCe::Transmitir(*e, *conexao, commit, 0);
        EXPECT_EQ(t.Autorizadas, 0);
        EXPECT_EQ(t.Pendentes, 1);
        EXPECT_EQ(ContingenciaNFCe::Pendentes(*conexao).size(), 1);
        EXPECT_EQ(Texto(QStringLiteral("SELECT MD5(xml) FROM nfe_envios WHERE chaveNFe = '%1'").arg(emitida.Chave)),
                  guardado)
            << "the very bytes stay";

        gravar(alcancavel);
        t = ContingenciaNFCe::Transmitir(*e, *conexao, commit, 0);
        EXPECT_EQ(t.Autorizadas, 1) << t.Mensagens.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(t.Pendentes, 0);
        const QList<ServidorSefazTeste::Pedido> envios = sefaz->Pedidos("nfeAutorizacaoLote");
        ASSERT_EQ(envios.size(), c.envios);
        for (const ServidorSefazTeste::Pedido &p : envios) {
            EXPECT_EQ(ChaveEnviada(p), emitida.Chave);
            EXPECT_EQ(p.Mensagem, envios[0].Mensagem) << "the same bytes each time";
        }
        EXPECT_EQ(sefaz->Autorizacoes(), 1);
        EXPECT_EQ(sefaz->Problemas(), QStringList());
        EXPECT_TRUE(ContingenciaNFCe::Pendentes(*conexao).isEmpty());
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), QStringLiteral("0"));
        // Nothing is left to send: a further try sends nothing.
        t = ContingenciaNFCe::Transmitir(*e, *conexao, commit, 0);
        EXPECT_EQ(t.Autorizadas + t.Pendentes, 0);
        EXPECT_EQ(sefaz->Pedidos("nfeAutorizacaoLote").size(), c.envios);
    }
}

// An off-line contingency note that cannot be signed (the certificate's password is wrong) or whose
// bytes cannot be kept as its mark (the database refuses the row) leaves the movement as it was,
// read from another workstation: its emission type and key unchanged, no mark, not among the
// notes to transmit, nothing put in effect. Mended, the same movement is issued with the type,
// the new key and the signed bytes committed together, and it is among the notes to transmit.
TEST_F(EmissaoNFCeProprioTest, AContingencyThatCannotBeSignedOrKeptLeavesTheMovementAsItWas)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        std::function<void()> quebra, conserta;
    };
    const Case cases[] = {
        {"a assinatura falha",
         [this] { SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, QStringLiteral("senha-errada")); },
         [this] { SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha()); }},
        {"o registro do envio falha",
         [this] {
             Exec(QStringLiteral("CREATE TRIGGER emnfce_recusa_envio BEFORE INSERT ON nfe_envios FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disco cheio'"));
         },
         [this] { Exec(QStringLiteral("DROP TRIGGER IF EXISTS emnfce_recusa_envio")); }},
    };
    TConexao outra;
    ConfigureTestConexao(outra, schema());
    outra.Connect();
    // Each read ends its transaction: a table read and left open would hold the trigger's change back.
    const auto daOutra = [&outra](const QString &sql) {
        QString r;
        {
            QSqlQuery q(outra.Db());
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            r = q.next() ? q.value(0).toString() : QString();
        }
        outra.Rollback();
        return r;
    };
    const auto pendente = [&outra](qint64 id) {
        QString r;
        for (const ContingenciaNFCe::TPendente &p : ContingenciaNFCe::Pendentes(outra)) {
            if (p.IdMovimentacao == id) {
                r = p.Chave;
            }
        }
        outra.Rollback();
        return r;
    };
    const auto commit = [this] { TUnidadeTrabalho(*conexao).Confirmar(); };
    const QDateTime dhCont(QDate(2026, 3, 10), QTime(10, 1), QTimeZone(-3 * 3600));
    QTime hora(10, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id = NotaDaVenda(hora);
        hora = hora.addSecs(60);
        commit();
        const QString antes = daOutra(
            QStringLiteral("SELECT CONCAT(tpEmissao, '|', chaveNFe) FROM movimentacao WHERE idMovimentacao = %1")
                .arg(id));
        ASSERT_TRUE(antes.startsWith(QStringLiteral("1|"))) << antes.toStdString();
        const QString marcas = daOutra(QStringLiteral("SELECT COUNT(*) FROM nfe_envios"));
        c.quebra();
        commit();
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
        ASSERT_NE(e, nullptr);
        bool efetivada = false;
        const EmissaoNFCe::TContingencia falha = EmissaoNFCe::EmitirContingencia(
            *e, *conexao, id, [&] { efetivada = true; }, commit, dhCont);
        EXPECT_FALSE(falha.Ok);
        EXPECT_FALSE(falha.Mensagem.isEmpty());
        EXPECT_FALSE(efetivada);
        EXPECT_EQ(daOutra(QStringLiteral("SELECT CONCAT(tpEmissao, '|', chaveNFe) FROM movimentacao WHERE "
                                         "idMovimentacao = %1")
                              .arg(id)),
                  antes)
            << "nothing half-marked";
        EXPECT_EQ(daOutra(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")), marcas);
        EXPECT_EQ(pendente(id), QString());

        c.conserta();
        commit();
        e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
        ASSERT_NE(e, nullptr);
        const EmissaoNFCe::TContingencia emitida = EmissaoNFCe::EmitirContingencia(
            *e, *conexao, id, [&] { efetivada = true; }, commit, dhCont);
        ASSERT_TRUE(emitida.Ok) << emitida.Mensagem.toStdString();
        EXPECT_TRUE(efetivada);
        EXPECT_EQ(emitida.Chave.at(34), QLatin1Char('9'));
        EXPECT_EQ(daOutra(QStringLiteral("SELECT CONCAT(tpEmissao, '|', chaveNFe) FROM movimentacao WHERE "
                                         "idMovimentacao = %1")
                              .arg(id)),
                  QStringLiteral("9|") + emitida.Chave);
        const QString xml =
            daOutra(QStringLiteral("SELECT xml FROM nfe_envios WHERE chaveNFe = '%1'").arg(emitida.Chave));
        EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + emitida.Chave + QLatin1Char('"')));
        EXPECT_TRUE(xml.contains(QStringLiteral("<Signature"))) << "the signed bytes";
        EXPECT_EQ(pendente(id), emitida.Chave);
    }
}

// A note sent whose answer was lost may be at the authority: its number is never issued again in
// contingency; nothing changes and the movement is not put in effect.
TEST_F(EmissaoNFCeProprioTest, ANoteWhoseAnswerWasLostIsNeverIssuedInContingency)
{
    REQUIRE_TEST_DB();
    sefaz->Roteiro("nfeAutorizacaoLote", {SefazTeste::Acao::Silencio});
    sefaz->Roteiro("nfeConsultaNF", {SefazTeste::Acao::Silencio});
    const EmissaoNFCe::TResultado r = EnviarProprio();
    ASSERT_EQ(r.Envio, EmissaoNFCe::TEnvio::Pendente) << r.Mensagem.toStdString();
    TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFCe, *conexao, toEmissao);
    ASSERT_NE(e, nullptr);
    bool efetivada = false;
    const EmissaoNFCe::TContingencia c = EmissaoNFCe::EmitirContingencia(
        *e, *conexao, 1, [&] { efetivada = true; }, [this] { TUnidadeTrabalho(*conexao).Confirmar(); });
    EXPECT_FALSE(c.Ok);
    EXPECT_TRUE(c.Mensagem.contains(QStringLiteral("não pode ser emitida em contingência"))) << c.Mensagem.toStdString();
    EXPECT_FALSE(efetivada);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(stMov, tpEmissao, chaveNFe) FROM movimentacao WHERE idMovimentacao = 1")),
              QStringLiteral("A1") + r.Chave);
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(chaveNFe) FROM nfe_envios")), r.Chave);
}

} // namespace Teste_EmissaoNFCe
