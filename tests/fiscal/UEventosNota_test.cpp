// The cancellation and the correction letter of emitted notes on the private server, through
// the UniNFe emitter against its folder-exchange stand-in: accepted (marked, committed, open
// accounts cancelled, the paid one listed), refused (nothing changed), accepted with the
// accounts step failing (the note committed "C", a retry cancels the accounts), the checks of
// reason and text, two letters numbered 1 and 2 with the last text kept, the twentieth letter
// the last; two workstations on one note at once (one cancellation leaves, letters 1 and 2, no
// letter after the other's cancellation), a row held past the server's wait, and an answer that
// came after the wait gave up taken on the retry without sending again.
#include "EventosNotaTeste.h"
#include "core/Exception.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace Teste_UEventosNota {

namespace {

using EventosNota::TFim;

class EventosNotaTest : public EventosNotaFixture
{
};

const QString motivo = QStringLiteral("Venda desfeita a pedido do cliente, mercadoria nao entregue ao destino");

TEST_F(EventosNotaTest, AcceptedArchivesMarksCommitsAndCancelsTheOpenAccountListingThePaidOne)
{
    REQUIRE_TEST_DB();
    ContaEstorno();
    const QString chave = Emitida(1);
    ASSERT_EQ(44, chave.size());
    const EventosNota::TResultado r = Cancelar(1, motivo);
    ASSERT_EQ(int(TFim::Feita), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(QStringList{chave + QStringLiteral("-env-canc.xml")}, peer.recebidos);
    // The whole reason went with the event; the column keeps its first 50 characters.
    ASSERT_EQ(1, peer.conteudos.size());
    EXPECT_TRUE(peer.conteudos.first().contains(motivo));
    EXPECT_TRUE(Arquivado(chave + QStringLiteral("_110111_01-procEventoNFe.xml")));
    EXPECT_EQ(QStringLiteral("C"), Coluna(1, "stMov"));
    EXPECT_EQ(motivo.left(50), Coluna(1, "motivoCancelamento"));
    EXPECT_EQ(QStringLiteral("C"), StatusConta(11));
    EXPECT_EQ(QStringLiteral("P"), StatusConta(10));
    // The question, then the list of the paid account.
    ASSERT_EQ(2, presenter->shown.size()) << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("Deseja realmente cancelar essa NFe/NFCe?"), presenter->shown[0].text);
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("Cód. Conta: 10"))) << Mensagens().toStdString();
    EXPECT_FALSE(EventosNota::TemContasAbertas(*conexao, 1));
    // Once cancelled, never sent again.
    peer.recebidos.clear();
    EXPECT_EQ(int(TFim::Parada), int(Cancelar(1, motivo).Fim));
    EXPECT_TRUE(peer.recebidos.isEmpty());
}

TEST_F(EventosNotaTest, RefusedOrUnansweredChangesNothing)
{
    REQUIRE_TEST_DB();
    ContaEstorno();
    Emitida(2);
    peer.cStatEvento = QStringLiteral("501");
    EventosNota::TResultado r = Cancelar(2, motivo);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(QStringLiteral("501 - CANCELAMENTO RECUSADO\rRejeição: prazo"), r.Mensagem);
    EXPECT_EQ(QStringLiteral("E"), Coluna(2, "stMov"));
    EXPECT_EQ(QStringLiteral("A"), StatusConta(21));
    // No answer at all: nothing marked either.
    peer.cStatEvento.clear();
    peer.modo = Modo::Silencio;
    peer.eventoComErro = true;
    r = Cancelar(2, motivo);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(QStringLiteral("E"), Coluna(2, "stMov"));
    EXPECT_EQ(QStringLiteral("A"), StatusConta(21));
}

TEST_F(EventosNotaTest, ChecksOfReasonAndTextStopBeforeAnythingIsSent)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        bool cancelamento;
        int tamanho;
        bool aceito;
    };
    const Case cases[] = {{true, 14, false}, {true, 15, true},    {false, 14, false},
                          {false, 15, true}, {false, 1000, true}, {false, 1001, false}};
    for (const Case &c : cases) {
        const QString t(c.tamanho, QLatin1Char('a'));
        EXPECT_EQ(c.aceito, c.cancelamento ? EventosNota::MotivoValido(t) : EventosNota::TextoCCeValido(t))
            << c.tamanho;
    }
    // A line break counts.
    EXPECT_TRUE(EventosNota::TextoCCeValido(QStringLiteral("Endereco de\nentre")));
    Emitida(3);
    EXPECT_EQ(int(TFim::Parada), int(Cancelar(3, QStringLiteral("curto demais..")).Fim));
    EXPECT_EQ(QStringLiteral("O motivo deve ter no mínimo 15 caracteres"), Mensagens());
    EXPECT_EQ(int(TFim::Parada), int(Carta(3, QStringLiteral("curto demais..")).Fim));
    EXPECT_EQ(QStringLiteral("O texto deve conter no mínimo 15 e no máximo 1000 caracteres."), Mensagens());
    // A No keeps the note.
    presenter->answers.push_back(MsgResult::No);
    EXPECT_EQ(int(TFim::Parada), int(Cancelar(3, motivo).Fim));
    EXPECT_TRUE(peer.recebidos.isEmpty());
    EXPECT_EQ(QStringLiteral("E"), Coluna(3, "stMov"));
}

TEST_F(EventosNotaTest, AccountsStepFailingKeepsTheNoteCancelledAndARetryCancelsThem)
{
    REQUIRE_TEST_DB();
    Emitida(4); // no reversal account set
    const EventosNota::TResultado r = Cancelar(4, motivo);
    ASSERT_EQ(int(TFim::ContasPendentes), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("Defina uma conta de caixa padrão para o estorno.")));
    EXPECT_EQ(QStringLiteral("C"), Coluna(4, "stMov"));
    EXPECT_EQ(QStringLiteral("A"), StatusConta(41));
    EXPECT_TRUE(EventosNota::TemContasAbertas(*conexao, 4));
    ContaEstorno();
    dm->ZConnection->Rollback();
    EXPECT_EQ(int(TFim::Feita), int(EventosNota::CancelarContas(*dm->ZConnection, 4, Ambiente()).Fim))
        << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("C"), StatusConta(41));
    EXPECT_FALSE(EventosNota::TemContasAbertas(*conexao, 4));
}

TEST_F(EventosNotaTest, TwoCorrectionLettersAreNumberedOneAndTwoKeepingTheLastText)
{
    REQUIRE_TEST_DB();
    const QString chave = Emitida(5);
    const QString primeiro = QStringLiteral("Endereco de entrega: numero 50");
    const QString segundo = QStringLiteral("Endereco de entrega: numero 52,\nfundos");
    EventosNota::TResultado r = Carta(5, primeiro);
    ASSERT_EQ(int(TFim::Feita), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(1, r.Sequencia);
    r = Carta(5, segundo);
    ASSERT_EQ(int(TFim::Feita), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(2, r.Sequencia);
    EXPECT_EQ((QStringList{chave + QStringLiteral("-01-env-cce.xml"), chave + QStringLiteral("-02-env-cce.xml")}),
              peer.recebidos);
    EXPECT_TRUE(Arquivado(chave + QStringLiteral("_02-procEventoNFe.xml")));
    EXPECT_EQ(QStringLiteral("2"), Coluna(5, "numCCe"));
    EXPECT_EQ(segundo, Coluna(5, "textoCCe"));
    EXPECT_EQ(QStringLiteral("E"), Coluna(5, "stMov"));
    // A refused third letter leaves the second.
    peer.cStatEvento = QStringLiteral("573");
    EXPECT_EQ(int(TFim::Parada), int(Carta(5, QStringLiteral("Terceira correcao do endereco")).Fim));
    EXPECT_EQ(QStringLiteral("2"), Coluna(5, "numCCe"));
    EXPECT_EQ(segundo, Coluna(5, "textoCCe"));
}

// Two workstations act on one note at once: the first one's event is on its way (the stand-in's
// first pause) when the second starts on a connection of its own, in a thread of its own; the
// first goes on only once the second waits on the note's row. Exactly one cancellation leaves;
// two letters get 1 and 2; a letter after the other's cancellation is refused before it leaves.
TEST_F(EventosNotaTest, TwoWorkstationsOnOneNoteAtOnceSerialiseOnTheNotesRow)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        qint64 id;
        bool primeiraCancela, segundaCancela;
        TFim fimSegunda;
        int sequenciaSegunda;
        const char *mensagemSegunda;
        QStringList enviados; // after the key
        const char *stMov, *numCCe;
    };
    const Case cases[] = {
        {"duas cancelam", 6, true, true, TFim::Parada, 0, "A NFe/NFCe já foi cancelada.", {"-env-canc.xml"}, "C", "0"},
        {"duas cartas", 7, false, false, TFim::Feita, 2, "", {"-01-env-cce.xml", "-02-env-cce.xml"}, "E", "2"},
        {"cancela e carta",
         8,
         true,
         false,
         TFim::Parada,
         0,
         "A NFe/NFCe já foi cancelada.",
         {"-env-canc.xml"},
         "C",
         "0"},
    };
    const QString textoPrimeira = QStringLiteral("Endereco de entrega: numero 50");
    const QString textoSegunda = QStringLiteral("Endereco de entrega: numero 52");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString chave = Emitida(c.id);
        EventosNota::TResultado segunda;
        std::atomic<qulonglong> idSegunda{0};
        std::atomic<bool> terminou{false};
        std::thread outra;
        bool iniciada = false;
        bool esperou = false;
        peer.aoPassar = [&] {
            if (iniciada) {
                return;
            }
            iniciada = true;
            outra = std::thread([&] {
                {
                    TConexao conexaoOutra;
                    ConfigureTestConexao(conexaoOutra, schema());
                    conexaoOutra.Connect();
                    QSqlQuery q(conexaoOutra.Db());
                    if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next()) {
                        idSegunda = q.value(0).toULongLong();
                    }
                    try {
                        segunda = c.segundaCancela
                                      ? EventosNota::Cancelar(conexaoOutra, c.id, motivo, Ambiente())
                                      : EventosNota::CartaCorrecao(conexaoOutra, c.id, textoSegunda, Ambiente());
                    } catch (const Exception &e) {
                        segunda.Mensagem = e.message();
                    }
                }
                terminou = true;
            });
            // The second workstation is let to reach the note's row before the first goes on: it
            // is seen waiting on its statement that locks the row.
            QSqlQuery q(conexao->Db());
            QDeadlineTimer prazo(30000);
            while (!esperou && !terminou && !prazo.hasExpired()) {
                esperou = idSegunda != 0 &&
                          q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                                "AND INFO LIKE '%FROM movimentacao%FOR UPDATE'")
                                     .arg(idSegunda.load())) &&
                          q.next() && q.value(0).toInt() == 1;
                if (!esperou) {
                    QThread::msleep(10);
                }
            }
        };
        // The accounts step stays out of the way: only the events are under test here.
        EventosNota::TAmbiente a = Ambiente();
        a.CancelarContas = [](qint64) {};
        presenter->shown.clear();
        const EventosNota::TResultado primeira =
            c.primeiraCancela ? EventosNota::Cancelar(*dm->ZConnection, c.id, motivo, a)
                              : EventosNota::CartaCorrecao(*dm->ZConnection, c.id, textoPrimeira, a);
        if (outra.joinable()) {
            outra.join();
        }
        peer.aoPassar = nullptr;
        EXPECT_TRUE(esperou);
        EXPECT_EQ(int(TFim::Feita), int(primeira.Fim)) << primeira.Mensagem.toStdString();
        EXPECT_EQ(primeira.Sequencia, c.primeiraCancela ? 0 : 1);
        EXPECT_EQ(int(c.fimSegunda), int(segunda.Fim)) << segunda.Mensagem.toStdString();
        EXPECT_EQ(segunda.Sequencia, c.sequenciaSegunda);
        EXPECT_EQ(segunda.Mensagem, QString::fromUtf8(c.mensagemSegunda));
        QStringList esperados;
        for (const QString &s : c.enviados) {
            esperados << chave + s;
        }
        EXPECT_EQ(esperados, peer.recebidos);
        EXPECT_EQ(QString::fromLatin1(c.stMov), Coluna(c.id, "stMov"));
        EXPECT_EQ(QString::fromLatin1(c.numCCe), Coluna(c.id, "COALESCE(numCCe, 0)"));
        if (c.sequenciaSegunda == 2) {
            EXPECT_EQ(textoSegunda, Coluna(c.id, "textoCCe"));
        }
    }
}

TEST_F(EventosNotaTest, TheTwentiethLetterIsTheLast)
{
    REQUIRE_TEST_DB();
    Emitida(9);
    Exec(QStringLiteral("UPDATE movimentacao SET numCCe = 20 WHERE idMovimentacao = 9"));
    conexao->Commit();
    EXPECT_EQ(int(TFim::Parada), int(Carta(9, QStringLiteral("Endereco de entrega: numero 50")).Fim));
    EXPECT_EQ(QStringLiteral("Esta NF-e já tem 20 cartas de correção, o máximo que a SEFAZ aceita."), Mensagens());
    EXPECT_TRUE(peer.recebidos.isEmpty());
    EXPECT_EQ(QStringLiteral("20"), Coluna(9, "numCCe"));
}

// The answer lost: the transmitter took the request and registered the event only after the
// wait gave up. Nothing is marked then; the next attempt finds the event archived with its
// protocol and sends nothing again, and a letter keeps its sequence. When the text typed for the
// retry is not the registered one, the registered text is kept and the user told.
TEST_F(EventosNotaTest, AnAnswerThatCameTooLateIsTakenWithoutSendingAgain)
{
    REQUIRE_TEST_DB();
    ContaEstorno();
    struct Case
    {
        const char *nome;
        qint64 id;
        bool cancelamento;
        QString nova;      // the retry's reason or text
        const char *aviso; // the retry's message
        const char *stMov, *numCCe;
        QString gravado; // the reason or text kept
    };
    const QString registrado = QStringLiteral("Correção do endereço de entrega: número 50");
    const Case cases[] = {
        {"cancelamento", 11, true, motivo, "", "C", "0", QStringLiteral("Venda desfeita a pedido do cliente")},
        {"carta com o mesmo texto", 12, false, registrado, "", "E", "1", registrado},
        {"carta com outro texto", 13, false, QStringLiteral("Endereco de entrega: numero 52"),
         "A carta de correção 1 enviada antes já estava registrada na SEFAZ com o texto anterior, que foi gravado. "
         "Gere a nova correção novamente.",
         "E", "1", registrado},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString chave = Emitida(c.id);
        peer.modo = Modo::Silencio;
        const EventosNota::TResultado perdida = c.cancelamento ? Cancelar(c.id, motivo) : Carta(c.id, registrado);
        EXPECT_EQ(int(TFim::Parada), int(perdida.Fim));
        EXPECT_TRUE(perdida.Mensagem.contains(QStringLiteral("Tempo de resposta excedido")))
            << Mensagens().toStdString();
        EXPECT_EQ(QStringLiteral("E"), Coluna(c.id, "stMov"));
        EXPECT_EQ(QStringLiteral("0"), Coluna(c.id, "COALESCE(numCCe, 0)"));
        ASSERT_EQ(1, peer.recebidos.size());
        // The transmitter sends it late and archives the authority's answer.
        peer.modo = Modo::Autorizar;
        Gravar(Local(Empresa.Enviar) + QLatin1Char('/') + peer.recebidos.first(), peer.conteudos.first().toUtf8());
        peer.Passo();
        peer.recebidos.clear();

        const EventosNota::TResultado r = c.cancelamento ? Cancelar(c.id, c.nova) : Carta(c.id, c.nova);
        ASSERT_EQ(int(TFim::Feita), int(r.Fim)) << Mensagens().toStdString();
        EXPECT_EQ(QString::fromUtf8(c.aviso), r.Mensagem);
        EXPECT_EQ(c.cancelamento ? 0 : 1, r.Sequencia);
        EXPECT_TRUE(peer.recebidos.isEmpty()) << peer.recebidos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QString::fromLatin1(c.stMov), Coluna(c.id, "stMov"));
        EXPECT_EQ(QString::fromLatin1(c.numCCe), Coluna(c.id, "COALESCE(numCCe, 0)"));
        EXPECT_EQ(c.gravado, Coluna(c.id, c.cancelamento ? "motivoCancelamento" : "textoCCe"));
        Q_UNUSED(chave);
    }
}

// Another workstation holds the note's row (its event on the way) longer than the server waits:
// nothing is sent and the user is told why, for both events.
TEST_F(EventosNotaTest, ARowHeldByAnotherWorkstationPastTheWaitStopsWithAClearMessage)
{
    REQUIRE_TEST_DB();
    Emitida(14);
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("eventos_outra"), schema());
    ASSERT_TRUE(outra.transaction());
    QSqlQuery trava(outra);
    ASSERT_TRUE(trava.exec(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = 14 FOR UPDATE")));
    QSqlQuery espera(dm->ZConnection->Db());
    ASSERT_TRUE(espera.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
    const QString aviso =
        QStringLiteral("Outra estação está enviando um evento desta NFe/NFCe. Aguarde a conclusão e tente novamente.");
    EventosNota::TResultado r = Cancelar(14, motivo);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(aviso, r.Mensagem);
    r = Carta(14, QStringLiteral("Endereco de entrega: numero 50"));
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(aviso, r.Mensagem);
    EXPECT_TRUE(peer.recebidos.isEmpty());
    ASSERT_TRUE(outra.rollback());
    EXPECT_EQ(QStringLiteral("E"), Coluna(14, "stMov"));
    EXPECT_EQ(QStringLiteral("0"), Coluna(14, "COALESCE(numCCe, 0)"));
}

} // namespace

} // namespace Teste_UEventosNota
