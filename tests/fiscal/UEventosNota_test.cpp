// The cancellation and the correction letter of emitted notes on the private server, through
// the UniNFe emitter against its folder-exchange stand-in: accepted (marked, committed, open
// accounts cancelled, the paid one listed), refused (nothing changed), accepted with the
// accounts step failing (the note committed "C", a retry cancels the accounts), the checks of
// reason and text, and two letters numbered 1 and 2 with the last text kept.
#include "EventosNotaTeste.h"

#include <gtest/gtest.h>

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

} // namespace
