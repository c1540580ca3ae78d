// The register controller's postings (supply, withdrawal, expense) when another workstation
// closes the register: closed before the posting, or closing while the posting runs (the other
// workstation holds the register's row as a closing does). A closed register takes nothing.
#include "CaixaTeste.h"
#include "TravaTeste.h"
#include "core/UUnidadeTrabalho.h"

#include <QSqlDatabase>
#include <atomic>
#include <chrono>
#include <thread>

namespace Teste_UControleCaixaTrava {

using namespace CaixaTeste;

namespace {

const QString UControleCaixaTrava_Fechado =
    QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa.");

class UControleCaixaTrava_Fixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Sessao(1, 1, Dia(8));
        Con()->Commit();
    }
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("caixa_trava_outra"), Schema()); }
    // What another workstation sees: only what was committed.
    static int Linhas()
    {
        QSqlQuery q(Outra());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM livro_caixa")) && q.next());
        return q.value(0).toInt();
    }
    static void FecharNaOutra()
    {
        TestDb::ExecOn(Outra(), QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW(), idOprFechamento = 2 "
                                               "WHERE idCaixa = 1 AND dtHrSaida IS NULL"));
    }
};

enum class UControleCaixaTrava_Lancamento { Suprimento, Sangria, Despesa };

struct UControleCaixaTrava_Caso
{
    const char *nome;
    UControleCaixaTrava_Lancamento lancamento;
    int linhas; // cash-book rows of the posting into an open register
};

const UControleCaixaTrava_Caso UControleCaixaTrava_Casos[] = {
    {"supply into the workstation's register", UControleCaixaTrava_Lancamento::Suprimento, 2},
    {"withdrawal out of the workstation's register", UControleCaixaTrava_Lancamento::Sangria, 2},
    {"expense out of the workstation's register", UControleCaixaTrava_Lancamento::Despesa, 1},
};

// The posting inside a unit of its own, kept only when the controller says it was posted.
bool UControleCaixaTrava_Lancar(TControleCaixa &cc, UControleCaixaTrava_Lancamento l)
{
    TUnidadeTrabalho unidade(*cc.Conexao());
    bool ok = false;
    switch (l) {
    case UControleCaixaTrava_Lancamento::Suprimento:
        ok = cc.LancaSuprimentoSangria(TSuprimentoSangria::ssSuprimento, QStringLiteral("01"), Currency(100), 2, 1, 1,
                                       QStringLiteral("maria"), QStringLiteral("DINHEIRO"));
        break;
    case UControleCaixaTrava_Lancamento::Sangria:
        ok = cc.LancaSuprimentoSangria(TSuprimentoSangria::ssSangria, QStringLiteral("01"), Currency(30), 1, 2, 1,
                                       QStringLiteral("maria"), QStringLiteral("DINHEIRO"));
        break;
    case UControleCaixaTrava_Lancamento::Despesa:
        ok = cc.LancaDespesa(QStringLiteral("DESP"), QStringLiteral("01"), Currency(20), QStringLiteral("CAFE"), 1, 1,
                             QStringLiteral("maria"), QStringLiteral("DINHEIRO"));
        break;
    }
    if (ok) {
        unidade.Confirmar();
    } else {
        unidade.Desfazer();
    }
    return ok;
}

TEST_F(UControleCaixaTrava_Fixture, APostingIntoARegisterClosedElsewhereIsRefusedAndWritesNothing)
{
    for (const UControleCaixaTrava_Caso &c : UControleCaixaTrava_Casos) {
        SCOPED_TRACE(c.nome);
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM livro_caixa"));
        TestDb::ExecOn(Outra(), QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NULL"));
        ASSERT_TRUE(UControleCaixaTrava_Lancar(*cc, c.lancamento)) << presenter->lastText().toStdString();
        EXPECT_EQ(Linhas(), c.linhas);

        // The counter checked the register when the dialog opened; another workstation closes it now.
        TestDb::ExecOn(Outra(), QStringLiteral("DELETE FROM livro_caixa"));
        FecharNaOutra();
        presenter->shown.clear();
        EXPECT_FALSE(UControleCaixaTrava_Lancar(*cc, c.lancamento));
        EXPECT_EQ(Linhas(), 0);
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.first().text, UControleCaixaTrava_Fechado);
        EXPECT_EQ(presenter->shown.first().caption, QStringLiteral("Aviso"));
    }
}

TEST_F(UControleCaixaTrava_Fixture, AClosingThatHoldsTheRegisterIsWaitedForAndThenRefusesTheExpense)
{
    const qint64 nossa = TravaTeste::IdSessao(Con()->Db());
    std::atomic<bool> travado{false};
    std::atomic<bool> acabou{false};
    // The other workstation closes the register the way the closing does: its row locked first.
    TravaTeste::Estacao outra(Schema(), [&](TConexao &c) {
        QSqlQuery q(c.Db());
        if (!q.exec(QStringLiteral("SELECT idCaixa FROM caixas WHERE idCaixa = 1 FOR UPDATE"))) {
            return QStringLiteral("lock failed");
        }
        travado = true;
        const bool esperou = TravaTeste::AguardarSessao(c.Db(), nossa, [&] { return acabou.load(); });
        q.exec(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW(), idOprFechamento = 2 "
                              "WHERE idCaixa = 1 AND dtHrSaida IS NULL"));
        c.Commit();
        return esperou ? QStringLiteral("waited") : QStringLiteral("not waited");
    });
    while (!travado) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool lancado = UControleCaixaTrava_Lancar(*cc, UControleCaixaTrava_Lancamento::Despesa);
    acabou = true;
    EXPECT_EQ(outra.Fim(), QStringLiteral("waited"));
    EXPECT_FALSE(lancado);
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(presenter->lastText(), UControleCaixaTrava_Fechado);
}

} // namespace

} // namespace Teste_UControleCaixaTrava
