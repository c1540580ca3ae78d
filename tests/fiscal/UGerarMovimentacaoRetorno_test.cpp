// The return note of a remittance on the private server: built from an exit to a customer of the
// company's state (CFOP 1xxx, the items taking the codes of that CFOP's one rule) and of another
// state (2xxx with its rule), and with a return CFOP without a rule (the items keep the
// remittance's CFOP and codes), stored by the movement writer; a second
// return refused with the first one's id and number; no return without the company as a person,
// for a nature without a return CFOP, or for a movement that is not an exit.
#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDefGrupoEmpresa.h"
#include "fiscal/UGerarMovimentacaoRetorno.h"
#include "fiscal/uBloMovimentacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

class GerarRetornoTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_nret"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefImpostos(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        for (const char *t :
             {"notas_referenciadas", "itens", "movimentacao", "impostos", "aidfs", "cfops", "nat_op", "pessoas"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        // An alphanumeric CNPJ reaches the statements only bound.
        Empresa.CNPJ = QStringLiteral("12.ABC.345/01DE-35");
        Empresa.Ambiente = 2;
        IdOperadorLogado = QStringLiteral("9");
        presenter = &ScriptedPresenter::Install();
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tipo, cpfCnpj, tpCliente) VALUES (1, "
                            "'A PROPRIA LOJA', 'J', '12.ABC.345/01DE-35', 'S')"));
        Exec(QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (1, 'GERAL', "
                            "'P')"));
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un) VALUES (1, 1, 'GAIOLA', 'UN') "
                            "ON DUPLICATE KEY UPDATE nome = nome"));
        Exec(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (1, 'REMESSA CONSERTO', 'S'), "
                            "(2, 'RETORNO CONSERTO', 'E'), (3, 'SEM CFOP', 'E'), (4, 'RETORNO SEM REGRA', 'E')"));
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5915', 1, 'REMESSA', "
                            "0), ('1916', 2, 'RETORNO', 0), ('2916', 2, 'RETORNO FORA', 0), ('1949', 4, "
                            "'OUTRA ENTRADA', 0)"));
        Exec(QStringLiteral("INSERT INTO impostos (codCfop, operacao, cstICMS, cstPIS, cstCOFINS, cstIPI) VALUES "
                            "('1916', 'E', '41', '49', '49', '53'), ('2916', 'E', '40', '70', '70', '52')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(1, 'NFe', '1', 'NFE', 20)"));
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        IdOperadorLogado.clear();
        SetMessagePresenter(nullptr);
        FiscalTeste::Fixture::TearDown();
    }
    qint64 Remessa(qint64 id, const char *uf, int numNF)
    {
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, "
                            "dtEmissao, numNF, idPessoa, nomePessoa, uf, idNatOp, docProprio, finNFe, totalLiquido, "
                            "infCpl) VALUES (%1, 'E', 'NFe', 'S', '2026-03-02', '2026-03-02', %2, 1, 'A PROPRIA LOJA', "
                            "'%3', 1, 'S', 1, 30, 'TEXTO DA REMESSA')")
                 .arg(id)
                 .arg(numNF)
                 .arg(QLatin1String(uf)));
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                            "codCfop, cstICMS, cstPIS, cstCOFINS, cstIPI, cancelado) VALUES (%1, 1, 1, 'P', 3, 10, "
                            "30, '5915', '102', '07', '07', '-1', 'N')")
                 .arg(id));
        return id;
    }
    // The return of the remittance written and kept; its id, or the builder's message.
    QString Retornar(qint64 id, int natureza, qint64 *novo = nullptr)
    {
        uBloMovimentacao::TMovimentacaoBlo blo(conexao.get());
        TMovimentacao *remessa = blo.Select(id);
        TGerarMovimentacaoRetorno g(conexao.get());
        g.IdNaturezaOperacao = natureza;
        g.Relogio = [] { return QDateTime(QDate(2026, 3, 20), QTime(10, 15, 30)); };
        g.SetRemessa(remessa);
        const TReturnBoolean r = g.Gerar();
        if (r.HasError) {
            return r.Mensage.isEmpty() ? QStringLiteral("<shown> ") + presenter->lastText() : r.Mensage;
        }
        blo.SetRegistro(g.Retorno());
        blo.SetTipo(tnNFe);
        blo.SetModo(mmEntrada);
        blo.SetFinalidade(TFinNFe::Normal);
        const TReturnBoolean gr = blo.Gravar();
        if (gr.HasError) {
            return gr.Mensage;
        }
        if (novo) {
            *novo = g.Retorno()->IdMovimentacao;
        }
        return {};
    }
    ScriptedPresenter *presenter = nullptr;
    QString Linha(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        if (!q.next()) {
            return QStringLiteral("<none>");
        }
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            c << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        return c.join(QLatin1Char('|'));
    }
};

TEST_F(GerarRetornoTest, SameAndOtherStateGiveTheirReturnCfopAndTheRuleCodesWhenThereIsOne)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        qint64 id;
        const char *uf;
        int numNF;
        int natureza;
        const char *item; // codCfop|cstICMS|cstPIS|cstCOFINS|cstIPI
    };
    const Case cases[] = {{1010, "SP", 55, 2, "1916|41|49|49|53"},
                          {1011, "RJ", 56, 2, "2916|40|70|70|52"},
                          {1012, "SP", 57, 4, "5915|102|07|07|-1"}};
    // The remittances first: a new movement's id follows the highest one.
    for (const Case &c : cases) {
        Remessa(c.id, c.uf, c.numNF);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uf);
        qint64 novo = 0;
        ASSERT_EQ(std::string(), Retornar(c.id, c.natureza, &novo).toStdString());
        ASSERT_GT(novo, 0);
        const QString id = QString::number(novo);
        EXPECT_EQ(Linha(QStringLiteral("SELECT tpNota, modoMov, stMov, finNFe, docProprio, idNatOp, idOperador, "
                                       "infCpl, dtEmissao, hrEmissao, nomePessoa, uf, totalLiquido > 0, "
                                       "numNF > 0 FROM movimentacao WHERE idMovimentacao = ") +
                        id),
                  QStringLiteral("NFe|E|M|1|S|%3|9|REF NFE %1|2026-03-20|11:15:30|A PROPRIA LOJA|%2|1|1")
                      .arg(c.numNF)
                      .arg(QLatin1String(c.uf))
                      .arg(c.natureza));
        EXPECT_EQ(Linha(QStringLiteral("SELECT codCfop, cstICMS, cstPIS, cstCOFINS, cstIPI FROM itens WHERE "
                                       "idMovimentacao = ") +
                        id),
                  QLatin1String(c.item));
    }
}

TEST_F(GerarRetornoTest, ASecondReturnAndTheOtherRefusals)
{
    REQUIRE_TEST_DB();
    Remessa(1020, "SP", 77);
    Remessa(1021, "SP", 78);
    qint64 novo = 0;
    ASSERT_EQ(std::string(), Retornar(1020, 2, &novo).toStdString());
    EXPECT_EQ(QStringLiteral("Já existe uma nota de retorno para a remessa informada\rID: %1\rNF: %2")
                  .arg(novo)
                  .arg(Linha(QStringLiteral("SELECT numNF FROM movimentacao WHERE idMovimentacao = %1").arg(novo))),
              Retornar(1020, 2));
    EXPECT_EQ(QStringLiteral("A natureza de operação informada não possui um CFOP de retorno válido."),
              Retornar(1021, 3));
    EXPECT_EQ(QStringLiteral("Informe a Natureza de Operação para o retorno."), Retornar(1021, -1));
    Exec(QStringLiteral("DELETE FROM pessoas"));
    EXPECT_EQ(QStringLiteral("Por favor cadastre sua empresa como cliente para usa-lá como remetente/destinatário"),
              Retornar(1021, 2));
    // Only exits are remittances.
    TGerarMovimentacaoRetorno g(conexao.get());
    TMovimentacao entrada;
    entrada.ModoMov = QStringLiteral("E");
    EXPECT_THROW(g.SetRemessa(&entrada), EParamError);
    EXPECT_THROW(g.SetRemessa(nullptr), EParamError);
}

} // namespace
