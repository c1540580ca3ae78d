#include "BancoHorasTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "relations/UContraCheque.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_UContraCheque {

TEST(UContraChequeTest, MonthsAndAddress)
{
    const QList<QDate> meses = MesesContraCheque(QDate(2024, 2, 29));
    ASSERT_EQ(12, meses.size());
    EXPECT_EQ(QDate(2023, 8, 1), meses.first());
    EXPECT_EQ(QDate(2023, 10, 1), meses.at(2));
    EXPECT_EQ(QDate(2024, 7, 1), meses.last());
    EXPECT_EQ(QStringLiteral("Rua das Palmeiras Imperia, 12, Jardim Botanico Nort, 13000-000"),
              EnderecoContraCheque(QStringLiteral("Rua das Palmeiras Imperiais"), QStringLiteral("12"),
                                   QStringLiteral("Jardim Botanico Norte"), QStringLiteral("13000-000")));
    EXPECT_EQ(QStringLiteral("Rua A, Centro, 1"),
              EnderecoContraCheque(QStringLiteral("Rua A"), QString(), QStringLiteral("Centro"), QStringLiteral("1")));
}

TEST(UContraChequeTest, TotalsSplitEarningsAndDeductions)
{
    TContraCheque s;
    TLinhaContraCheque a;
    a.valor = Currency::fromSql(QStringLiteral("1500.50"));
    TLinhaContraCheque b;
    b.valor = Currency::fromSql(QStringLiteral("200.25"));
    b.tipo = 1;
    s.Linhas << a << b << TLinhaContraCheque();
    TotalizarContraCheque(s);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1500.50")), s.TotalVencimentos);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("200.25")), s.TotalDescontos);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("1300.25")), s.ValorLiquido);
}

using UContraChequeBancoTest = BancoHorasTeste::Fixture;

TEST_F(UContraChequeBancoTest, LinesOfTheMonth)
{
    Exec(QStringLiteral("SET @exec_trigger = 1"));
    // Ana: the month's edges, a remainder, a receivable and another person's payable.
    Exec(QStringLiteral("INSERT INTO contas (codTipoPg, codContasCaixa, idCaixa, tipo, status, idPessoa, dtLancamento, "
                        "dtVencimento, historico, valor) VALUES "
                        "('BO', '2.01', 1, 'D', 'A', 30, '2024-01-20', '2024-01-31', 'SALARIO JANEIRO', 1800), "
                        "('BO', '2.01', 1, 'D', 'P', 30, '2024-01-20', '2024-02-01', 'VALE', 300.50), "
                        "('BO', '2.01', 1, 'D', 'A', 30, '2024-01-20', '2024-02-29', 'SALARIO FEVEREIRO', 1800), "
                        "('BO', '2.01', 1, 'D', 'A', 30, '2024-01-20', '2024-02-15', 'RST: VALE', 100), "
                        "('BO', '2.01', 1, 'D', 'A', 30, '2024-01-20', '2024-02-10', NULL, 5), "
                        "('BO', '2.01', 1, 'C', 'A', 30, '2024-01-20', '2024-02-10', 'RECEBER', 77), "
                        "('BO', '2.01', 1, 'D', 'A', 31, '2024-01-20', '2024-02-10', 'OUTRO', 99), "
                        "('BO', '2.01', 1, 'D', 'A', 30, '2024-01-20', '2024-03-01', 'SALARIO MARCO', 1800)"));
    for (int i = 1; i <= 12; ++i) {
        Exec(QStringLiteral("INSERT INTO contas (codTipoPg, codContasCaixa, idCaixa, tipo, status, idPessoa, "
                            "dtLancamento, dtVencimento, historico, valor) "
                            "VALUES ('BO', '2.01', 1, 'D', 'A', 31, '2024-04-01', '2024-04-%1', 'PARCELA %1', 10)")
                 .arg(i, 2, 10, QLatin1Char('0')));
    }
    Exec(QStringLiteral("SET @exec_trigger = NULL"));

    const QList<TFuncionarioContraCheque> todos = LerFuncionariosContraCheque(*conexao, 0);
    ASSERT_EQ(2, todos.size()) << "only employees";
    EXPECT_EQ(QStringLiteral("TOSADORA"), todos[0].profissao);
    EXPECT_EQ(QDate(2020, 3, 1), todos[0].dtAdmissao);
    ASSERT_EQ(1, LerFuncionariosContraCheque(*conexao, 31).size());
    EXPECT_TRUE(LerFuncionariosContraCheque(*conexao, 32).isEmpty());

    const TContraCheque ana = MontarContraCheque(*conexao, todos[0], QDate(2024, 2, 1));
    ASSERT_EQ(ContraCheque_MinLinhas, ana.Linhas.size());
    EXPECT_EQ(QStringLiteral("VALE"), ana.Linhas[0].descricao);
    EXPECT_EQ(1, ana.Linhas[0].codigo);
    EXPECT_EQ(QStringLiteral("Vencimentos"), ana.Linhas[0].nomeTipo);
    EXPECT_EQ(QString(), ana.Linhas[1].descricao) << "a null history still a line";
    EXPECT_EQ(QStringLiteral("SALARIO FEVEREIRO"), ana.Linhas[2].descricao);
    EXPECT_EQ(3, ana.Linhas[2].codigo);
    EXPECT_EQ(0, ana.Linhas[3].codigo);
    EXPECT_EQ(Currency::fromSql(QStringLiteral("2105.50")), ana.TotalVencimentos);
    EXPECT_TRUE(ana.TotalDescontos.isZero());
    EXPECT_EQ(ana.TotalVencimentos, ana.ValorLiquido);

    const TContraCheque vazio = MontarContraCheque(*conexao, todos[0], QDate(2024, 5, 1));
    EXPECT_EQ(ContraCheque_MinLinhas, vazio.Linhas.size());
    EXPECT_TRUE(vazio.TotalVencimentos.isZero() && vazio.TotalDescontos.isZero() && vazio.ValorLiquido.isZero());

    const TContraCheque bruno = MontarContraCheque(*conexao, todos[1], QDate(2024, 4, 1));
    ASSERT_EQ(12, bruno.Linhas.size()) << "no padding past ten";
    EXPECT_EQ(12, bruno.Linhas.last().codigo);
    EXPECT_EQ(Currency(120), bruno.TotalVencimentos);
}

} // namespace Teste_UContraCheque
