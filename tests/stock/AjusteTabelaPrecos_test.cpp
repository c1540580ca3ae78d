// The bulk operations on a price table against the private server: generating rows (into an
// empty table, a partly filled one, for one group, each row with a key of its own), the
// products' own values, the import from another table, the percentage factors and their
// application, the minimum quantity, and group-restricted operations leaving other groups alone.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TabelaPrecosTeste.h"
#include "core/Exception.h"
#include "stock/AjusteTabelaPrecos.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_AjusteTabelaPrecos {

namespace {
constexpr int Produtos = 60; // 1..60: odd keys in group 901, even keys in group 902, valVenda = key * 1.5
} // namespace

class AjusteTabelaPrecosTest : public SchemaFixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_tp"); }
    void prepare() override { CriarModeloTeste(schema(), DefinirTabelasPrecosTeste); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (901, 'UM', 'P'), "
                            "(902, 'DOIS', 'P')"));
        QStringList linhas;
        for (int i = 1; i <= Produtos; ++i) {
            linhas << QStringLiteral("(%1, %2, 'PRODUTO %1', 'A', %3)").arg(i).arg(i % 2 ? 901 : 902).arg(i * 1.5);
        }
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, status, valVenda) VALUES ") +
             linhas.join(QStringLiteral(", ")));
        // An inactive product counts too.
        Exec(QStringLiteral("UPDATE produtos SET status = 'I' WHERE idProduto = 3"));
        Exec(QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, status, nome) VALUES (1, 'A', 'VAZIA'), "
                            "(2, 'A', 'CHEIA'), (3, 'I', 'ORIGEM')"));
        // Table 2 holds products 1..10 at 99; table 3 products 1..5 at 7 and 61 (none) nothing.
        QStringList precos;
        for (int i = 1; i <= 10; ++i) {
            precos << QStringLiteral("(2, %1, 99, 0)").arg(i);
        }
        for (int i = 1; i <= 5; ++i) {
            precos << QStringLiteral("(3, %1, 7, 0)").arg(i);
        }
        Exec(QStringLiteral("INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) VALUES ") +
             precos.join(QStringLiteral(", ")));
    }

    QVariant Valor(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    int Inteiro(const QString &sql) { return Valor(sql).toInt(); }
    // product -> value of the table's rows, as text with two decimals.
    QMap<int, QString> Valores(int tabela)
    {
        QMap<int, QString> m;
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT idProduto, FORMAT(valVenda, 3, 'en_US'), qtde FROM precos "
                                          "WHERE idTabelaPreco = %1")
                               .arg(tabela)));
        while (q.next()) {
            m.insert(q.value(0).toInt(), q.value(1).toString());
        }
        return m;
    }
};

TEST_F(AjusteTabelaPrecosTest, GenerateGivesEveryMissingProductARowWithItsOwnKey)
{
    struct Case
    {
        const char *nome;
        int tabela;
        std::optional<qint64> grupo;
        int inseridos;
        int linhasDepois;
    };
    const Case cases[] = {
        {"empty table, every product", 1, std::nullopt, Produtos, Produtos},
        {"partly filled table, every product", 2, std::nullopt, Produtos - 10, Produtos},
        {"empty table, group 902 only", 1, 902, Produtos / 2, Produtos / 2},
        {"partly filled table, group 901 only", 2, 901, Produtos / 2 - 5, Produtos / 2 + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("SAVEPOINT caso"));
        TAjusteTabelaPrecos ajuste(*conexao, c.tabela, c.grupo);
        EXPECT_EQ(c.inseridos, ajuste.GerarParaProdutos());
        const QString t = QString::number(c.tabela);
        EXPECT_EQ(c.linhasDepois, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = ") + t));
        // Every row of every table has a key of its own.
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos")),
                  Inteiro(QStringLiteral("SELECT COUNT(DISTINCT idPreco) FROM precos")));
        // New rows carry the product's own value and the column's default quantity; rows that
        // were there keep theirs.
        const QMap<int, QString> v = Valores(c.tabela);
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            const bool antiga = c.tabela == 2 && it.key() <= 10;
            EXPECT_EQ(antiga ? QStringLiteral("99.000") : QString::number(it.key() * 1.5, 'f', 3), it.value())
                << it.key();
            if (c.grupo) {
                EXPECT_TRUE(antiga || (it.key() % 2 ? 901 : 902) == *c.grupo) << it.key();
            }
        }
        EXPECT_EQ(0, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE qtde <> 0 OR qtde IS NULL")));
        // A second run finds nothing missing.
        EXPECT_EQ(0, ajuste.GerarParaProdutos());
        Exec(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
}

TEST_F(AjusteTabelaPrecosTest, GeneratedKeysFollowTheServerNumbering)
{
    // Server 2 of 3: every key is congruent to 2 modulo 3, and still distinct.
    Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('MYSQL', 'IDSERV', '2'), "
                        "('MYSQL', 'QTDESERV', '3')"));
    TAjusteTabelaPrecos(*conexao, 1).GerarParaProdutos();
    EXPECT_EQ(Produtos, Inteiro(QStringLiteral("SELECT COUNT(DISTINCT idPreco) FROM precos WHERE idTabelaPreco = 1")));
    EXPECT_EQ(
        0, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 1 AND (idPreco - 2) MOD 3 <> 0")));
}

TEST_F(AjusteTabelaPrecosTest, DefaultValueTakesTheProductsOwnValue)
{
    TAjusteTabelaPrecos(*conexao, 2, 901).UsarValorPadrao();
    QMap<int, QString> v = Valores(2);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(i % 2 ? QString::number(i * 1.5, 'f', 3) : QStringLiteral("99.000"), v.value(i)) << i;
    }
    EXPECT_EQ(QStringLiteral("7.000"), Valores(3).value(1)); // other tables untouched
    TAjusteTabelaPrecos(*conexao, 2).UsarValorPadrao();
    v = Valores(2);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(QString::number(i * 1.5, 'f', 3), v.value(i)) << i;
    }
}

TEST_F(AjusteTabelaPrecosTest, ImportTakesTheValuesOfProductsInBothTables)
{
    TAjusteTabelaPrecos(*conexao, 2, 902).ImportarValor(3);
    QMap<int, QString> v = Valores(2);
    EXPECT_EQ(10, v.size());
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(i <= 5 && i % 2 == 0 ? QStringLiteral("7.000") : QStringLiteral("99.000"), v.value(i)) << i;
    }
    TAjusteTabelaPrecos(*conexao, 2).ImportarValor(3);
    v = Valores(2);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(i <= 5 ? QStringLiteral("7.000") : QStringLiteral("99.000"), v.value(i)) << i;
    }
    // A table sharing no product changes nothing; the table itself is refused as its source.
    TAjusteTabelaPrecos(*conexao, 3).ImportarValor(1);
    EXPECT_EQ(5, Valores(3).size());
    EXPECT_EQ(QStringLiteral("7.000"), Valores(3).value(1));
    EXPECT_THROW(TAjusteTabelaPrecos(*conexao, 2).ImportarValor(2), Exception);
}

TEST_F(AjusteTabelaPrecosTest, TheImportSearchNeverOffersTheTableItself)
{
    struct Case
    {
        const char *filtro;
        QList<int> tabelas;
    };
    const Case cases[] = {{"%", {1, 3}}, {"%ORI%", {3}}, {"%CHEIA%", {}}, {"%2%", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filtro);
        QSqlQuery q(conexao->Db());
        const QString sql = TAjusteTabelaPrecos::SQLBuscaTabelas(2).join(QLatin1Char('\n'));
        ASSERT_TRUE(q.prepare(QString(sql).replace(QStringLiteral("\"%%\""), QStringLiteral(":f"))));
        q.bindValue(QStringLiteral(":f"), QString::fromLatin1(c.filtro));
        ASSERT_TRUE(q.exec());
        QList<int> achadas;
        while (q.next()) {
            achadas << q.value(0).toInt();
        }
        EXPECT_EQ(c.tabelas, achadas);
    }
}

TEST_F(AjusteTabelaPrecosTest, PercentageFactorsRoundToFourDecimalsTiesToEven)
{
    struct Case
    {
        const char *texto;
        const char *fator;
    };
    const Case cases[] = {
        {"10", "0.1"},    {"-5,5", "-0.055"},     {"12,345", "0.1234"},   {"12,355", "0.1236"},
        {"0,00005", "0"}, {"0,00015", "0"},       {"0,00025", "0"},       {"100", "1"},
        {"", "0"},        {"abc", "0"},           {"1-2", "0"},           {"1,2,3", "0"},
        {"-", "0"},       {"0,123456", "0.0012"}, {"-12,355", "-0.1236"}, {"  7  ", "0.07"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.fator),
                  TAjusteTabelaPrecos::FatorPercentual(QString::fromUtf8(c.texto)).toSql())
            << c.texto;
    }
}

TEST_F(AjusteTabelaPrecosTest, PercentageChangesTheValuesOfTheTableOrGroup)
{
    TAjusteTabelaPrecos(*conexao, 2, 901).AplicarPercentual(TAjusteTabelaPrecos::FatorPercentual(QStringLiteral("10")));
    QMap<int, QString> v = Valores(2);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(i % 2 ? QStringLiteral("108.900") : QStringLiteral("99.000"), v.value(i)) << i;
    }
    EXPECT_EQ(QStringLiteral("7.000"), Valores(3).value(1));
    // The server keeps the column's three decimals: 99 - 99 * 0.1234 = 86.7834 is stored as 86.783.
    TAjusteTabelaPrecos(*conexao, 2, 902)
        .AplicarPercentual(TAjusteTabelaPrecos::FatorPercentual(QStringLiteral("-12,345")));
    EXPECT_EQ(QStringLiteral("86.783"), Valores(2).value(2));
    // The factor 0 runs and changes nothing.
    TAjusteTabelaPrecos(*conexao, 3).AplicarPercentual(TAjusteTabelaPrecos::FatorPercentual(QString()));
    EXPECT_EQ(QStringLiteral("7.000"), Valores(3).value(1));
}

TEST_F(AjusteTabelaPrecosTest, MinimumQuantityIsBoundAndChecked)
{
    TAjusteTabelaPrecos(*conexao, 2, 902).DefinirQtdeMinima(QStringLiteral("12"));
    EXPECT_EQ(5, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 2 AND qtde = 12")));
    EXPECT_EQ(5, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 2 AND qtde = 0")));
    EXPECT_EQ(0, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 3 AND qtde <> 0")));
    TAjusteTabelaPrecos(*conexao, 3).DefinirQtdeMinima(QStringLiteral("4"));
    EXPECT_EQ(5, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 3 AND qtde = 4")));
    for (const char *ruim : {"", "  ", "x", "1;DELETE FROM precos", "4'"}) {
        EXPECT_THROW(TAjusteTabelaPrecos(*conexao, 3).DefinirQtdeMinima(QString::fromLatin1(ruim)), Exception) << ruim;
    }
    EXPECT_EQ(5, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos WHERE idTabelaPreco = 3 AND qtde = 4")));
    EXPECT_EQ(15, Inteiro(QStringLiteral("SELECT COUNT(*) FROM precos")));
}

} // namespace Teste_AjusteTabelaPrecos
