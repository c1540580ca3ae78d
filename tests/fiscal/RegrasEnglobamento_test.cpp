// Grouping coupons into one NF-e: the selection text, five coupons of one customer (two CF-e,
// two NFC-e with a returned unit and a cancelled item, one ECF coupon) becoming one note being
// assembled with five references, items netted and grouped by product and unit value, the
// hand-computed taxes, the text for the tax authority and the coupons marked; deleting the note's
// coupons released again; and two workstations grouping the same coupon.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/RegrasEnglobamento.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_RegrasEnglobamento {

namespace {

namespace E = RegrasEnglobamento;

const char *const RegrasEnglobamentoTest_K1 = "35260311222333000181590000000000000000000011";
const char *const RegrasEnglobamentoTest_K2 = "35260311222333000181590000000000000000000022";
const char *const RegrasEnglobamentoTest_K3 = "35260311222333000181650010000006011000000033";
const char *const RegrasEnglobamentoTest_K4 = "35260311222333000181650010000006021000000044";

// The coupons, their items, the customer, the nature and the products, as plain statements.
QStringList RegrasEnglobamentoTest_Dados()
{
    return {
        QStringLiteral("INSERT INTO cidades (codCidade, uf, cidade) VALUES (3550308, 'SP', 'SAO PAULO')"),
        QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, rgIe, tipo, tpCliente, codCidade, "
                       "bairro, logradouro, numero, cep, tel, email) VALUES (7, 'MARIA DA SILVA', '12345678909', "
                       "'', 'F', 'S', 3550308, 'CENTRO', 'RUA A', '10', '01000000', '1133334444', 'm@x.com')"),
        QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (50, 'VENDA CONSUMIDOR', 'S')"),
        QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao) VALUES (5405, 50, 'ST'), "
                       "(5102, 50, 'VENDA')"),
        QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, tpManufatura, cstICMS, pICMS, "
                       "pICMSST, pAgrICMSST, pRedICMS, cstPIS, pPIS, cstCOFINS, pCOFINS, cstIPI) VALUES "
                       "(10, 1, 'RACAO', 'KG', 'T', '10', 18, 18, 0, 0, '01', 1.65, '01', 7.6, '99'), "
                       "(20, 1, 'COLEIRA', 'UN', 'T', '40', 18, 0, 0, 0, '07', 1.65, '07', 7.6, '99')"),
        QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, modoMov, stMov, dtMovimentacao, numNF, "
                       "chaveNFe, serie, idPessoa, englobamento, dtEmissao) VALUES "
                       "(101, 'CFe', 'S', 'M', '2026-03-02', 501, '%1', '', 7, 'N', '2026-03-02'), "
                       "(102, 'CFe', 'S', 'M', '2026-03-03', 502, '%2', '', 7, 'N', '2026-03-03'), "
                       "(103, 'NFCe', 'S', 'M', '2026-03-04', 601, '%3', '1', 7, 'N', '2026-03-04'), "
                       "(104, 'NFCe', 'S', 'M', '2026-03-05', 602, '%4', '1', 7, 'N', '2026-03-05'), "
                       "(105, 'CF', 'S', 'M', '2026-03-06', 777, NULL, '2', 7, 'N', '2026-03-06'), "
                       "(106, 'NFCe', 'S', 'M', '2026-03-06', 603, NULL, '1', NULL, 'N', '2026-03-06')")
            .arg(QLatin1String(RegrasEnglobamentoTest_K1), QLatin1String(RegrasEnglobamentoTest_K2),
                 QLatin1String(RegrasEnglobamentoTest_K3), QLatin1String(RegrasEnglobamentoTest_K4)),
        QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, valUn, subTotal, valAcrecimo, "
                       "valDesconto, qtdeDevolvida, cancelado) VALUES "
                       "(101, 1, 10, 2, 10.00, 20.00, 0, 0, 0, 'N'), "
                       "(102, 1, 10, 1, 11.00, 11.00, 0, 0, 0, 'N'), "
                       "(103, 1, 10, 4, 10.00, 40.00, 2.00, 0, 1, 'N'), "
                       "(103, 2, 20, 2, 7.00, 14.00, 0, 0, 2, 'N'), "
                       "(104, 1, 20, 3, 7.00, 21.00, 0, 0, 0, 'N'), "
                       "(104, 2, 10, 5, 10.00, 50.00, 0, 0, 0, 'S'), "
                       "(105, 1, 20, 2, 7.00, 14.00, 0, 1.00, 0, 'N'), "
                       "(106, 1, 20, 1, 7.00, 7.00, 0, 0, 0, 'N')"),
        // In effect only once their items are in (the stock moves with the state).
        QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao BETWEEN 101 AND 106"),
    };
}

E::TEnglobamento RegrasEnglobamentoTest_Pedido(const QList<qint64> &cupons)
{
    E::TEnglobamento d;
    d.Cupons = cupons;
    d.IdPessoa = 7;
    d.IdNatOp = 50;
    d.Inicio = QDate(2026, 3, 1);
    d.Fim = QDate(2026, 3, 31);
    d.InfCpl = QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL.");
    d.Agora = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    return d;
}

TEST(RegrasEnglobamentoSelecao, MarkersInTheOrderChosen)
{
    QString s = E::Incluir(QString(), 12);
    s = E::Incluir(s, 3);
    s = E::Incluir(s, 12);
    EXPECT_EQ(QStringLiteral(" 12, 3,"), s);
    EXPECT_TRUE(E::Escolhido(s, 3));
    EXPECT_FALSE(E::Escolhido(s, 1));
    EXPECT_FALSE(E::Escolhido(s, 2)); // " 2," is not in " 12,"
    EXPECT_EQ((QList<qint64>{12, 3}), E::Ids(s));
    s = E::Alternar(s, 12);
    EXPECT_EQ(QStringLiteral(" 3,"), s);
    s = E::Alternar(s, 5);
    EXPECT_EQ(QStringLiteral(" 3, 5,"), s);
    EXPECT_EQ(QStringLiteral(" 5,"), E::Remover(s, 3));
    EXPECT_TRUE(E::Ids(QString()).isEmpty());
    // A hand-edited field never reaches SQL.
    EXPECT_THROW(E::Ids(QStringLiteral(" 3, 1) OR (1=1,")), Exception);
    EXPECT_THROW(E::Ids(QStringLiteral(" -4,")), Exception);
}

TEST(RegrasEnglobamentoSelecao, EcfNumberFromTheSeries)
{
    EXPECT_EQ(2, E::NumeroEcf(QStringLiteral("2")));
    EXPECT_EQ(1, E::NumeroEcf(QString()));
    EXPECT_EQ(1, E::NumeroEcf(QStringLiteral("A1")));
    EXPECT_EQ(1, E::NumeroEcf(QStringLiteral("0")));
}

class RegrasEnglobamentoTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        for (const QString &sql : RegrasEnglobamentoTest_Dados()) {
            Exec(sql);
        }
    }
    QString Item(qint64 nota, int item, const char *coluna)
    {
        return Texto(QStringLiteral("SELECT %1 FROM itens WHERE idMovimentacao = %2 AND idItem = %3")
                         .arg(QLatin1String(coluna))
                         .arg(nota)
                         .arg(item));
    }
    QStringList Lista(const E::TFiltroCupons &f)
    {
        const E::TConsulta c = E::SqlCupons(f);
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.prepare(c.Sql));
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        }
        EXPECT_TRUE(q.exec());
        QStringList ids;
        while (q.next()) {
            ids << q.value(0).toString();
        }
        return ids;
    }
};

TEST_F(RegrasEnglobamentoTest, CouponListByCustomerProductAndGrouping)
{
    E::TFiltroCupons f{QDate(2026, 3, 1), QDate(2026, 3, 31), 7, 0};
    EXPECT_EQ(QStringList({"101", "102", "103", "104", "105"}), Lista(f));
    f.IdProduto = 20;
    EXPECT_EQ(QStringList({"103", "104", "105"}), Lista(f));
    f.IdPessoa = 0;
    f.IdProduto = 0;
    EXPECT_EQ(QStringList({"106"}), Lista(f));
    f.Inicio = QDate(2026, 3, 7);
    EXPECT_TRUE(Lista(f).isEmpty());
    Exec(QStringLiteral("UPDATE movimentacao SET englobamento = 'S' WHERE idMovimentacao = 102"));
    EXPECT_EQ(QStringList({"101", "103", "104", "105"}), Lista({QDate(2026, 3, 1), QDate(2026, 3, 31), 7, 0}));
}

TEST_F(RegrasEnglobamentoTest, FiveCouponsBecomeOneNoteAndTheDeleteReleasesThem)
{
    const E::TNotaEnglobada n = E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({103, 101, 105, 102, 104}));
    ASSERT_GT(n.IdMovimentacao, 106);
    const QString id = QString::number(n.IdMovimentacao);
    EXPECT_EQ(QStringLiteral("NFe|S|M|50|7|MARIA DA SILVA|12345678909|SP|SAO PAULO|1133334444|m@x.com|2026-03-10"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', tpNota, modoMov, stMov, idNatOp, idPessoa, nomePessoa, "
                                   "cpfCnpj, uf, cidade, telefone, emial, dtEmissao) FROM movimentacao WHERE "
                                   "idMovimentacao = ") +
                    id));
    EXPECT_EQ(QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL."),
              Texto(QStringLiteral("SELECT infCpl FROM movimentacao WHERE idMovimentacao = ") + id));
    EXPECT_EQ(QStringLiteral("NFe referente ao período de 02/03/2026 a 06/03/2026:\r\n com os COOs: 777\r\n com os "
                             "CFes: 501, 502\r\n com os NFCes: 601, 602\r\n O PRODUTO RACAO DE CÓDIGO 10, APRESENTA "
                             "2 PREÇOS DIFERENTES, DEVIDO A REAJUSTES SOFRIDOS NO PERÍODO DE 01/03/2026 À 31/03/2026."),
              n.InfAdFisco);
    EXPECT_EQ(n.InfAdFisco, Texto(QStringLiteral("SELECT infAdFisco FROM movimentacao WHERE idMovimentacao = ") + id));

    // Five references by kind; the ECF coupon by its COO and the printer number of its series.
    EXPECT_EQ(QStringLiteral("5:59:%1;5:59:%2;4:65:%3;4:65:%4;3:2:2/777")
                  .arg(QLatin1String(RegrasEnglobamentoTest_K1), QLatin1String(RegrasEnglobamentoTest_K2),
                       QLatin1String(RegrasEnglobamentoTest_K3), QLatin1String(RegrasEnglobamentoTest_K4)),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tipo, ':', modelo, ':', IFNULL(refNFe, CONCAT(nECF, "
                                   "'/', nCOO))) ORDER BY idNotasReferenciadas SEPARATOR ';') FROM "
                                   "notas_referenciadas WHERE idMovimentacao = ") +
                    id));

    // Three groups: RACAO at 10.00 (2 + 4 - 1 returned; surcharge 2.00 x 3/4), RACAO at 11.00,
    // COLEIRA at 7.00 (the two returned units and the cancelled item add nothing).
    ASSERT_EQ(3, n.Itens);
    struct Caso
    {
        int item;
        const char *coluna;
        const char *esperado;
    };
    const Caso casos[] = {
        {1, "idProduto", "10"},
        {1, "qtde", "5.000"},
        {1, "valUn", "10.0000"},
        {1, "subTotal", "50.00"},
        {1, "valOutrasDespesas", "1.50"},
        {1, "codCfop", "5102"},
        {1, "bcICMS", "51.50"},
        {1, "vICMS", "9.27"},
        {1, "pICMS", "18.00"},
        {1, "bcICMSST", "50.00"},
        {1, "vICMSST", "0.00"},
        {1, "bcPIS", "50.00"},
        {1, "vPIS", "0.82"},
        {1, "vCOFINS", "3.80"},
        {1, "cstICMS", "10"},
        {2, "idProduto", "10"},
        {2, "qtde", "1.000"},
        {2, "valUn", "11.0000"},
        {2, "bcICMS", "11.00"},
        {2, "vICMS", "1.98"},
        {2, "vPIS", "0.18"},
        {2, "vCOFINS", "0.84"},
        {3, "idProduto", "20"},
        {3, "qtde", "5.000"},
        {3, "subTotal", "35.00"},
        {3, "valDesconto", "1.00"},
        {3, "bcICMS", "0.00"},
        {3, "pICMS", "0.00"},
        {3, "vICMS", "0.00"},
        {3, "bcPIS", "0.00"},
        {3, "vPIS", "0.00"},
        {3, "vCOFINS", "0.00"},
    };
    for (const Caso &c : casos) {
        const QString v = Item(n.IdMovimentacao, c.item, c.coluna);
        // Columns differ in their scale; compare as numbers where both are numbers.
        bool okA = false;
        bool okB = false;
        const double a = v.toDouble(&okA);
        const double b = QString::fromLatin1(c.esperado).toDouble(&okB);
        if (okA && okB) {
            EXPECT_DOUBLE_EQ(b, a) << c.item << " " << c.coluna;
        } else {
            EXPECT_EQ(QString::fromLatin1(c.esperado), v) << c.item << " " << c.coluna;
        }
    }
    EXPECT_EQ(QStringLiteral("5"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE englobamento = 'S' AND idMovimentacao "
                                   "BETWEEN 101 AND 105")));
    // A second grouping does not find them.
    EXPECT_THROW(E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({101})), Exception);

    // The note list's delete: every coupon, the ECF one included, is offered again.
    EXPECT_EQ(5, RegrasListaMovimentacao::LiberarCuponsEnglobados(*conexao, n.IdMovimentacao));
    EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE englobamento = 'S'")));
}

TEST_F(RegrasEnglobamentoTest, RefusalsWriteNothing)
{
    EXPECT_THROW(E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({})), Exception);
    E::TEnglobamento semNatureza = RegrasEnglobamentoTest_Pedido({101});
    semNatureza.IdNatOp = 0;
    EXPECT_THROW(E::Gerar(*conexao, semNatureza), Exception);
    // A coupon that is gone, or an NF-e offered as a coupon.
    EXPECT_THROW(E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({101, 999})), Exception);
    Exec(QStringLiteral("UPDATE movimentacao SET tpNota = 'NFe' WHERE idMovimentacao = 102"));
    EXPECT_THROW(E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({101, 102})), Exception);
    EXPECT_EQ(QStringLiteral("0"),
              Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao > 106 OR englobamento "
                                   "= 'S'")));
}

// Two workstations grouping the same coupon: the second waits on the first's lock, and once the
// first has committed it finds the coupon grouped and refuses.
TEST(RegrasEnglobamentoCorrida, TheSecondWorkstationIsRefused)
{
    REQUIRE_TEST_DB();
    const QString schema = NumeracaoTeste::Schema() + QStringLiteral("g");
    NumeracaoTeste::CriarTabelas(schema);
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("englobamento"), schema);
    for (const QString &sql : RegrasEnglobamentoTest_Dados()) {
        TestDb::ExecOn(db, sql);
    }
    TConexao a;
    ConfigureTestConexao(a, schema);
    a.Connect();
    TConexao b;
    ConfigureTestConexao(b, schema);
    b.Connect();
    QSqlQuery espera(b.Db());
    ASSERT_TRUE(espera.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));

    const E::TNotaEnglobada n = E::Gerar(a, RegrasEnglobamentoTest_Pedido({101, 102}));
    EXPECT_EQ(2, n.Itens); // RACAO at 10.00 and at 11.00
    // While the first is not committed the coupon's row is held.
    EXPECT_THROW(E::Gerar(b, RegrasEnglobamentoTest_Pedido({102, 103})), Exception);
    b.Rollback();
    a.Commit();
    try {
        E::Gerar(b, RegrasEnglobamentoTest_Pedido({102, 103}));
        ADD_FAILURE() << "grouped twice";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("102"))) << e.message().toStdString();
    }
    b.Rollback();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), SUM(englobamento = 'S') FROM movimentacao WHERE tpNota = "
                                      "'NFe' OR idMovimentacao = 103")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(2, q.value(0).toInt()); // the one note and coupon 103
    EXPECT_EQ(0, q.value(1).toInt());
    a.Disconnect();
    b.Disconnect();
}

} // namespace

namespace {

// Normal regime (CRT 3): a product kept as origin 1 with CST 10 ("110") is grouped with its ICMS
// and substitution bases, as CST 10 carries them (the same figures as its national twin "10").
TEST_F(RegrasEnglobamentoTest, NormalRegimeOriginAndCstKeepTheirIcms)
{
    const int crt = Empresa.CRT;
    Empresa.CRT = 3;
    Exec(QStringLiteral("UPDATE produtos SET cstICMS = '110', origem = '1' WHERE idProduto = 10"));
    const E::TNotaEnglobada n = E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({103, 101, 105, 102, 104}));
    Empresa.CRT = crt;
    ASSERT_EQ(3, n.Itens);
    EXPECT_EQ(QStringLiteral("110"), Item(n.IdMovimentacao, 1, "cstICMS"));
    // The note's orig of each item is the origin its code carries (the layout's det/imposto/ICMS/*/orig).
    EXPECT_EQ(QStringLiteral("1"), Item(n.IdMovimentacao, 1, "orig"));
    EXPECT_DOUBLE_EQ(51.50, Item(n.IdMovimentacao, 1, "bcICMS").toDouble());
    EXPECT_DOUBLE_EQ(9.27, Item(n.IdMovimentacao, 1, "vICMS").toDouble());
    EXPECT_DOUBLE_EQ(50.00, Item(n.IdMovimentacao, 1, "bcICMSST").toDouble());
    EXPECT_DOUBLE_EQ(11.00, Item(n.IdMovimentacao, 2, "bcICMS").toDouble());
    EXPECT_DOUBLE_EQ(1.98, Item(n.IdMovimentacao, 2, "vICMS").toDouble());
}

// Simples Nacional (CRT 1): the CSOSN carries no origin; each item takes its product's own.
TEST_F(RegrasEnglobamentoTest, SimplesNacionalItemsTakeTheirProductsOrigin)
{
    const int crt = Empresa.CRT;
    Empresa.CRT = 1;
    Exec(QStringLiteral("UPDATE produtos SET origem = '2' WHERE idProduto = 10"));
    Exec(QStringLiteral("UPDATE produtos SET origem = '0' WHERE idProduto <> 10"));
    const E::TNotaEnglobada n = E::Gerar(*conexao, RegrasEnglobamentoTest_Pedido({103, 101, 105, 102, 104}));
    Empresa.CRT = crt;
    ASSERT_EQ(3, n.Itens);
    EXPECT_EQ(QStringLiteral("2"), Item(n.IdMovimentacao, 1, "orig"));
    EXPECT_EQ(QStringLiteral("2"), Item(n.IdMovimentacao, 2, "orig"));
    EXPECT_EQ(QStringLiteral("0"), Item(n.IdMovimentacao, 3, "orig"));
}

} // namespace

} // namespace Teste_RegrasEnglobamento
