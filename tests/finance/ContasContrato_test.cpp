// The fee run and the monthly charge run against the real schema on the private server: the
// itemised lines, the additional over months of 30.4375 days, the pending sale and service
// receivables folded and cancelled, the accounts of the month found again by their marker,
// paid accounts left alone, and the due day clipped to the month.
#include "JobsTeste.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "finance/ContasContrato.h"

#include <QDate>

namespace Teste_ContasContrato {

using namespace JobsTeste;

namespace {

const QDate Calendario(2025, 3, 15);

QString DiasAntes(int dias)
{
    return Calendario.addDays(-dias).toString(QStringLiteral("yyyy-MM-dd"));
}

class ContasContratoTest : public Fixture
{
protected:
    TGeracaoHonorarios Honorarios()
    {
        TGeracaoHonorarios g(dm.get());
        g.Competencia = QStringLiteral("03/2025");
        g.Vencimento = Calendario;
        g.CodContasCaixa = QStringLiteral("1.01");
        g.CodTipoPg = QStringLiteral("BO");
        g.PerAdicional = Currency(10);
        g.DescAdicional = QStringLiteral("Adicional anual de contrato");
        g.AnexarContas = true;
        g.IdOperador = Operador;
        return g;
    }
    TGeracaoMensalidade Mensalidade(const QString &competencia)
    {
        TGeracaoMensalidade g(dm.get());
        g.Competencia = competencia;
        g.CodContasCaixa = QStringLiteral("1.01");
        g.CodTipoPg = QStringLiteral("BO");
        g.IdOperador = Operador;
        return g;
    }
    // The fee account of the person for 03/2025: "status|valor|dtVencimento", or "" when none.
    QString ContaDoMes(int pessoa)
    {
        return Linhas(QStringLiteral("SELECT status, valor, dtVencimento FROM contas WHERE idPessoa = %1 AND "
                                     "historico = 'COMPETENCIA: 03/2025'")
                          .arg(pessoa))
            .join(QLatin1Char(';'));
    }
    QStringList Itens(int pessoa)
    {
        return Linhas(QStringLiteral("SELECT d.idItem, d.nome, d.qtde, d.valUn, d.vTotal FROM descriminacao d "
                                     "INNER JOIN contas c ON c.idConta = d.idConta WHERE c.idPessoa = %1 AND "
                                     "c.historico = 'COMPETENCIA: 03/2025' ORDER BY d.idItem")
                          .arg(pessoa));
    }
};

TEST(ContasContratoCalculo, MesesEAdicional)
{
    struct Case
    {
        int dias;
        int meses;
        const char *adicional;
    };
    const Case cases[] = {
        {153, 5, "4.1665"}, {152, 4, "3.3332"}, {20, 0, "10"}, {0, 0, "10"}, {365, 11, "9.1663"}, {366, 12, "10"},
    };
    for (const Case &c : cases) {
        const int meses = TGeracaoHonorarios::MesesContrato(Calendario, Calendario.addDays(-c.dias));
        EXPECT_EQ(c.meses, meses) << c.dias;
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.adicional)),
                  TGeracaoHonorarios::ValorAdicional(Currency(100), Currency(10), meses))
            << c.dias;
    }
    // Either order counts the same.
    EXPECT_EQ(5, TGeracaoHonorarios::MesesContrato(Calendario.addDays(-153), Calendario));
}

TEST(ContasContratoCalculo, CompetenciasEVencimentos)
{
    EXPECT_EQ((QStringList{"01/2025", "02/2025", "03/2025", "04/2025", "05/2025"}),
              ListaCompetencias(QDate(2025, 3, 31)));
    EXPECT_EQ((QStringList{"11/2024", "12/2024", "01/2025", "02/2025", "03/2025"}),
              ListaCompetencias(QDate(2025, 1, 2)));
    EXPECT_EQ(QDate(2025, 4, 30), TGeracaoMensalidade::Vencimento(QStringLiteral("04/2025"), 31));
    EXPECT_EQ(QDate(2025, 2, 28), TGeracaoMensalidade::Vencimento(QStringLiteral("02/2025"), 29));
    EXPECT_EQ(QDate(2024, 2, 29), TGeracaoMensalidade::Vencimento(QStringLiteral("02/2024"), 30));
    EXPECT_FALSE(DataCompetencia(QStringLiteral("13/2025")).isValid());
    EXPECT_FALSE(DataCompetencia(QStringLiteral("03/2025%")).isValid());
}

TEST_F(ContasContratoTest, RodadaDeHonorarios)
{
    SetCfgText(*dm->ZConnection, Cfg::SCON_Linha000, QStringLiteral("Honorários contábeis do mês"));
    Pessoa(101, "A", "100", DiasAntes(153), 10, "S");
    Pessoa(102, "A", "100", DiasAntes(152), 10, "S");
    Pessoa(103, "A", "100", DiasAntes(20), 0, "S");
    Pessoa(104, "A", "100", DiasAntes(153), 10, "N");
    Pessoa(105, "I", "100", DiasAntes(153), 10, "S");
    Pessoa(106, "A", "0", DiasAntes(153), 10, "S");
    Pessoa(107, "A", "200", QString(), 5, "N");
    Pessoa(108, "A", "100", DiasAntes(153), 10, "S");
    const qint64 pendente = Conta(107, "C", "A", "35.50", "2025-02-10", "Venda 12 - racao", "MOV");
    const qint64 servico = Conta(107, "C", "A", "20.00", "2025-02-11", "Banho e tosa", "SER");
    const qint64 semOrigem = Conta(107, "C", "A", "9.00", "2025-02-12", "Avulsa", "-");
    const qint64 paga = Conta(108, "C", "P", "80.00", "2025-03-10", "COMPETENCIA: 03/2025");

    TGeracaoHonorarios g = Honorarios();
    const TResultadoContrato r = g.Gerar();
    EXPECT_EQ(5, r.Criadas.size());
    EXPECT_TRUE(r.Atualizadas.isEmpty());
    EXPECT_EQ(QList<qint64>{paga}, r.Ignoradas);

    struct Case
    {
        int pessoa;
        const char *conta;
        QStringList itens;
    };
    const QString l0 = QStringLiteral("0|Honorários contábeis do mês|1.000|100.000|100.000");
    const QString adicional = QStringLiteral("1|Adicional anual de contrato|1.000|");
    const Case cases[] = {
        {101, "A|104.17|2025-03-10", {l0, adicional + "4.167|4.167"}},
        {102, "A|103.33|2025-03-10", {l0, adicional + "3.333|3.333"}},
        // No due day: the calendar's date stands; 20 days of contract: the whole additional.
        {103, "A|110.00|2025-03-15", {l0, adicional + "10.000|10.000"}},
        {104, "A|100.00|2025-03-10", {l0}},
        {105, "", {}},
        {106, "", {}},
        {107,
         "A|255.50|2025-03-05",
         {"0|Honorários contábeis do mês|1.000|200.000|200.000",
          QStringLiteral("2|CONTA: %1 Venda 12 - racao|1.000|35.500|35.500").arg(pendente),
          QStringLiteral("3|CONTA: %1 Banho e tosa|1.000|20.000|20.000").arg(servico)}},
        // Paid: as it was.
        {108, "P|80.00|2025-03-10", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.conta), ContaDoMes(c.pessoa)) << c.pessoa;
        EXPECT_EQ(c.itens, Itens(c.pessoa)) << c.pessoa;
    }
    EXPECT_EQ(QStringLiteral("C"), Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(pendente)));
    EXPECT_EQ(QStringLiteral("C"), Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(servico)));
    EXPECT_EQ(QStringLiteral("A"),
              Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(semOrigem)));
    EXPECT_EQ(QStringLiteral("-|C|0/0|BO|1.01|9"),
              Linhas(QStringLiteral("SELECT tpOrigem, tipo, CONCAT(parcela, '/', qtdeParcelas), codTipoPg, "
                                    "codContasCaixa, caixaLancamento FROM contas WHERE idPessoa = 101"))
                  .join(QLatin1Char(';')));

    // Run again: the accounts are found by their marker, their lines rewritten, nothing added.
    const int contas = Valor(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt();
    const int itens = Valor(QStringLiteral("SELECT COUNT(*) FROM descriminacao")).toInt();
    Exec(QStringLiteral("UPDATE pessoas SET contratoValor = 120 WHERE idPessoa = 104"));
    TGeracaoHonorarios outra = Honorarios();
    const TResultadoContrato r2 = outra.Gerar();
    EXPECT_TRUE(r2.Criadas.isEmpty());
    EXPECT_EQ(5, r2.Atualizadas.size());
    EXPECT_EQ(QList<qint64>{paga}, r2.Ignoradas);
    EXPECT_EQ(contas, Valor(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
    EXPECT_EQ(itens, Valor(QStringLiteral("SELECT COUNT(*) FROM descriminacao")).toInt());
    EXPECT_EQ(QStringLiteral("A|120.00|2025-03-10"), ContaDoMes(104));
    EXPECT_EQ(QStringLiteral("A|255.50|2025-03-05"), ContaDoMes(107));
    EXPECT_EQ(QStringLiteral("P|80.00|2025-03-10"), ContaDoMes(108));
}

TEST_F(ContasContratoTest, LinhaAdicionadaAMaoNaoParaARodada)
{
    Pessoa(101, "A", "100", DiasAntes(40), 10, "N");
    const qint64 fee = Conta(101, "C", "A", "150.00", "2025-03-10", "COMPETENCIA: 03/2025");
    // Lines 1 and 2 were deleted by hand and line 3 added: the account has two lines.
    Exec(QStringLiteral("INSERT INTO descriminacao (idConta, idItem, nome, qtde, valUn, vTotal) VALUES "
                        "(%1, 0, 'x', 1, 100, 100), (%1, 3, 'Ajuste', 1, 50, 50)")
             .arg(fee));
    const qint64 pendente = Conta(101, "C", "A", "12.00", "2025-02-10", "Venda 7", "MOV");
    TGeracaoHonorarios g = Honorarios();
    const TResultadoContrato r = g.Gerar();
    EXPECT_EQ(QList<qint64>{fee}, r.Atualizadas);
    EXPECT_EQ((QStringList{"0|100.000", "3|50.000", "4|12.000"}),
              Linhas(QStringLiteral("SELECT idItem, vTotal FROM descriminacao WHERE idConta = %1 ORDER BY idItem")
                         .arg(fee)));
    EXPECT_EQ(QStringLiteral("162.00"), Valor(QStringLiteral("SELECT valor FROM contas WHERE idConta = %1").arg(fee)));
    EXPECT_EQ(QStringLiteral("C"), Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(pendente)));
}

TEST_F(ContasContratoTest, SemAnexarEPercentualZero)
{
    Pessoa(101, "A", "100", DiasAntes(153), 10, "S");
    const qint64 pendente = Conta(101, "C", "A", "35.50", "2025-02-10", "Venda 12", "MOV");
    TGeracaoHonorarios g = Honorarios();
    g.AnexarContas = false;
    g.PerAdicional = Currency();
    g.Gerar();
    EXPECT_EQ((QStringList{"0||1.000|100.000|100.000"}), Itens(101));
    EXPECT_EQ(QStringLiteral("A"), Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(pendente)));
}

TEST_F(ContasContratoTest, FalhaDeLancamentoSobeAMensagem)
{
    Pessoa(101, "A", "100", DiasAntes(153), 10, "S");
    TGeracaoHonorarios g = Honorarios();
    g.CodTipoPg = QStringLiteral("ZZ");
    try {
        g.Gerar();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TContas.Lancar\r"))) << e.message().toStdString();
    }
}

TEST_F(ContasContratoTest, MensalidadeEReexecucao)
{
    Pessoa(201, "A", "150", QString(), 10);
    Pessoa(202, "A", "150", QString(), 0);
    Pessoa(203, "I", "90", QString(), 31);
    TGeracaoMensalidade g = Mensalidade(QStringLiteral("03/2025"));
    const TResultadoContrato r = g.Gerar();
    EXPECT_EQ(2, r.Criadas.size());
    const QString colunas = QStringLiteral("SELECT idPessoa, tpOrigem, tipo, status, valor, dtVencimento, historico, "
                                           "CONCAT(parcela, '/', qtdeParcelas), codTipoPg, codContasCaixa FROM contas "
                                           "ORDER BY idPessoa");
    // Due day 0 is not billed; the person's status is not looked at; day 31 in March stands.
    EXPECT_EQ((QStringList{"201|-|C|A|150.00|2025-03-10|COMPETENCIA: 03/2025|0/0|BO|1.01",
                           "203|-|C|A|90.00|2025-03-31|COMPETENCIA: 03/2025|0/0|BO|1.01"}),
              Linhas(colunas));

    Exec(QStringLiteral("UPDATE pessoas SET contratoValor = 160 WHERE idPessoa = 201"));
    TGeracaoMensalidade outra = Mensalidade(QStringLiteral("03/2025"));
    const TResultadoContrato r2 = outra.Gerar();
    EXPECT_TRUE(r2.Criadas.isEmpty());
    EXPECT_EQ(2, r2.Atualizadas.size());
    EXPECT_EQ((QStringList{"201|-|C|A|160.00|2025-03-10|COMPETENCIA: 03/2025|0/0|BO|1.01",
                           "203|-|C|A|90.00|2025-03-31|COMPETENCIA: 03/2025|0/0|BO|1.01"}),
              Linhas(colunas));
}

TEST_F(ContasContratoTest, MensalidadeDia31EmAbrilEContaPaga)
{
    Pessoa(201, "A", "150", QString(), 31);
    Pessoa(202, "A", "80", QString(), 5);
    const qint64 paga = Conta(202, "C", "P", "70.00", "2025-04-05", "COMPETENCIA: 04/2025");
    TGeracaoMensalidade g = Mensalidade(QStringLiteral("04/2025"));
    const TResultadoContrato r = g.Gerar();
    EXPECT_EQ(1, r.Criadas.size());
    EXPECT_EQ(QList<qint64>{paga}, r.Ignoradas);
    EXPECT_EQ((QStringList{"201|A|150.00|2025-04-30", "202|P|70.00|2025-04-05"}),
              Linhas(QStringLiteral("SELECT idPessoa, status, valor, dtVencimento FROM contas ORDER BY idPessoa")));
}

TEST_F(ContasContratoTest, MensalidadeSobreContaDeHonorarios)
{
    Pessoa(201, "A", "150", QString(), 8);
    const qint64 fee = Conta(201, "C", "A", "180.00", "2025-03-10", "COMPETENCIA: 03/2025");
    TGeracaoMensalidade g = Mensalidade(QStringLiteral("03/2025"));
    g.Gerar();
    EXPECT_EQ(QStringLiteral("150.00|2025-03-08"),
              Linhas(QStringLiteral("SELECT valor, dtVencimento FROM contas WHERE idConta = %1").arg(fee)).join(""));
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
}

} // namespace

} // namespace Teste_ContasContrato
