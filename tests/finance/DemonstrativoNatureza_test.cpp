// The statements' cash-book accounts against an SQL computation of their own, run by another
// workstation: entries of the account's kind add, entries of the other kind take away (a refund
// debited on a revenue account lowers it), over random entries of both kinds.
#include "FinanceiroTeste.h"
#include "finance/Demonstrativo.h"

#include <random>

namespace Teste_DemonstrativoNatureza {

using namespace FinanceiroTeste;

namespace {

const QDate DemonstrativoNatureza_Inicio(2026, 5, 1), DemonstrativoNatureza_Fim(2026, 5, 31);

class DemonstrativoNatureza_Fixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Exec(QStringLiteral("DELETE FROM contas_caixa"));
        Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, drgBase, "
                            "tpTransferencia) VALUES ('1', 'RECEITAS', 'S', 'C', 'S', 0, 0), "
                            "('1.01', 'SERVICOS', 'L', 'C', 'S', 2, 0), ('2', 'DESPESAS', 'S', 'D', 'S', 0, 0), "
                            "('2.01', 'ALUGUEL', 'L', 'D', 'S', 2, 0)"));
        // Generating accounts: one paid, one open.
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                            "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, valor, valBaixa, "
                            "codTipoPg, idCaixa) VALUES (501, '-', 0, 'C', 'P', 20, 1, 1, 'paga', '1.01', "
                            "'2026-05-02', '2026-05-02', 10, 10, '01', 1), (502, '-', 0, 'C', 'A', 20, 1, 1, "
                            "'aberta', '1.01', '2026-05-02', '2026-05-02', 10, 0, '01', 1)"));
        Con()->Commit();
    }
    static void Livro(const QString &conta, const QString &tipo, const QString &valor, const QDateTime &quando,
                      const QVariant &gerador)
    {
        QSqlQuery q(OutraEstacao());
        q.prepare(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                                 "codContasCaixa, caixa, idCaixa, codTipoPg, leitura, docGerador) VALUES "
                                 "(?, NOW(), ?, ?, 'x', ?, 1, 1, '01', 0, ?)"));
        for (const QVariant &v : {QVariant(quando), QVariant(tipo), QVariant(valor), QVariant(conta), gerador}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The oracle: each entry signed by its own account's kind; `soPagas` leaves out the entries of
    // accounts not paid (the income statement), the management statement takes every entry.
    static Currency Oraculo(const char *conta, bool soPagas)
    {
        const QString sql =
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN l.tipo = cc.tipoLancamento THEN l.valor ELSE -l.valor END), "
                           "0) FROM livro_caixa l JOIN contas_caixa cc ON cc.codContasCaixa = l.codContasCaixa "
                           "LEFT JOIN contas g ON g.idConta = l.docGerador WHERE l.codContasCaixa = '%1' AND "
                           "l.dtLancamento >= '2026-05-01 00:00:00' AND l.dtLancamento <= '2026-05-31 23:59:59'%2")
                .arg(QLatin1String(conta),
                     soPagas ? QStringLiteral(" AND (l.docGerador IS NULL OR g.status = 'P')") : QString());
        return Currency::fromSql(Ler(sql));
    }
};

TEST_F(DemonstrativoNatureza_Fixture, ARefundDebitedOnARevenueAccountLowersIt)
{
    Livro(QStringLiteral("1.01"), QStringLiteral("C"), QStringLiteral("120.00"),
          QDateTime(QDate(2026, 5, 3), QTime(9, 0)), QVariant());
    Livro(QStringLiteral("1.01"), QStringLiteral("D"), QStringLiteral("50.00"),
          QDateTime(QDate(2026, 5, 4), QTime(9, 0)), QVariant());
    Livro(QStringLiteral("2.01"), QStringLiteral("D"), QStringLiteral("80.00"),
          QDateTime(QDate(2026, 5, 5), QTime(9, 0)), QVariant());
    Livro(QStringLiteral("2.01"), QStringLiteral("C"), QStringLiteral("30.00"),
          QDateTime(QDate(2026, 5, 6), QTime(9, 0)), QVariant());
    TDemonstrativo dre(*Con());
    EXPECT_EQ(dre.TotalConta(QStringLiteral("1.01"), TSecaoDRE::Receita, DemonstrativoNatureza_Inicio,
                             DemonstrativoNatureza_Fim, 2, QStringLiteral("C")),
              Currency(70));
    EXPECT_EQ(dre.TotalConta(QStringLiteral("2.01"), TSecaoDRE::Despesa, DemonstrativoNatureza_Inicio,
                             DemonstrativoNatureza_Fim, 2, QStringLiteral("D")),
              Currency(50));
    TDemonstrativoGerencial gerencial(*Con());
    EXPECT_EQ(gerencial.TotalContaGerencial(QStringLiteral("1"), QStringLiteral("C"), DemonstrativoNatureza_Inicio,
                                            DemonstrativoNatureza_Fim, 0),
              Currency(70));
    EXPECT_EQ(gerencial.TotalContaGerencial(QStringLiteral("2"), QStringLiteral("D"), DemonstrativoNatureza_Inicio,
                                            DemonstrativoNatureza_Fim, 0),
              Currency(50));
}

TEST_F(DemonstrativoNatureza_Fixture, RandomEntriesOfBothKindsMatchAnSqlComputationOfTheirOwn)
{
    std::mt19937 gerador(20260519);
    std::uniform_int_distribution<int> centavos(1, 99999), dia(0, 33), escolha(0, 5);
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        NaOutra(QStringLiteral("DELETE FROM livro_caixa"));
        for (int i = 0; i < 30; ++i) {
            const int e = escolha(gerador);
            const QString conta = e % 2 ? QStringLiteral("1.01") : QStringLiteral("2.01");
            const QString tipo = escolha(gerador) < 3 ? QStringLiteral("C") : QStringLiteral("D");
            const QVariant origem = e < 2   ? QVariant(QStringLiteral("501"))
                                    : e < 4 ? QVariant(QStringLiteral("502"))
                                            : QVariant(QMetaType(QMetaType::QString));
            // Some days fall before or after May.
            const QDateTime quando(QDate(2026, 4, 30).addDays(dia(gerador)), QTime(12, 0));
            Livro(conta, tipo, Currency::fromRaw(qint64(centavos(gerador)) * 100).toSql(), quando, origem);
        }
        TDemonstrativo dre(*Con());
        EXPECT_EQ(dre.TotalConta(QStringLiteral("1.01"), TSecaoDRE::Receita, DemonstrativoNatureza_Inicio,
                                 DemonstrativoNatureza_Fim, 2, QStringLiteral("C")),
                  Oraculo("1.01", true));
        EXPECT_EQ(dre.TotalConta(QStringLiteral("2.01"), TSecaoDRE::Despesa, DemonstrativoNatureza_Inicio,
                                 DemonstrativoNatureza_Fim, 2, QStringLiteral("D")),
                  Oraculo("2.01", true));
        TDemonstrativoGerencial gerencial(*Con());
        EXPECT_EQ(gerencial.TotalContaGerencial(QStringLiteral("1.01"), QStringLiteral("C"),
                                                DemonstrativoNatureza_Inicio, DemonstrativoNatureza_Fim, 2),
                  Oraculo("1.01", false));
        EXPECT_EQ(gerencial.TotalContaGerencial(QStringLiteral("2.01"), QStringLiteral("D"),
                                                DemonstrativoNatureza_Inicio, DemonstrativoNatureza_Fim, 2),
                  Oraculo("2.01", false));
    }
}

} // namespace

} // namespace Teste_DemonstrativoNatureza
