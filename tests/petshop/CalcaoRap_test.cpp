// A service ticket item's deposit posted apart from the ticket screen, on the program's own schema
// and data module: one paid receivable of the ticket with its cash-book entry on the register, an
// item that has its account posting nothing again, and the settings and register refusals.
#include "ProgramaCaixaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "TravaTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "petshop/CalcaoRap.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace Teste_CalcaoRap {

namespace {

struct CalcaoRapTeste_Sufixo
{
    static constexpr const char *Nome = "_calcaorap";
};

} // namespace

class CalcaoRapTest : public TProgramaCaixaFixture<CalcaoRapTeste_Sufixo>
{
protected:
    static void SetUpTestSuite()
    {
        TProgramaCaixaFixture::SetUpTestSuite();
        if (!TestDb::Available() || !StartupOk) {
            return;
        }
        for (const char *sql : {
                 "REPLACE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA BALCAO')",
                 "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (20, 'ANA CLIENTE', 'S'), "
                 "(21, 'JOSE TOSADOR', 'N')",
                 "REPLACE INTO tipo_pg (codTipoPg, descricao, parcelado, taxa, tPag) VALUES ('01', 'DINHEIRO', 'N', "
                 "0, 1)",
                 "REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C')",
                 "INSERT INTO vendas (idVenda, idCliente, idVendedor, tipo, status) VALUES (7, 20, 21, 'PET', 'A')",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }
    static void Exec(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        dm->ZConnection->Commit();
    }
    static QString Texto(const QString &sql)
    {
        QSqlQuery q(dm->ZConnection->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }

    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(StartupOk);
        presenter = &ScriptedPresenter::Install();
        IdCaixaAtual = 1;
        IdOperadorLogado = QStringLiteral("1");
        Exec(QStringLiteral("DELETE FROM livro_caixa"));
        Exec(QStringLiteral("DELETE FROM contas"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, false, true);
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
        rap.IdVenda.SetValue(7);
        rap.IdCliente.SetValue(20);
        rap.IdVendedor.SetValue(21);
        item.VCalcao.SetValue(Currency(80));
        item.CodTipoPg.SetValue(QStringLiteral("01"));
    }
    void TearDown() override
    {
        if (!TestDb::Available() || !dm) {
            return;
        }
        dm->ZConnection->Rollback();
        IdCaixaAtual = 0;
        IdOperadorLogado.clear();
    }

    ScriptedPresenter *presenter = nullptr;
    DtoVendas::TVendasDto rap;
    DtoItensVendas::TItemVendaDto item;
};

TEST_F(CalcaoRapTest, TheDepositIsAPaidReceivableOfTheTicketWithItsCashBookEntry)
{
    const TReturnInt64 r = CalcaoRap::Lancar(dm->ZConnection, rap, item, dm);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_GT(r.Value, 0);
    EXPECT_EQ(
        QStringLiteral("VEN|C|P|7|20|80.00|01|Calção de internação RAP 7"),
        Texto(QStringLiteral("SELECT CONCAT_WS('|', tpOrigem, tipo, status, idOrigem, idPessoa, valor, codTipoPg, "
                             "historico) FROM contas WHERE idConta = %1")
                  .arg(r.Value)));
    EXPECT_EQ(QStringLiteral("1|C|1.01|80.00"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(tipo), MAX(codContasCaixa), SUM(valor)) FROM "
                                   "livro_caixa WHERE idCaixa = 1")));
    // Nothing is committed here: the caller's unit keeps or drops it.
    EXPECT_EQ(QStringLiteral("0"), [] {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("calcaorap_outra"), Schema()));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM contas")) && q.next() ? q.value(0).toString() : QString();
    }());

    // An item that has its account gives it back and posts nothing more.
    item.IdConta.SetValue(r.Value);
    const TReturnInt64 r2 = CalcaoRap::Lancar(dm->ZConnection, rap, item, dm);
    EXPECT_FALSE(r2.HasError);
    EXPECT_EQ(r.Value, r2.Value);
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM contas")));
}

TEST_F(CalcaoRapTest, MissingSettingsOrAClosedRegisterPostNothing)
{
    struct Caso
    {
        const char *nome;
        QString conta;
        int caixa;
        bool controle;
        QString mensagem;
    };
    const Caso casos[] = {
        {"no sales account", QString(), 1, false,
         QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> "
                        "Conta Caixa padrão.")},
        {"no register", QStringLiteral("1.01"), 0, false,
         QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão.")},
        // The register check shows its own warning: the step's message is empty.
        {"register not open", QStringLiteral("1.01"), 1, true, QString()},
    };
    for (const Caso &c : casos) {
        SetCfgCode(*dm->ZConnection, Cfg::InfoGeral_codContasCaixaVenda, c.conta, true);
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, c.controle, true);
        IdCaixaAtual = c.caixa;
        const TReturnInt64 r = CalcaoRap::Lancar(dm->ZConnection, rap, item, dm);
        EXPECT_TRUE(r.HasError) << c.nome;
        EXPECT_EQ(c.mensagem, r.Mensage) << c.nome;
        EXPECT_EQ(QStringLiteral("0|0"),
                  Texto(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM contas), '|', (SELECT COUNT(*) FROM "
                                       "livro_caixa))")))
            << c.nome;
    }
}

// The deposit while another workstation closes the register, holding its row as the closing does:
// the deposit waits, sees the register closed and posts nothing.
TEST_F(CalcaoRapTest, TheDepositWaitsForAClosingAndIsRefusedByIt)
{
    SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, true, true);
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
    Exec(QStringLiteral("REPLACE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (1, 'Maria', "
                        "'maria')"));
    Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                        "VALUES (getId('entrada_operadores'), 1, 1, NOW())"));
    const qint64 nossa = TravaTeste::IdSessao(dm->ZConnection->Db());
    std::atomic<bool> travado{false};
    std::atomic<bool> acabou{false};
    TravaTeste::Estacao fechamento(Schema(), [&](TConexao &c) {
        QSqlQuery q(c.Db());
        if (!q.exec(QStringLiteral("SELECT idCaixa FROM caixas WHERE idCaixa = 1 FOR UPDATE"))) {
            return QStringLiteral("lock failed");
        }
        travado = true;
        const bool esperou = TravaTeste::AguardarSessao(c.Db(), nossa, [&] { return acabou.load(); });
        q.exec(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW() WHERE idCaixa = 1"));
        c.Commit();
        return esperou ? QStringLiteral("waited") : QStringLiteral("not waited");
    });
    while (!travado) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const TReturnInt64 r = CalcaoRap::Lancar(dm->ZConnection, rap, item, dm);
    acabou = true;
    EXPECT_EQ(QStringLiteral("waited"), fechamento.Fim());
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("O Caixa \"1 - CAIXA BALCAO\" está fechado, por favor execute a abertura do caixa."),
              r.Mensage);
    EXPECT_EQ(QStringLiteral("0|0"), Texto(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM contas), '|', "
                                                          "(SELECT COUNT(*) FROM livro_caixa))")));
    dm->ZConnection->Rollback();
    Exec(QStringLiteral("DELETE FROM entrada_operadores"));
}

} // namespace Teste_CalcaoRap
