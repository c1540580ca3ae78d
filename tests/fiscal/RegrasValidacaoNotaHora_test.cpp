// The note check fills the emission time: an own note is issued now, a received note opened again
// to be put into effect keeps its supplier's time (and its freight mode); an own note's movement of
// that day is never before its emission.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "core/UDataSet.h"
#include "fiscal/RegrasValidacaoNota.h"

#include <QTime>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_RegrasValidacaoNotaHora {

namespace {

class RegrasValidacaoNotaHora_Fixture : public ConexaoFixture
{
protected:
    void prepare() override
    {
        ScriptedPresenter::Install();
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k143_movimentacao"));
        TestDb::Exec(QStringLiteral("CREATE TABLE k143_movimentacao (idMovimentacao INT NOT NULL PRIMARY KEY, "
                                    "docProprio CHAR(1), hrEmissao TIME, modFrete INT, uuId VARCHAR(40), "
                                    "idOperador INT, dtEmissao DATE, dtMovimentacao DATE, hrMovimentacao TIME) "
                                    "ENGINE=InnoDB"));
        TestDb::Exec(QStringLiteral("INSERT INTO k143_movimentacao (idMovimentacao, docProprio, hrEmissao, modFrete) "
                                    "VALUES (1, 'N', '10:42:17', 1), (2, 'S', '10:42:17', 0), (3, 'N', NULL, 9)"));
        // Own notes whose movement is of the emission's day (earlier, later) or of a later day, and
        // a received one.
        TestDb::Exec(QStringLiteral(
            "INSERT INTO k143_movimentacao (idMovimentacao, docProprio, hrEmissao, modFrete, dtEmissao, "
            "dtMovimentacao, hrMovimentacao) VALUES (4, 'S', '10:42:17', 9, '2026-12-19', '2026-12-19', "
            "'14:59:00'), (5, 'S', '10:42:17', 9, '2026-12-19', '2026-12-19', '16:00:00'), (6, 'S', '10:42:17', 9, "
            "'2026-12-19', '2026-12-20', '08:00:00'), (7, 'N', '10:42:17', 9, '2026-12-19', '2026-12-19', "
            "'09:00:00')"));
    }

    // The note `id` opened for editing as the note editor's dataset and checked as an entry at
    // `agora` of the notes' day, with the freight choice at `posicaoFrete`.
    std::unique_ptr<TDataSet> Validar(int id, const QTime &agora, int posicaoFrete)
    {
        auto ds = std::make_unique<TDataSet>(conexao.get());
        ds->setObjectName(QStringLiteral("zqMovimentacao"));
        ds->SetSQL(QStringLiteral("SELECT *\nFROM k143_movimentacao\nWHERE idMovimentacao = %1").arg(id));
        ds->Open();
        ds->Edit();
        RegrasValidacaoNota::TContexto ctx;
        ctx.TipoMovimento = QStringLiteral("E");
        ctx.Agora = QDateTime(QDate(2026, 12, 19), agora);
        ctx.PosicaoFrete = posicaoFrete;
        RegrasValidacaoNota::Validar(*ds, ctx);
        return ds;
    }
};

TEST_F(RegrasValidacaoNotaHora_Fixture, AReceivedNoteKeepsItsEmissionTime)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int id;
        QTime esperada;
        int modFrete;
    };
    const QTime agora(15, 0, 1);
    const Case cases[] = {{1, QTime(10, 42, 17), 1}, {2, agora, 0}, {3, agora, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<TDataSet> ds = Validar(c.id, agora, c.modFrete == 9 ? 5 : c.modFrete);
        EXPECT_EQ(c.esperada, ds->FieldByName(QStringLiteral("hrEmissao"))->Value().toTime());
        EXPECT_EQ(c.modFrete, ds->FieldByName(QStringLiteral("modFrete"))->AsInteger());
        ds->Cancel();
    }
}

// An own note issued now never has its goods leave or come in before it (the emission refuses a
// dhSaiEnt before dhEmi): a movement time of that day already past moves to the emission time; a
// later one, a later day and a received note keep theirs.
TEST_F(RegrasValidacaoNotaHora_Fixture, AnOwnNotesMovementIsNeverBeforeItsEmission)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int id;
        QTime movimento;
    };
    const QTime agora(15, 0, 1);
    const Case cases[] = {{4, agora}, {5, QTime(16, 0)}, {6, QTime(8, 0)}, {7, QTime(9, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<TDataSet> ds = Validar(c.id, agora.addMSecs(600), 5);
        EXPECT_EQ(c.movimento, ds->FieldByName(QStringLiteral("hrMovimentacao"))->Value().toTime());
        ds->Cancel();
    }
}

} // namespace

} // namespace Teste_RegrasValidacaoNotaHora
