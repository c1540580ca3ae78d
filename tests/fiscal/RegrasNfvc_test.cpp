// The model-2 paper consumer note's rules: the entry text, the next item number and the date
// window as case tables; the header checks with the authorisation's messages; a saved form of
// two items, a cancelled form without items, the same number refused the second time; and two
// workstations saving one number, the second waiting on the authorisation's row and refused.
#include "NumeracaoTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/RegrasNfvc.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoAidfs.h"
#include "fiscal/uDtoMovimentacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_RegrasNfvc {

namespace {

namespace N = RegrasNfvc;
using uBloMovimentacao::TMovimentacaoBlo;

TEST(RegrasNfvcEntrada, QuantityAndCode)
{
    struct Caso
    {
        const char *texto;
        const char *qtde;
        qint64 codigo;
    };
    const Caso casos[] = {{"25", "1", 25}, {"3*25", "3", 25}, {"2,5*25", "2.5", 25}, {"*25", "0", 25},
                          {"3*", "3", 0},  {"0025", "1", 25}, {"abc", "1", 0},       {" 4 * 7 ", "4", 7}};
    for (const Caso &c : casos) {
        const N::TEntrada e = N::LerEntrada(QLatin1String(c.texto));
        EXPECT_EQ(Currency::fromSql(QLatin1String(c.qtde)), e.Qtde) << c.texto;
        EXPECT_EQ(c.codigo, e.Codigo) << c.texto;
    }
}

TEST(RegrasNfvcEntrada, ItemNumbersAndDates)
{
    TMovimentacao m;
    EXPECT_EQ(1, N::ProximoItem(m));
    for (int id : {1, 2, 3}) {
        auto *i = new TItemMovimentacaoDto();
        i->IdItem = id;
        i->Cancelado = id == 2 ? QStringLiteral("S") : QStringLiteral("N");
        m.Itens.Add(i);
    }
    EXPECT_EQ(4, N::ProximoItem(m));
    const QDate hoje(2026, 3, 10);
    EXPECT_TRUE(N::DataAceitavel(QDate(2025, 3, 10), hoje));
    EXPECT_TRUE(N::DataAceitavel(QDate(2027, 3, 10), hoje));
    EXPECT_FALSE(N::DataAceitavel(QDate(2025, 3, 9), hoje));
    EXPECT_FALSE(N::DataAceitavel(QDate(2027, 3, 11), hoje));
    EXPECT_FALSE(N::DataAceitavel(QDate(), hoje));
}

QStringList RegrasNfvcTest_Dados()
{
    return {
        QStringLiteral("DELETE FROM aidfs"),
        QStringLiteral("INSERT INTO aidfs (idAidf, aidf, especie, serie, numInicial, numFinal, ultimoNumero, dtInicio, "
                       "dtFim) VALUES (31, 'NFVC-1', 'NFVC', '1', 1, 50, 4, '2026-01-01', '2026-12-31')"),
        QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (60, 'VENDA BALCAO', 'S')"),
        QStringLiteral("INSERT INTO produtos (idProduto, nome, un, cstICMS, cstPIS, cstCOFINS, cstIPI, pICMS, pPIS, "
                       "pCOFINS, idgrupoProduto, tpManufatura) VALUES (10, 'RACAO', 'KG', '00', '01', '01', '99', 18, "
                       "1.65, 7.6, 1, 'T'), (20, 'COLEIRA', 'UN', '00', '01', '01', '99', 18, 1.65, 7.6, 1, 'T')"),
    };
}

TAidfDto RegrasNfvcTest_Aidf()
{
    TAidfDto a;
    a.IdAidf = 31;
    a.Aidf = QStringLiteral("NFVC-1");
    a.Especie = QStringLiteral("NFVC");
    a.Serie = QStringLiteral("1");
    a.NumInicial = 1;
    a.NumFinal = 50;
    a.DtInicio = QDate(2026, 1, 1);
    a.DtFim = QDate(2026, 12, 31);
    return a;
}

void RegrasNfvcTest_Item(TMovimentacaoBlo &blo, qint64 produto, const char *nome, int qtde, int valor)
{
    auto item = std::make_unique<TItemMovimentacaoDto>();
    item->IdItem = N::ProximoItem(*blo.Registro());
    item->IdProduto = produto;
    item->Nome = QLatin1String(nome);
    item->Qtde = Currency(qtde);
    item->ValUn = Currency(valor);
    item->CodCfop = QStringLiteral("5102");
    const TReturnInteger r = blo.AddItem(item.get());
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    item.release();
}

class RegrasNfvcTest : public NumeracaoTeste::Fixture
{
protected:
    void SetUp() override
    {
        NumeracaoTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        for (const QString &sql : RegrasNfvcTest_Dados()) {
            Exec(sql);
        }
        aidf = RegrasNfvcTest_Aidf();
        nota.IdNatOp = 60;
        nota.Aidf = &aidf;
        nota.CodCfop = QStringLiteral("5102");
        nota.Numero = 5;
        nota.Emissao = QDate(2026, 3, 10);
        nota.Hora = QTime(9, 30);
    }
    TAidfDto aidf;
    N::TNfvc nota;
};

TEST_F(RegrasNfvcTest, HeaderChecksInTheirOrder)
{
    TMovimentacaoBlo blo(conexao.get());
    const QDate hoje(2026, 3, 10);
    EXPECT_EQ(QStringLiteral("Você deve adicionar pelo menos um item."), N::Conferir(blo, nota, hoje).Mensagem);
    nota.Cancelada = true; // a voided form needs no item
    EXPECT_TRUE(N::Conferir(blo, nota, hoje).Mensagem.isEmpty());
    struct Caso
    {
        std::function<void(N::TNfvc &)> mudar;
        const char *mensagem;
        N::TCampo campo;
    };
    TAidfDto semChave;
    const Caso casos[] = {
        {[](N::TNfvc &n) { n.IdNatOp = 0; }, "Selecione uma Natureza de Operação.", N::TCampo::Natureza},
        {[&semChave](N::TNfvc &n) { n.Aidf = &semChave; }, "Selecione um AIDF.", N::TCampo::Aidf},
        {[](N::TNfvc &n) { n.CodCfop.clear(); }, "Selecione um CFOP.", N::TCampo::Cfop},
        {[](N::TNfvc &n) { n.Emissao = QDate(2027, 3, 11); }, "A data está fora do período aceitável",
         N::TCampo::Emissao},
        {[](N::TNfvc &n) { n.Numero = 0; }, "Número menor que o número inicial da AIDF", N::TCampo::Aidf},
        {[](N::TNfvc &n) { n.Numero = 51; }, "Número maior que o número Final da AIDF", N::TCampo::Aidf},
        {[](N::TNfvc &n) { n.Numero = 50; }, "", N::TCampo::Nenhum},
        {[](N::TNfvc &n) { n.Emissao = QDate(2025, 12, 31); }, "Data menor que a data inicial da validade do AIDF",
         N::TCampo::Aidf},
        {[](N::TNfvc &n) { n.Emissao = QDate(2027, 1, 1); }, "Data maior que a data final da validade do AIDF",
         N::TCampo::Aidf},
    };
    for (const Caso &c : casos) {
        N::TNfvc n = nota;
        c.mudar(n);
        const N::TResultado r = N::Conferir(blo, n, hoje);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensagem);
        EXPECT_EQ(c.campo, r.Campo) << c.mensagem;
    }
}

TEST_F(RegrasNfvcTest, FormsSavedAndTheSameNumberRefused)
{
    TMovimentacaoBlo blo(conexao.get());
    RegrasNfvcTest_Item(blo, 10, "RACAO", 2, 30);
    RegrasNfvcTest_Item(blo, 20, "COLEIRA", 1, 15);
    ASSERT_TRUE(N::Conferir(blo, nota, QDate(2026, 3, 10)).Mensagem.isEmpty());
    int perguntas = 0;
    const auto sim = [&perguntas] {
        ++perguntas;
        return true;
    };
    N::TResultado r = N::Gravar(*conexao, blo, nota, sim);
    ASSERT_TRUE(r.Gravado) << r.Mensagem.toStdString();
    EXPECT_EQ(1, perguntas);
    EXPECT_EQ(QStringLiteral("NVC|S|E|S|60|31|NFVC|1|5|2026-03-10|75.00|2"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', m.tpNota, m.modoMov, m.stMov, m.docProprio, m.idNatOp, "
                                   "m.idAidf, m.especie, m.serie, m.numNF, m.dtEmissao, m.totalLiquido, (SELECT "
                                   "COUNT(*) FROM itens i WHERE i.idMovimentacao = m.idMovimentacao)) FROM "
                                   "movimentacao m WHERE m.tpNota = 'NVC'")));
    EXPECT_EQ(QStringLiteral("5"), Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 31")));

    // The form still on screen saved again: refused, nothing more written, nothing asked.
    r = N::Gravar(*conexao, blo, nota, sim);
    EXPECT_FALSE(r.Gravado);
    EXPECT_TRUE(r.Erro);
    EXPECT_EQ(N::TCampo::Numero, r.Campo);
    EXPECT_EQ(QStringLiteral("Já existe uma movimentação com o número 5 no AIDF NFVC-1 série 1"), r.Mensagem);
    EXPECT_EQ(1, perguntas);

    // A voided form without items, under the next number; "No" to the question writes nothing.
    blo.Clear();
    nota.Cancelada = true;
    nota.Numero = 6;
    r = N::Gravar(*conexao, blo, nota, [] { return false; });
    EXPECT_FALSE(r.Gravado);
    EXPECT_EQ(QStringLiteral("1"), Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
    r = N::Gravar(*conexao, blo, nota, sim);
    ASSERT_TRUE(r.Gravado) << r.Mensagem.toStdString();
    EXPECT_EQ(QStringLiteral("C|0"), Texto(QStringLiteral("SELECT CONCAT_WS('|', m.stMov, (SELECT COUNT(*) FROM "
                                                          "itens i WHERE i.idMovimentacao = m.idMovimentacao)) FROM "
                                                          "movimentacao m WHERE m.numNF = 6")));
}

// Two workstations saving number 7 of one authorisation: the second waits on the row, and once
// the first has committed it finds the number taken.
TEST(RegrasNfvcCorrida, TheSecondSaveOfANumberIsRefused)
{
    REQUIRE_TEST_DB();
    const QString schema = NumeracaoTeste::Schema() + QStringLiteral("v");
    NumeracaoTeste::CriarTabelas(schema);
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("nfvc"), schema);
    for (const QString &sql : RegrasNfvcTest_Dados()) {
        TestDb::ExecOn(db, sql);
    }
    const TAidfDto aidf = RegrasNfvcTest_Aidf();
    N::TNfvc nota;
    nota.IdNatOp = 60;
    nota.Aidf = &aidf;
    nota.CodCfop = QStringLiteral("5102");
    nota.Numero = 7;
    nota.Emissao = QDate(2026, 3, 10);
    TConexao a;
    ConfigureTestConexao(a, schema);
    a.Connect();
    TConexao b;
    ConfigureTestConexao(b, schema);
    b.Connect();
    QSqlQuery espera(b.Db());
    ASSERT_TRUE(espera.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
    TMovimentacaoBlo blocoA(&a);
    TMovimentacaoBlo blocoB(&b);
    RegrasNfvcTest_Item(blocoA, 10, "RACAO", 1, 30);
    RegrasNfvcTest_Item(blocoB, 20, "COLEIRA", 1, 15);
    ASSERT_TRUE(N::Gravar(a, blocoA, nota, {}).Gravado);
    EXPECT_THROW(N::Gravar(b, blocoB, nota, {}), Exception); // waiting on the row gives up
    b.Rollback();
    a.Commit();
    const N::TResultado r = N::Gravar(b, blocoB, nota, {});
    EXPECT_FALSE(r.Gravado);
    EXPECT_EQ(QStringLiteral("Já existe uma movimentação com o número 7 no AIDF NFVC-1 série 1"), r.Mensagem);
    b.Rollback();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE numNF = 7")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(1, q.value(0).toInt());
    a.Disconnect();
    b.Disconnect();
}

} // namespace

} // namespace Teste_RegrasNfvc
