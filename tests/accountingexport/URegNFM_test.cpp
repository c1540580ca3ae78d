// The goods-invoice records against a seeded schema: documents of both directions and states,
// items from the product register or from the movement, the tax regimes (CRT 1, 2 and 3).
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/URegNFM.h"
#include "core/Currency.h"
#include "core/UConfiguracoes.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_URegNFM {

namespace {

const char *const URegNFM_Chave1234 = "35250311222333000181550010000012341123456783";

class URegNFM : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Empresa.CRT = 1;
        Empresa.Lucro = QStringLiteral("R");
        ExecTodos({
            "INSERT INTO pessoas (idPessoa, tipo, razaoSocial) VALUES (2, 'J', 'Pet Comercio Ltda')",
            "INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (1, 'VENDA', 'S'), (2, 'COMPRA', 'E')",
            "INSERT INTO cfops (codCfop, descricao) VALUES ('5102', 'Venda de mercadoria'), "
            "('5202', 'Devolução de compra'), ('5405', 'Venda com ST'), ('1202', 'Devolução de venda'), "
            "('1652', 'Compra de combustível')",
            "INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (3, 'NF', '1', 'AIDF-0001')",
            "INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'RACOES', '00')",
            "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, origem, cstICMS, cstPIS, cstCOFINS, "
            "origemEnt, cstICMSEnt, cstPISEnt, cstCOFINSEnt, idNatReceitaPIS, idNatReceitaCOFINS, "
            "natComtribuicaoEstPIS, natComtribuicaoEstCOFINS, natCreditoEstPIS, natCreditoEstCOFINS) VALUES "
            "(201, 7, 'Racao', 'UN', '0', '000', '01', '01', '0', '000', '50', '50', NULL, NULL, NULL, NULL, NULL, "
            " NULL),"
            "(202, 7, 'Areia', 'kg', '0', '060', '04', '04', '1', '060', '98', '98', 403, 404, '11', '12', NULL, NULL),"
            "(203, 7, 'Coleira', 'UN', '0', '000', '49', '49', '0', '000', '50', '50', NULL, NULL, NULL, NULL, '101', "
            " '102')",
            // Exits: emitted, cancelled, being assembled, a cancelled entry the company issued itself, a
            // consumer note, one outside the period. Entries: one emitted.
            "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, docProprio, especie, serie, numNF, "
            "dtEmissao, dtMovimentacao, hrMovimentacao, idPessoa, uf, totalBruto, valFrete, valSeguro, "
            "valOutrasDespesas, valDesconto, valICMSST, totalLiquido, bcICMSST, modFrete, chaveNFe, "
            "motivoCancelamento, idNatOp, idAidf, infAdFisco, infCpl) VALUES "
            "(10, 'NFe', 'E', 'S', 'S', 'NFe', '1', 1234, '2025-03-10', '2025-03-10', '14:30:15', 2, 'RJ', 300, "
            " 10, 0, 1, 5.5, 12.34, 317.84, 120, 0, '35250311222333000181550010000012341123456783', NULL, 1, NULL, "
            " 'Fisco\\r\\nlinha', 'Obs | livre'),"
            "(11, 'NFe', 'C', 'S', 'S', 'NFe', '1', 1235, '2025-03-11', '2025-03-11', '09:00:00', 2, 'RJ', 100, 0, "
            " 0, 0, 0, 0, 100, 0, 0, '35250311222333000181550010000012351123456780', 'Erro de digitação', 1, NULL, "
            " NULL, NULL),"
            "(12, 'NFe', 'M', 'S', 'S', 'NFe', '1', 1236, '2025-03-12', '2025-03-12', NULL, 2, 'RJ', 100, 0, 0, 0, "
            " 0, 0, 100, 0, 0, NULL, NULL, 1, NULL, NULL, NULL),"
            "(13, 'NF1', 'E', 'E', 'N', 'NF', '1', 777, '2025-03-05', '2025-03-06', '08:00:00', 2, 'SP', 300, 0, 0, "
            " 0, 0, 0, 310, 0, 1, NULL, NULL, 2, 3, NULL, NULL),"
            "(14, 'NFe', 'C', 'E', 'S', 'NFe', '2', 55, '2025-03-20', '2025-03-20', NULL, 2, 'RJ', 50, 0, 0, 0, 0, "
            " 0, 50, 0, 0, '35250311222333000181550020000000551123456784', 'Desistencia', 2, NULL, NULL, NULL),"
            "(15, 'NFe', 'E', 'S', 'S', 'NFCe', '1', 88, '2025-03-10', '2025-03-10', NULL, 2, 'RJ', 10, 0, 0, 0, 0, "
            " 0, 10, 0, 0, NULL, NULL, 1, NULL, NULL, NULL),"
            "(16, 'NFe', 'E', 'S', 'S', 'NFe', '1', 1300, '2025-04-01', '2025-04-01', NULL, 2, 'RJ', 10, 0, 0, 0, "
            " 0, 0, 10, 0, 0, NULL, NULL, 1, NULL, NULL, NULL)",
            "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, valFrete, valSeguro, "
            "valOutrasDespesas, valDesconto, bcICMS, pICMS, vICMS, bcICMSST, pICMSST, vICMSST, vIPI, orig, cstICMS, "
            "cstPIS, cstCOFINS, bcPIS, bcCOFINS) VALUES "
            "(10, 1, 201, '5102', 2, 100, 5, 0, 1, 2.5, 100, 18, 18, 0, 0, 0, 0, 0, '102', '49', '49', 100, 100),"
            "(10, 2, 202, '5405', 1.5, 150, 5, 0, 0, 3, 0, 0, 0, 120, 18, 12.34, 0, 0, '500', '04', '04', 0, 0),"
            "(10, 3, 203, '5102', 1, 50, 0, 0, 0, 0, 50, 18, 9, 0, 0, 0, 0, 0, '102', '49', '49', 50, 50),"
            "(11, 1, 201, '5102', 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '102', '49', '49', 0, 0),"
            "(12, 1, 201, '5102', 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '102', '49', '49', 0, 0),"
            "(13, 1, 202, '1202', 10, 200, 0, 0, 0, 0, 200, 12, 24, 0, 0, 0, 10, 1, '060', '50', '50', 200, 200),"
            "(13, 2, 201, '1652', 5, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '000', '50', '50', 100, 100)",
            "SET FOREIGN_KEY_CHECKS = 0",
            "INSERT INTO contas (tpOrigem, idOrigem, idCaixa, codTipoPg) VALUES ('MOV', 10, 1, '01')",
            "SET FOREIGN_KEY_CHECKS = 1",
        });
    }
    void TearDown() override
    {
        Empresa = TEmpresa();
        FortesTeste::Fixture::TearDown();
    }

    void OrigemCSTs(const char *valor)
    {
        SetConfig(QStringLiteral("fortes"), QStringLiteral("OrigemCSTs"), QString::fromLatin1(valor), false, *conexao);
    }
    QStringList Gerar(const char *modo, QDate inicio = QDate(2025, 3, 1), QDate fim = QDate(2025, 3, 31))
    {
        nfm = std::make_unique<TNFM>(*conexao);
        nfm->DtInicio = inicio;
        nfm->DtFim = fim;
        nfm->Estabelecimento = QStringLiteral("0001");
        nfm->ModoMovimentacao = QString::fromLatin1(modo);
        nfm->Gerar();
        return QStringList(*nfm);
    }
    static QStringList DoTipo(const QStringList &linhas, const char *tipo)
    {
        QStringList r;
        for (const QString &l : linhas) {
            if (l.startsWith(QLatin1String(tipo) + QLatin1Char('|'))) {
                r << l;
            }
        }
        return r;
    }
    std::unique_ptr<TNFM> nfm;
};

// Exits, in force and not (documents are ordered by their stored direction, so the cancelled entry
// comes first).
const QString NFM14 = QStringLiteral(
    "NFM|0001|S|NFE|S||2||55|||20250320|1||||||||||||||||||||||||||||||||||||||||||||||||||||||3525031122"
    "2333000181550020000000551123456784|||Desistencia||||||||||S|2|||||");
const QString NFM10 = QStringLiteral(
    "NFM|0001|S|NFE|S||1||1234|||20250310|0|20250310|2|N||||||||||300.00|10.00|0.00|1.00|0.00|0.99|0.00|1"
    "2.34|0.00|5.50|317.84|3|N|N|N|0.00|120.00|0.00|N||||R|P|||150.00|150.00|0.00|0.00|0.00|0.00|0.00|0.0"
    "0|0.00|0.00|0.00|0.00|N|Fiscolinha Obs   livre|0.00|35250311222333000181550010000012341123456783|0.0"
    "0|0.00||1|||14:30:15||||||S|2|||||");
const QString NFM11 = QStringLiteral(
    "NFM|0001|S|NFE|S||1||1235|||20250311|1||||||||||||||||||||||||||||||||||||||||||||||||||||||35250311"
    "222333000181550010000012351123456780|||Erro de digitação||||||||||S|2|||||");

TEST_F(URegNFM, SaidasSimplesComCSTsDoMovimento)
{
    OrigemCSTs("1");
    const QStringList linhas = Gerar("S");
    EXPECT_EQ(*nfm->GetStrErros(), QStringList());
    EXPECT_EQ(DoTipo(linhas, "NFM"), (QStringList{NFM14, NFM10, NFM11}));
    EXPECT_EQ(DoTipo(linhas, "PNM"),
              (QStringList{
                  "PNM|201|5102||||UN|2.00|100.00|0.00|3|100.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0"
                  ".00|99|49|49|||5.00|0.00|2.50|103.50|||||0|102|1||||1|||||||1.00||0||||||||0.00||||||||",
                  "PNM|202|5405||||kg|1.50|150.00|0.00|1|||||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0.00|99|04|0"
                  "4|152.00|152.00|5.00|0.00|3.00|152.00|||||0|500|1||||1|||||||0.00||0||||||||0.00||||||||",
                  "PNM|203|5102||||UN|1.00|50.00|0.00|3|50.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0.0"
                  "0|99|49|49|||0.00|0.00|0.00|50.00|||||0|102|1||||1|||||||0.00||0||||||||0.00||||||||",
              }));
    EXPECT_EQ(DoTipo(linhas, "INM"),
              (QStringList{
                  "INM|153.50|RJ|5102||150.00|18.00|27.00|00|3.50|0.00|0.00|0.00|0.00|N||||0|00|0|102||N|N",
                  "INM|164.34|RJ|5405||0.00|0.00|0.00|00|164.34|0.00|0.00|0.00|0.00|S||||0|60|0|500||S|S",
              }));
    // Each document in force is followed by its items, then its tax groups.
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas.at(1), NFM10);
    EXPECT_TRUE(linhas.at(2).startsWith(QLatin1String("PNM|201|")));
    EXPECT_TRUE(linhas.at(5).startsWith(QLatin1String("INM|")));
    EXPECT_EQ(linhas.at(7), NFM11);
}

// CRT 3 and CRT 2 (Simples Nacional over its sub-limit) both store origin and CST, so both write
// the exits' ICMS code in PNM 4 and 5 and never a CSOSN in INM 20 and 21; CRT 2 is still the
// Simples Nacional for the federal taxes: its groups split by PIS and COFINS CST and rate, with
// the Simples Nacional's INM 14, 23 and 24, and no revenue or credit natures.
TEST_F(URegNFM, SaidasComCSTsDoProdutoPorRegime)
{
    struct Caso
    {
        int crt;
        QStringList pnm;
        QStringList inm;
        const char *creditos; // PNM 64 to 67 of the third item on a return CFOP
    };
    const Caso casos[] = {
        {3,
         {
             "PNM|201|5102||0|0|UN|2.00|100.00|0.00|1|100.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00"
             "|0.00|99|01|01|103.50|103.50|5.00|0.00|2.50|103.50|||||0|0|1||||1|||||||1.00||0||||||||0.00||||||||",
             "PNM|202|5405||0|60|kg|1.50|150.00|0.00|3|||||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0.00|99|0"
             "4|04|152.00|152.00|5.00|0.00|3.00|152.00|404|403|||||1||||1|||||||0.00||0||||||||0.00||||||||",
             "PNM|203|5102||0|0|UN|1.00|50.00|0.00|1|50.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0"
             ".00|99|49|49|||0.00|0.00|0.00|50.00|||||0|0|1||||1|||||||0.00||0||||||||0.00||||||||",
         },
         {
             "INM|153.50|RJ|5102||150.00|18.00|27.00|00|3.50|0.00|0.00|0.00|0.00|||||0|0|||||",
             "INM|164.34|RJ|5405||0.00|0.00|0.00|00|164.34|0.00|0.00|0.00|0.00|||||0|60|||||",
         },
         "||102|101"},
        {2,
         {
             "PNM|201|5102||0|0|UN|2.00|100.00|0.00|1|100.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00"
             "|0.00|99|01|01|103.50|103.50|5.00|0.00|2.50|103.50|||||0|0|1||||1|||||||1.00||0||||||||0.00||||||||",
             "PNM|202|5405||0|60|kg|1.50|150.00|0.00|3|||||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0.00|99|0"
             "4|04|152.00|152.00|5.00|0.00|3.00|152.00|||||||1||||1|||||||0.00||0||||||||0.00||||||||",
             "PNM|203|5102||0|0|UN|1.00|50.00|0.00|1|50.00|18.00|||0|1|0.00|0.00|0.00|0.00|||||||||||3|0.00|0.00|0"
             ".00|99|49|49|||0.00|0.00|0.00|50.00|||||0|0|1||||1|||||||0.00||0||||||||0.00||||||||",
         },
         {
             "INM|103.50|RJ|5102||100.00|18.00|18.00|00|3.50|0.00|0.00|0.00|0.00|N||||0|0||||N|N",
             "INM|50.00|RJ|5102||50.00|18.00|9.00|00|0.00|0.00|0.00|0.00|0.00|N||||0|0||||N|N",
             "INM|164.34|RJ|5405||0.00|0.00|0.00|00|164.34|0.00|0.00|0.00|0.00|S||||0|60||||S|S",
         },
         "|||"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        OrigemCSTs("0");
        Exec(QStringLiteral("UPDATE cfops SET descricao = 'Venda de mercadoria' WHERE codCfop = '5102'"));
        const QStringList linhas = Gerar("S");
        EXPECT_EQ(*nfm->GetStrErros(), QStringList());
        EXPECT_EQ(DoTipo(linhas, "NFM"), (QStringList{NFM14, NFM10, NFM11}));
        EXPECT_EQ(DoTipo(linhas, "PNM"), c.pnm);
        EXPECT_EQ(DoTipo(linhas, "INM"), c.inm);

        // The groups' operation values, bases and ICMS add up to the document's items.
        Currency operacao, base, icms;
        for (const QString &l : DoTipo(linhas, "INM")) {
            operacao += Currency::fromSql(l.section(QLatin1Char('|'), 1, 1));
            base += Currency::fromSql(l.section(QLatin1Char('|'), 5, 5));
            icms += Currency::fromSql(l.section(QLatin1Char('|'), 7, 7));
        }
        QSqlQuery q(conexao->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ASSERT_TRUE(
            q.exec("SELECT SUM(subTotal + valFrete + valSeguro + valOutrasDespesas + vIPI + vICMSST - valDesconto), "
                   "SUM(IF(vICMS > 0, bcICMS, 0)), SUM(vICMS) FROM itens WHERE idMovimentacao = 10"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(operacao, Currency::fromSql(q.value(0).toString()));
        EXPECT_EQ(base, Currency::fromSql(q.value(1).toString()));
        EXPECT_EQ(icms, Currency::fromSql(q.value(2).toString()));

        // On a return CFOP the credit natures of an exit item with PIS and COFINS CST 49 are written
        // under the normal regime only.
        Exec(QStringLiteral("UPDATE cfops SET descricao = 'Devolução de compra' WHERE codCfop = '5102'"));
        const QStringList itens = DoTipo(Gerar("S"), "PNM");
        ASSERT_EQ(itens.size(), 3);
        EXPECT_EQ(itens.at(0).section(QLatin1Char('|'), 64, 67), "|||");
        EXPECT_EQ(itens.at(2).section(QLatin1Char('|'), 64, 67), QLatin1String(c.creditos));
    }
}

// Under CRT 2 and 3 the company's own code "300" is origin 3 with CST 00, not the CSOSN 300: PNM
// 5 and INM 19 carry CST 00 (written 0), not the 41 a CSOSN 300 converts to.
TEST_F(URegNFM, OrigemTresComCst00NaSaidaNaoEhCsosn)
{
    Exec(QStringLiteral("UPDATE produtos SET origem = '3', cstICMS = '300' WHERE idProduto = 203"));
    OrigemCSTs("0");
    for (const int crt : {3, 2}) {
        SCOPED_TRACE(crt);
        Empresa.CRT = crt;
        const QStringList linhas = Gerar("S");
        EXPECT_EQ(*nfm->GetStrErros(), QStringList());
        const QStringList itens = DoTipo(linhas, "PNM");
        ASSERT_EQ(itens.size(), 3);
        EXPECT_EQ(itens.at(2).section(QLatin1Char('|'), 1, 5), QStringLiteral("203|5102||3|0"));
        EXPECT_EQ(itens.at(2).section(QLatin1Char('|'), 10, 10), QStringLiteral("1"));
        EXPECT_EQ(itens.at(2).section(QLatin1Char('|'), 48, 49), QStringLiteral("3|300"));
        if (crt == 2) {
            // Grouped by PIS and COFINS too, the item is a group of its own.
            const QStringList grupos = DoTipo(linhas, "INM");
            ASSERT_EQ(grupos.size(), 3);
            EXPECT_EQ(grupos.at(1).section(QLatin1Char('|'), 18, 21), QStringLiteral("3|0||"));
        }
    }
}

TEST_F(URegNFM, EntradasNormalLucroPresumido)
{
    Empresa.CRT = 3;
    Empresa.Lucro = QStringLiteral("P");
    OrigemCSTs("0");
    const QStringList linhas = Gerar("E");
    EXPECT_EQ(*nfm->GetStrErros(), QStringList());
    EXPECT_EQ(linhas,
              (QStringList{
                  "NFM|0001|E|NF|N|AIDF0001|1||777|||20250305||20250306|2|N||||||||||300.00|0.00|0.00|0.00|0.00|0.99|10"
                  ".00|0.00|0.00|0.00|310.00|2|N|N|N|0.00|0.00|0.00|N||||D|V|||300.00|300.00|0.00|0.00|0.00|0.00|0.00|0"
                  ".00|0.00|0.00|0.00||N||||0.00|0.00|||||08:00:00||||||N|2|||||",
                  "PNM|201|1652||0|0|UN|5.00|100.00|0.00|1|0.00|0.00|0.00|0.00|0|1|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0"
                  ".00|0.00|0.00|0.00|0.00|0.00|0.00|3|0.00|0.00|0.00|49|||100.00|100.00|0.00|0.00|0.00|100.00|||||0|0|"
                  "1||||1|||||||0.00||0||||||S||0.00||||||||",
                  "PNM|202|1202||1|60|kg|10.00|200.00|10.00|3|200.00|12.00|0.00|0.00|0|1|0.00|0.00|0.00|0.00|0.00|0.00|"
                  "0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|3|0.00|0.00|0.00|49|||200.00|200.00|0.00|0.00|0.00|200.00|||"
                  "||||1||||1|||||||0.00||0|12|11||||N||0.00||||||||",
                  "INM|210.00|SP|1202||200.00|12.00|24.00|00|10.00|0.00|0.00|0.00|0.00|||||1|60|||||",
                  "INM|100.00|SP|1652||0.00|0.00|0.00|00|100.00|0.00|0.00|0.00|0.00|||||0|0|||||",
              }));
}

TEST_F(URegNFM, DadosEmFaltaViramLinhasDeErro)
{
    OrigemCSTs("1");
    ExecTodos({
        "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, docProprio, especie, serie, numNF, "
        "dtEmissao, dtMovimentacao, idPessoa, uf) VALUES "
        "(17, 'NFe', 'E', 'S', 'S', 'NFe', NULL, NULL, '0000-00-00', '2025-05-10', NULL, 'RJ')",
        "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, valFrete, valSeguro, "
        "valOutrasDespesas, valDesconto, bcICMS, pICMS, vICMS, bcICMSST, vICMSST, vIPI, orig, cstICMS, cstPIS, "
        "cstCOFINS) VALUES "
        "(17, 1, 201, '5405', 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, '01'),"
        "(17, 2, 202, '5102', 1, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '060', '01', '01')",
    });
    const QStringList linhas = Gerar("S", QDate(2025, 5, 1), QDate(2025, 5, 31));
    const QStringList erros = *nfm->GetStrErros();
    ASSERT_EQ(erros.size(), 10) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(erros.mid(0, 8), (QStringList{
                                   "NFM S17 Campo serie em branco",
                                   QStringLiteral("NFM S17 Campo número em branco"),
                                   "NFM S17 Falta a Chave da NFe",
                                   "NFM S17 Sem Emitente\\Destinatario",
                                   "NFM S17 A chave de acesso deve conter 44 caracteres.",
                                   QStringLiteral("NFM S17 Campo data de emissão em branco"),
                                   "PNM S Id. Mov 17 Item 1 Produto 201 CST do ICMS em branco",
                                   "PNM S Id. Mov 17 Item 1 Produto 201 CST do PIS em branco",
                               }));
    EXPECT_TRUE(erros.at(8).startsWith(QLatin1String("PNM: "))) << erros.at(8).toStdString();
    EXPECT_TRUE(erros.at(9).startsWith(QLatin1String("INM: "))) << erros.at(9).toStdString();
    // The document is still written, with the zero date the accounting system receives; the failed
    // item ends the items, while the tax group before the failed one stays.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.at(0).section(QLatin1Char('|'), 11, 11), "18991230");
    EXPECT_TRUE(linhas.at(1).startsWith(QLatin1String("INM|20.00|RJ|5102|"))) << linhas.at(1).toStdString();
}

TEST(URegNFMSemBanco, ConversoesDeCST)
{
    const std::pair<const char *, const char *> csosn[] = {
        {"101", "00"}, {"102", "00"}, {"201", "10"}, {"202", "10"}, {"203", "30"}, {"300", "41"}, {"400", "40"},
        {"500", "60"}, {"900", "90"}, {"0", "0"},    {"60", "60"},  {"40", "40"},  {"110", "10"},
    };
    for (const auto &[cst, esperado] : csosn) {
        EXPECT_EQ(ConverterCSOSN(QString::fromLatin1(cst)), QString::fromLatin1(esperado)) << cst;
    }
    EXPECT_EQ(IndicadorTributacao(0), "1");
    EXPECT_EQ(IndicadorTributacao(40), "2");
    EXPECT_EQ(IndicadorTributacao(41), "2");
    EXPECT_EQ(IndicadorTributacao(60), "3");
    EXPECT_EQ(IndicadorTributacao(2), "3");
    EXPECT_EQ(CFOPsST.size(), 10);
    EXPECT_EQ(CFOPsCombustivel.size(), 23);
    EXPECT_TRUE(CFOPsCombustivel.contains("2660"));
}

} // namespace

} // namespace Teste_URegNFM
