// The customers' credit ledger: the balance of a person and the deletion by history.
#include "ConexaoTeste.h"
#include "core/Blo.Diferenca.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_Blo_Diferenca {

namespace {

class DiferencaTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS diferenca"));
        TestDb::Exec(QStringLiteral("DROP FUNCTION IF EXISTS getId"));
        TestDb::Exec(QStringLiteral(
            "CREATE TABLE diferenca (idDiferenca BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, idPessoa INT "
            "UNSIGNED NOT NULL, dtBase DATE NULL, tipo VARCHAR(1) NULL, vValor DECIMAL(10,3) UNSIGNED NULL DEFAULT 0, "
            "historico VARCHAR(100) NULL DEFAULT '0') ENGINE=InnoDB"));
        TestDb::Exec(QStringLiteral(
            "CREATE FUNCTION getId(pTabela VARCHAR(64)) RETURNS BIGINT READS SQL DATA RETURN (SELECT AUTO_INCREMENT "
            "FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = pTabela)"));
    }
    // On the test's own connection: DDL there ends its transaction instead of waiting for it.
    void Executar(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    void Linha(int pessoa, const char *tipo, const char *valor, const QString &historico = QString())
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES (?, "
                                 "'2024-05-02', ?, ?, ?)"));
        q.addBindValue(pessoa);
        q.addBindValue(QString::fromLatin1(tipo));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(historico);
        ASSERT_TRUE(q.exec());
    }
    int Linhas(int pessoa)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM diferenca WHERE idPessoa = %1").arg(pessoa)));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(DiferencaTest, BalanceIsCreditMinusEverythingElse)
{
    REQUIRE_TEST_DB();
    Linha(1, "C", "50.00");
    Linha(1, "D", "20.00");
    Linha(1, "D", "40.00");
    Linha(2, "C", "12.345");
    Linha(2, "X", "0.005");
    Linha(3, "D", "7.5");
    TDiferencaBlo blo(conexao.get());
    struct Case
    {
        int pessoa;
        const char *saldo;
    };
    const Case cases[] = {{1, "-10"}, {2, "12.34"}, {3, "-7.5"}, {4, "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pessoa);
        EXPECT_EQ(blo.GetSaldo(c.pessoa), Currency::fromSql(QString::fromLatin1(c.saldo)));
    }
}

TEST_F(DiferencaTest, BalanceQueryFailureIsRaised)
{
    REQUIRE_TEST_DB();
    Executar(QStringLiteral("DROP TABLE diferenca"));
    TDiferencaBlo blo(conexao.get());
    try {
        blo.GetSaldo(1);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TDiferencaBlo.GetSaldo: \rSQL Error: ")))
            << e.message().toStdString();
    }
}

TEST_F(DiferencaTest, DeleteByHistoricoAcrossPersons)
{
    REQUIRE_TEST_DB();
    const QString internacao = QStringLiteral("Crédito restante da internação: 12");
    Linha(1, "C", "30", internacao);
    Linha(2, "C", "40", internacao);
    Linha(1, "C", "10", QStringLiteral("crédito restante da internação: 12")); // another case: kept
    Linha(3, "C", "5", internacao + QLatin1Char('0'));                         // longer: kept
    TDiferencaBlo blo(conexao.get());

    TReturnBoolean none = blo.DeleteByHistorico(QStringLiteral("Nada assim"));
    EXPECT_FALSE(none.HasError);
    EXPECT_TRUE(none.Value);
    EXPECT_TRUE(none.Mensage.isEmpty());

    TReturnBoolean r = blo.DeleteByHistorico(internacao);
    EXPECT_FALSE(r.HasError);
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(Linhas(1), 1);
    EXPECT_EQ(Linhas(2), 0);
    EXPECT_EQ(Linhas(3), 1);
    EXPECT_EQ(blo.GetSaldo(1), Currency(10));

    Executar(QStringLiteral("DROP TABLE diferenca"));
    TReturnBoolean failed = blo.DeleteByHistorico(internacao);
    EXPECT_TRUE(failed.HasError);
    EXPECT_FALSE(failed.Value);
    EXPECT_TRUE(failed.Mensage.startsWith(QStringLiteral("SQL Error: "))) << failed.Mensage.toStdString();
}

// A history written through the ledger is cut to its column, and found again by the full text.
TEST_F(DiferencaTest, LongHistoryIsStoredCutAndFoundByTheFullText)
{
    REQUIRE_TEST_DB();
    const QString longo = QStringLiteral("Crédito restante da internação: ") + QString(90, QLatin1Char('9'));
    TDiferencaBlo blo(conexao.get());
    TDiferencaDto *d = blo.Registro();
    d->IdPessoa.SetValue(4);
    d->DtBase.SetValue(QDate(2024, 5, 2));
    d->Tipo.SetValue(QStringLiteral("C"));
    d->VValor.SetValue(Currency(25));
    d->Historico.SetValue(longo);
    const TReturnBoolean ins = blo.Insert();
    ASSERT_FALSE(ins.HasError) << ins.Mensage.toStdString();
    EXPECT_EQ(Linhas(4), 1);
    EXPECT_FALSE(blo.DeleteByHistorico(longo).HasError);
    EXPECT_EQ(Linhas(4), 0);
}

} // namespace

} // namespace Teste_Blo_Diferenca
