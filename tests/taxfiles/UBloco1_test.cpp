// Block 1 on the test server. The fuel tables belong to no part of the system, so this test
// keeps them, with sales that carry the nozzle columns, in a database of its own: a fuel in two
// tanks with a loss one day and a gain the next, a fuel whose book closes at zero, nozzles with
// a calibration and interventions, and two pumps, one without a seal.

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "core/Exception.h"
#include "taxfiles/UBloco1.h"

#include <gtest/gtest.h>

namespace Teste_UBloco1 {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

QString SchemaLMC()
{
    return EFDTeste::Schema() + QStringLiteral("_lmc");
}

class Bloco1 : public EFDTeste::Fixture
{
protected:
    QString schema() const override { return SchemaLMC(); }
    void prepare() override { CriarModeloTeste(SchemaLMC(), EFDTeste::DefinirTabelas); }
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tanques (idTanque INT PRIMARY KEY, idProduto BIGINT)"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tanque_leitura (idTanque INT, dtLeitura DATE, "
                            "inicioDia DECIMAL(12,3), fimDia DECIMAL(12,3))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bombas (idBomba INT PRIMARY KEY, numSerie VARCHAR(20), "
                            "fabricante VARCHAR(40), modelo VARCHAR(40), tipoMedicao VARCHAR(1))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bombas_lacres (idBomba INT, lacre VARCHAR(20), "
                            "dtAplicacao DATE, idOperador INT, descricao VARCHAR(40))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bicos (idBico INT PRIMARY KEY, idBomba INT, idTanque INT)"));
        Exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS descontinuidade_encerrante (idBico INT, dtDescontinuidade DATE, "
                           "numero INT, motivo VARCHAR(40), nomeTecnico VARCHAR(40), CNPJEmpresa VARCHAR(20), "
                           "CPFTecnico VARCHAR(20))"));
        // The sales with only the columns read here, the nozzle's among them.
        Exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS vendas (idVenda BIGINT PRIMARY KEY, status VARCHAR(1), "
            "dtVenda DATE, idBico INT, encerranteInicial DECIMAL(14,3), encerranteFinal DECIMAL(14,3))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS itens_vendas (idVenda BIGINT, idItem INT, idProduto BIGINT, "
                            "qtde DECIMAL(12,3), cancelado VARCHAR(1))"));
        // The statements above end the transaction: what a test that dropped a table committed
        // goes here.
        for (const char *t : {"tanques", "tanque_leitura", "bombas", "bombas_lacres", "bicos",
                              "descontinuidade_encerrante", "vendas", "itens_vendas", "movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        // Fuel 100 in tanks 1 and 2, fuel 200 in tank 3.
        Exec(QStringLiteral("INSERT INTO tanques VALUES (1, 100), (2, 100), (3, 200)"));
        Exec(QStringLiteral(
            "INSERT INTO tanque_leitura VALUES (1, '2024-01-10', 400, 398.5), (2, '2024-01-10', 600, 600), "
            "(1, '2024-01-11', 400, 401), (2, '2024-01-11', 600, 600), (3, '2024-01-10', 100, 100), "
            "(1, '2024-02-01', 1, 1)"));
        Exec(QStringLiteral("INSERT INTO bombas VALUES (1, 'S1', 'Fab A', 'M1', '0'), (2, 'S2', 'Fab A', 'M2', '0')"));
        Exec(QStringLiteral("INSERT INTO bombas_lacres VALUES (1, 'L1', '2023-12-01', 1, 'x'), "
                            "(1, 'L2', '2024-02-10', 1, 'x')"));
        Exec(QStringLiteral("INSERT INTO bicos VALUES (11, 1, 1), (12, 1, 2), (13, 2, 3)"));
        Exec(QStringLiteral("INSERT INTO descontinuidade_encerrante VALUES "
                            "(11, '2024-01-10', 0, 'Nada', 'Ninguem', '', ''), "
                            "(12, '2024-01-10', 3, 'Troca', 'Jose', '12.345.678/0001-95', '111.444.777-35')"));
        Mov(TMov{.id = 1, .modoMov = QStringLiteral("E"), .dt = QStringLiteral("2024-01-10")});
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, cancelado) "
                                "VALUES (1, 1, 100, 500, 'N')"),
                 {});
        // Two sales, a calibration and a cancelled sale of fuel 100; one sale of fuel 200.
        Venda(1, "F", 11, "1000", "1300", 100, "300");
        Venda(2, "F", 11, "1300", "1500", 100, "200");
        Venda(3, "1", 11, "1500", "1520", 100, "20");
        Venda(4, "C", 12, "50", "60", 100, "10");
        Venda(5, "F", 13, "0", "100", 200, "100");
    }
    void Venda(qint64 id, const char *status, int bico, const char *ini, const char *fim, qint64 produto,
               const char *qtde)
    {
        ExecBind(QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, idBico, encerranteInicial, "
                                "encerranteFinal) VALUES (?, ?, '2024-01-10', ?, ?, ?)"),
                 {id, QLatin1String(status), bico, QLatin1String(ini), QLatin1String(fim)});
        ExecBind(QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, qtde, cancelado) "
                                "VALUES (?, 1, ?, ?, 'N')"),
                 {id, produto, QLatin1String(qtde)});
    }
    QStringList Gerar(bool lmc, QStringList *erros)
    {
        UBloco1::TBloco1 b(conexao.get());
        b.DataInicio = QDate(2024, 1, 1);
        b.DataFim = QDate(2024, 1, 31);
        b.GravarDadosLMC = lmc;
        const QStringList l = b.GetStrings();
        *erros = b.GetErros();
        const auto &leiaute = VerificarEFD::Leiaute();
        for (const QString &linha : l) {
            const QString reg = linha.mid(1, 4);
            EXPECT_EQ(linha.count(QLatin1Char('|')) - 1,
                      VerificarEFD::CamposNaVersao(reg, leiaute.value(reg).campos, 18))
                << linha.toStdString();
        }
        return l;
    }
};

TEST_F(Bloco1, LivroDeCombustiveisEBombas)
{
    QStringList erros;
    const QStringList esperado{
        QStringLiteral("|1001|0|"),
        QStringLiteral("|1010|N|N|S|N|N|N|N|N|N|N|N|N|N|"),
        // Book 1000,000 against 998,500 measured over both tanks; the calibration and the
        // cancelled sale are not sold.
        QStringLiteral("|1300|100|10012024|1000,000|500,000|1500,000|500,000|1000,000|1,500|0,000|998,500|"),
        QStringLiteral("|1310|1|400,000|500,000|900,000|500,000|400,000|1,500|0,000|398,500|"),
        QStringLiteral("|1320|11||||||1520,000|1000,000|20,000|500,000|"),
        QStringLiteral("|1310|2|600,000|500,000|1100,000|500,000|600,000|0,000|0,000|600,000|"),
        QStringLiteral("|1320|12|3|Troca|Jose|12345678000195|11144477735|60,000|50,000|0,000|10,000|"),
        // Fuel 200 closes its book at zero on the 10th: nothing for it.
        QStringLiteral("|1300|100|11012024|1000,000|0,000|1000,000|0,000|1000,000|0,000|1,000|1001,000|"),
        QStringLiteral("|1310|1|400,000|0,000|400,000|0,000|400,000|0,000|1,000|401,000|"),
        QStringLiteral("|1310|2|600,000|0,000|600,000|0,000|600,000|0,000|0,000|600,000|"),
        QStringLiteral("|1350|S1|Fab A|M1|0|"),
        QStringLiteral("|1360|L1|01122023|"),
        QStringLiteral("|1370|11|100|1|"),
        QStringLiteral("|1370|12|100|2|"),
        QStringLiteral("|1350|S2|Fab A|M2|0|"),
        QStringLiteral("|1370|13|200|3|"),
        QStringLiteral("|1990|17|"),
    };
    EXPECT_EQ(Gerar(true, &erros), esperado);
    EXPECT_EQ(erros,
              QStringList({QStringLiteral("1360:            2 - Adicione no minimo um lacre para a bomba 2 com a "
                                          "data de aplicação igual ou inferior a 31/01/2024")}));
}

TEST_F(Bloco1, SemLivroDeCombustiveis)
{
    QStringList erros;
    EXPECT_EQ(Gerar(false, &erros),
              QStringList({QStringLiteral("|1001|0|"), QStringLiteral("|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"),
                           QStringLiteral("|1990|3|")}));
    EXPECT_EQ(erros, QStringList());
}

TEST_F(Bloco1, TabelaAusenteParaComMensagem)
{
    Exec(QStringLiteral("DROP TABLE bicos"));
    QStringList erros;
    try {
        Gerar(true, &erros);
        ADD_FAILURE() << "sem exceção";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A tabela bicos não existe no banco de dados."));
    }
}

} // namespace

} // namespace Teste_UBloco1
