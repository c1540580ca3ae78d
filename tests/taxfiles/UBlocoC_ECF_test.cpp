// The fiscal-printer coupons of block C on the test server. The printer tables belong to no
// part of the system, so this test keeps them in a database of its own: a printer with two
// reductions Z, its totalizers, the day's coupons under both profiles, and the period without
// coupons that never touches those tables.

#include "EFDTeste.h"
#include "VerificarEFD.h"
#include "core/Exception.h"
#include "taxfiles/UBlocoC.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_UBlocoC_ECF {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

QString SchemaECF()
{
    return EFDTeste::Schema() + QStringLiteral("_ecf");
}

class BlocoECF : public EFDTeste::Fixture
{
protected:
    QString schema() const override { return SchemaECF(); }
    void prepare() override { CriarModeloTeste(SchemaECF(), EFDTeste::DefinirTabelas); }
    void SetUp() override
    {
        EFDTeste::Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ecf (idEcf INT PRIMARY KEY, modelo VARCHAR(40), "
                            "numFabricacao VARCHAR(20), numECF VARCHAR(10))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reducoes (idReducao INT PRIMARY KEY, idEcf INT, "
                            "numFabricacao VARCHAR(20), dtMovimento DATETIME, cro INT, crz INT, coo INT, "
                            "gt DECIMAL(18,2), gtInicial DECIMAL(18,2))"));
        Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS totalizadores (idReducao INT, codTotalizador VARCHAR(10), "
                            "valor DECIMAL(18,2))"));
        Exec(QStringLiteral("ALTER TABLE itens ADD COLUMN IF NOT EXISTS codAliquota VARCHAR(10)"));
        // The statements above end the test's transaction: the rows a former test left behind
        // (committed with it) go here.
        for (const char *t : {"ecf", "reducoes", "totalizadores", "grupo_produtos", "produtos", "produtos_estoque",
                              "movimentacao", "itens"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Grupo(1, QStringLiteral("00"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 1);
        Exec(QStringLiteral("UPDATE produtos SET cstICMS = '000' WHERE idProduto = 10"));
        Exec(QStringLiteral("UPDATE produtos SET cstICMS = '060' WHERE idProduto = 11"));
        Exec(QStringLiteral("INSERT INTO ecf VALUES (1, 'MP4000', 'BE0001', '001'), (2, 'MP4000', 'BE0002', '002')"));
        // Printer 2 reduced only in February; the second reduction of printer 1 has no opening total.
        Exec(QStringLiteral(
            "INSERT INTO reducoes VALUES (1, 1, 'BE0001', '2024-01-10 22:00:00', 1, 5, 100, 1500, 1300), "
            "(2, 1, 'BE0001', '2024-01-11 22:00:00', 1, 6, 200, 1600, 0), "
            "(3, 2, 'BE0002', '2024-02-01 22:00:00', 1, 1, 10, 10, 5)"));
        Exec(QStringLiteral("INSERT INTO totalizadores VALUES (1, '01T1800', 150), (1, 'F1', 50), (1, 'Can-T', 5), "
                            "(1, '01S0500', 10), (1, 'I1', 0)"));
        Cupom(1, "E", 1001, QStringLiteral("11144477735"), QStringLiteral("Ana"));
        Cupom(2, "C", 1002, QString(), QString());
        Cupom(3, "E", 1003, QStringLiteral("00000000000"), QStringLiteral("Bia"));
        // Another kind of document on the same day, being assembled: its items still count for
        // the totalizers' products.
        Mov(TMov{.id = 4,
                 .tpNota = QStringLiteral("NFe"),
                 .stMov = QStringLiteral("M"),
                 .dt = QStringLiteral("2024-01-10")});
        ItemECF(1, 10, "2.5", "3.10", "7.75", "18.00", "5102", "18", "7.75", "1.40", "N");
        ItemECF(1, 11, "1", "50", "50", "F1", "5405", "18", "50", "9", "N");
        ItemECF(1, 10, "9", "3.10", "27.90", "18.00", "5102", "18", "27.90", "5.02", "S");
        ItemECF(4, 10, "1", "1", "1", "18.00", "5102", "18", "1", "0.18", "N");
    }
    void Cupom(qint64 id, const char *stMov, qint64 numero, const QString &cpf, const QString &nome)
    {
        Mov(TMov{.id = id,
                 .tpNota = QStringLiteral("CF"),
                 .stMov = QLatin1String(stMov),
                 .dt = QStringLiteral("2024-01-10"),
                 .cpfCnpj = cpf,
                 .nomePessoa = nome,
                 .numNF = numero});
        ExecBind(QStringLiteral("UPDATE movimentacao SET numFabricacao = 'BE0001' WHERE idMovimentacao = ?"), {id});
    }
    void ItemECF(qint64 mov, qint64 produto, const char *qtde, const char *valUn, const char *subTotal,
                 const char *aliquota, const char *cfop, const char *p, const char *bc, const char *v,
                 const char *cancelado)
    {
        static int item = 9000;
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, "
                                "codAliquota, codCfop, cstICMS, pICMS, bcICMS, vICMS, cancelado) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '99', ?, ?, ?, ?)"),
                 {mov, ++item, produto, QLatin1String(qtde), QLatin1String(valUn), QLatin1String(subTotal),
                  QLatin1String(aliquota), QLatin1String(cfop), QLatin1String(p), QLatin1String(bc), QLatin1String(v),
                  QLatin1String(cancelado)});
    }
    QStringList Gerar(const QString &perfil, bool ecf = true)
    {
        UBlocoC::TBlocoC b(conexao.get());
        b.DataInicio = QDate(2024, 1, 1);
        b.DataFim = QDate(2024, 1, 31);
        b.Perffil = perfil;
        b.GravarDadosECF = ecf;
        const QStringList l = b.GetStrings();
        EXPECT_EQ(b.GetErros(), QStringList());
        const auto &leiaute = VerificarEFD::Leiaute();
        for (const QString &linha : l) {
            EXPECT_EQ(linha.count(QLatin1Char('|')) - 1, leiaute.value(linha.mid(1, 4)).campos) << linha.toStdString();
        }
        return l;
    }
};

const QStringList Inicio{QStringLiteral("|C001|0|"), QStringLiteral("|C400|2D|MP4000|BE0001|001|"),
                         QStringLiteral("|C405|10012024|1|5|100|1500,00|200,00|"), QStringLiteral("|C410|0,00|0,00|")};
// CST 000 is written as read, 060 with rate, base and ICMS zero.
const QStringList Resumo{QStringLiteral("|C490|000|5102|18,00|7,75|7,75|1,40||"),
                         QStringLiteral("|C490|060|5405|0,00|50,00|0,00|0,00||"),
                         QStringLiteral("|C405|11012024|1|6|200|1600,00|0,00|")};

TEST_F(BlocoECF, PerfilBTotalizadoresComItens)
{
    QStringList esperado = Inicio;
    esperado << QStringLiteral("|C420|01S0500|10,00|1||")
             << QStringLiteral("|C420|01T1800|150,00|1||")
             // 2,5 x 3,10 of the coupon: the valid items of rate 18.00 of emitted documents only
             // (the pending document 4 and cancelled coupons sold nothing).
             << QStringLiteral("|C425|10|2,500|KG|7,75|0,00|0,00|") << QStringLiteral("|C420|Can-T|5,00|||")
             << QStringLiteral("|C420|F1|50,00|||") << QStringLiteral("|C425|11|1,000|UN|50,00|0,00|0,00|");
    esperado += Resumo;
    esperado << QStringLiteral("|C990|%1|").arg(esperado.size() + 1);
    EXPECT_EQ(Gerar(QStringLiteral("B")), esperado);
}

TEST_F(BlocoECF, PerfilACuponsDoDia)
{
    QStringList esperado = Inicio;
    esperado << QStringLiteral("|C420|01S0500|10,00|1||") << QStringLiteral("|C420|01T1800|150,00|1||")
             << QStringLiteral("|C420|Can-T|5,00|||")
             << QStringLiteral("|C420|F1|50,00|||")
             // VL_DOC sums every item of the coupon; C470 lists the valid ones.
             << QStringLiteral("|C460|2D|00|1001|10012024|85,65|0,00|0,00|11144477735|Ana|")
             << QStringLiteral("|C470|10|2,500|0,000|KG|7,75|000|5102|18,00|0,00|0,00|")
             << QStringLiteral("|C470|11|1,000|0,000|UN|50,00|060|5405|18,00|0,00|0,00|")
             << QStringLiteral("|C460|2D|02|1002|||||||")
             // Eleven zeros are no CPF.
             << QStringLiteral("|C460|2D|00|1003|10012024|0,00|0,00|0,00||Bia|") << QStringLiteral("|C470|||||||||||");
    esperado += Resumo;
    esperado << QStringLiteral("|C990|%1|").arg(esperado.size() + 1);
    EXPECT_EQ(Gerar(QStringLiteral("A")), esperado);
}

TEST_F(BlocoECF, SemCuponsNaoLeAsTabelasDoECF)
{
    Exec(QStringLiteral("DELETE FROM movimentacao WHERE tpNota = 'CF'"));
    for (const char *t : {"ecf", "reducoes", "totalizadores"}) {
        Exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));
    }
    EXPECT_EQ(Gerar(QStringLiteral("A")), QStringList({QStringLiteral("|C001|1|"), QStringLiteral("|C990|2|")}));
}

TEST_F(BlocoECF, TabelaAusenteParaComMensagem)
{
    Exec(QStringLiteral("DROP TABLE totalizadores"));
    UBlocoC::TBlocoC b(conexao.get());
    b.DataInicio = QDate(2024, 1, 1);
    b.DataFim = QDate(2024, 1, 31);
    b.Perffil = QStringLiteral("B");
    try {
        b.GetStrings();
        ADD_FAILURE() << "sem exceção";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A tabela totalizadores não existe no banco de dados."));
    }
    // Without the printer data asked for, nothing is read.
    EXPECT_EQ(Gerar(QStringLiteral("B"), false), QStringList({QStringLiteral("|C001|1|"), QStringLiteral("|C990|2|")}));
}

} // namespace

} // namespace Teste_UBlocoC_ECF
