// The register records against a seeded schema, compared with lines written from the layout.
#include "FortesTeste.h"
#include "ImpressaoQt.h"
#include "accountingexport/URegGRP.h"
#include "accountingexport/URegNOP.h"
#include "accountingexport/URegPAR.h"
#include "accountingexport/URegPRO.h"
#include "accountingexport/URegUND.h"
#include "core/UConexao.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_URegistrosFortes {

namespace {

class URegistrosFortes : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ExecTodos({
            "INSERT INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'SAO PAULO') "
            "ON DUPLICATE KEY UPDATE uf = 'SP'",
            "INSERT INTO pessoas (idPessoa, tipo, razaoSocial, cpfCnpj, rgIe, im, logradouro, numero, complemento, "
            "bairro, cep, codCidade, tel, email, suframa) VALUES "
            "(1, 'F', 'Ana Souza', '123.456.789-09', '12.345.678-9', NULL, 'Rua A, 12 (fundos)', '12A', "
            " 'Casa 2 - fundos do terreno', 'Centro', '01001-000', '3550308', '(11)3234-5678', "
            " 'ana.souza@exemplo-mail.com.br', NULL),"
            "(2, 'J', 'Pet Comercio Ltda', '12.AbC.345/01dE-35', '110.042.490.114', '12345', 'Av. Brasil', '250', "
            " NULL, 'Jardim', '04001000', NULL, '1198765-4321', "
            " 'contato.financeiro.departamento@petcomercio-distribuidora-exemplo.com.br', '123456789'),"
            "(3, 'F', 'Fora do Periodo', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(4, 'F', 'So Cupom', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(5, 'F', 'Carlos Lima', NULL, NULL, NULL, NULL, 'S/N', NULL, NULL, NULL, NULL, '', NULL, NULL),"
            "(6, 'J', 'Transportes Rapidos SA', '11222333000181', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            " '3550308', '1132345678', NULL, NULL)",
            "INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES "
            "(7, 'RACOES', '07'), (8, 'DIVERSOS', NULL), (9, 'OUTROS', '50'), (10, 'EMBALAGENS', '02')",
            "INSERT INTO produtos (idProduto, idgrupoProduto, nome, ncm, un, codBarras, pRedICMS, cstCOFINSEnt, "
            "cstPISEnt, cstCOFINS, cstPIS, cest, status) VALUES "
            "(101, 7, 'Ração Premium 15 kg', '23091000', 'kg', '7891234567895', 41.67, '50', '50', '04', '04', "
            " '0100100', 'A'),"
            "(102, NULL, 'Coleira', NULL, 'XYZ', NULL, NULL, NULL, NULL, '05', '05', NULL, 'I'),"
            "(103, 8, 'Brinquedo', NULL, 'UN', NULL, 0, NULL, NULL, NULL, NULL, NULL, 'A'),"
            "(104, 10, 'Caixa de Transporte', NULL, 'PC', NULL, 0, NULL, NULL, NULL, NULL, NULL, 'A'),"
            "(105, 9, 'Areia Sanitaria', NULL, 'kg', NULL, 0, NULL, NULL, NULL, NULL, NULL, 'A')",
            "INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (1, 'VENDA DE MERCADORIA', 'S'), "
            "(5, 'DEVOLUÇÃO - COMPRA', 'E')",
            "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, idPessoa, dtMovimentacao, dtEmissao) "
            "VALUES (1, 'NFe', 'E', 'S', 2, '2019-03-10', '2019-03-10'),"
            "(2, 'NF1', 'M', 'E', 1, '2019-03-31', '2019-03-31'),"
            "(3, 'CF', 'E', 'S', 4, '2019-03-15', '2019-03-15'),"
            "(4, 'NFe', 'E', 'S', 3, '2019-04-01', '2019-04-01'),"
            "(5, 'NFe', 'C', 'S', 0, '2019-03-01', '2019-03-01'),"
            "(6, 'VB', 'E', 'S', NULL, '2019-03-02', '2019-03-02')",
            "INSERT INTO itens (idMovimentacao, idItem, idProduto) VALUES (1, 1, 101), (1, 2, 102), (4, 1, 105), "
            "(6, 1, 103)",
            "INSERT INTO conhecimento_transporte (remetente, dtEmissao, dtEntrada) VALUES "
            "(6, '2019-02-27', '2019-03-01'), (2, '2019-03-05', '2019-03-05'), (3, '2019-02-01', '2019-02-28')",
            "INSERT INTO servicos (idServico, idPessoa, dtEmissao) VALUES (1, 5, '2019-03-15'), (2, 3, '2019-04-02')",
            "INSERT INTO servicos_itens (idServico, idItem, idProduto) VALUES (1, 1, 104), (2, 1, 105)",
        });
    }
    QDate inicio{2019, 3, 1};
    QDate fim{2019, 3, 31};
};

TEST_F(URegistrosFortes, ParticipantesDoPeriodo)
{
    TPAR par(*conexao);
    par.DtInicio = inicio;
    par.DtFim = fim;
    par.Gerar();
    EXPECT_EQ(*par.GetStrErros(), QStringList());
    EXPECT_EQ(QStringList(par),
              (QStringList{
                  "PAR|1|Ana Souza|SP|12345678909|||N|N|N|N|N|N|N|N|35|Rua A 12 fundos|0|Casa 2  fundos do t|1|Centro|"
                  "01001000|50308|011|32345678||N|||1058|N|1|anasouza@exemplomailcombr|N|N|",
                  "PAR|2|Pet Comercio Ltda||12ABC34501DE35|110042490114|12345|N|N|N|N|N|N|N|N|35|Av Brasil|250||1|"
                  "Jardim|04001000||000|87654321|123456789|N|||1058|N|1|"
                  "contatofinanceirodepartamento@petcomerciodistribuidoraex|N|N|",
                  "PAR|5|Carlos Lima|||||N|N|N|N|N|N|N|N|35||0||1||||000|00000000||N|||1058|N|1||N|N|",
                  "PAR|6|Transportes Rapidos SA|SP|11222333000181|||N|N|N|N|N|N|N|N|35||0||1|||50308|011|32345678||N|||"
                  "1058|N|1||N|N|",
              }));
}

TEST_F(URegistrosFortes, MuitosParticipantesSaemTodosEmOrdem)
{
    // More persons than one batch of bound codes holds, given in descending order.
    ExecTodos({
        "INSERT INTO pessoas (idPessoa, tipo, razaoSocial) WITH RECURSIVE n AS (SELECT 1000 AS i UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 1899) SELECT i, 'F', CONCAT('Pessoa ', i) FROM n",
        "INSERT INTO movimentacao (tpNota, idPessoa, dtMovimentacao, dtEmissao) WITH RECURSIVE n AS (SELECT 1899 "
        "AS i UNION ALL SELECT i - 1 FROM n WHERE i > 1000) SELECT 'NFe', i, '2019-03-20', '2019-03-20' FROM n",
    });
    TPAR par(*conexao);
    par.DtInicio = inicio;
    par.DtFim = fim;
    par.Gerar();
    EXPECT_EQ(*par.GetStrErros(), QStringList());
    ASSERT_EQ(par.size(), 4 + 900);
    qint64 anterior = 0;
    for (const QString &l : QStringList(par)) {
        const qint64 id = l.section(QLatin1Char('|'), 1, 1).toLongLong();
        EXPECT_GT(id, anterior);
        anterior = id;
    }
    EXPECT_EQ(par.last().section(QLatin1Char('|'), 1, 2), "1899|Pessoa 1899");
}

TEST_F(URegistrosFortes, PeriodoSemDocumentosNaoTemParticipantes)
{
    TPAR par(*conexao);
    par.DtInicio = QDate(2018, 1, 1);
    par.DtFim = QDate(2018, 1, 31);
    par.Gerar();
    EXPECT_TRUE(par.isEmpty());
    EXPECT_TRUE(par.GetStrErros()->isEmpty());
}

TEST_F(URegistrosFortes, GruposUnidadesENaturezas)
{
    TGRP grp(*conexao);
    grp.Gerar();
    EXPECT_EQ(*grp.GetStrErros(), QStringList());
    EXPECT_EQ(QStringList(grp), (QStringList{"GRP|7|RACOES|7|07|", "GRP|8|DIVERSOS|1||", "GRP|9|OUTROS|1|50|",
                                             "GRP|10|EMBALAGENS|5|02|"}));

    TUND und(*conexao);
    und.Gerar();
    EXPECT_EQ(*und.GetStrErros(), QStringList());
    EXPECT_EQ(QStringList(und),
              (QStringList{"UND|kg|QUILOGRAMA", QStringLiteral("UND|PC|PEÇA"), "UND|UN|UNIDADE", "UND|XYZ|"}));

    TNOP nop(*conexao);
    nop.Gerar();
    EXPECT_EQ(*nop.GetStrErros(), QStringList());
    EXPECT_EQ(QStringList(nop),
              (QStringList{"NOP|1|VENDA DE MERCADORIA|N", QStringLiteral("NOP|5|DEVOLUÇÃO  COMPRA|N")}));
}

TEST(URegistrosFortesSemBanco, TipoDoGrupo)
{
    const std::pair<const char *, const char *> casos[] = {
        {"00", "1"}, {"", "1"},   {"01", "2"}, {"02", "5"}, {"03", "3"}, {"04", "4"}, {"05", "7"},
        {"10", "7"}, {"99", "7"}, {"11", "1"}, {"50", "1"}, {"X", "1"},  {"-1", "1"},
    };
    for (const auto &[subTipo, tipo] : casos) {
        EXPECT_EQ(TipoGrupoFortes(QString::fromLatin1(subTipo)), QString::fromLatin1(tipo)) << subTipo;
    }
}

const QString URegistrosFortes_PRO101 = QStringLiteral(
    "PRO|101|Ração Premium 15 kg|101|23091000|KG|6|14||7||7891234567895|41.67||||50|50||||||N||||||||||||||N|||0100100"
    "||||N|N|S|S");
const QString URegistrosFortes_PRO102 =
    QStringLiteral("PRO|102|Coleira|102||UN|8|29|||||0.00|||||||||||S||||||||||||||N|||||||S|S|N|N");

TEST_F(URegistrosFortes, ProdutosMovidosNoPeriodo)
{
    TPRO pro(*conexao);
    pro.DtInicio = inicio;
    pro.DtFim = fim;
    pro.Gerar();
    EXPECT_EQ(*pro.GetStrErros(), QStringList{"PRO 102 Campo Grupo do produto em branco."});
    EXPECT_EQ(QStringList(pro), (QStringList{
                                    URegistrosFortes_PRO101,
                                    "OUM|101|kg|1|",
                                    URegistrosFortes_PRO102,
                                    "OUM|102|XYZ|1|",
                                    "PRO|104|Caixa de Transporte|104||PC|8|25||10|||0.00|||||||||||N||||||||||||||N|||"
                                    "||||N|N|N|N",
                                    "OUM|104|PC|1|",
                                }));
    for (const QString &l : QStringList(pro)) {
        if (l.startsWith(QLatin1String("PRO"))) {
            EXPECT_EQ(l.count(QLatin1Char('|')), 47) << l.toStdString();
        }
    }
    // Run again: the lines are rebuilt, the error lines accumulate.
    pro.Gerar();
    EXPECT_EQ(pro.size(), 6);
    EXPECT_EQ(pro.GetStrErros()->size(), 2);
}

struct URegistrosFortes_Item
{
    qint64 Produto;
};

TEST_F(URegistrosFortes, ProdutosDoInventario)
{
    QList<std::shared_ptr<URegistrosFortes_Item>> lista{std::make_shared<URegistrosFortes_Item>(105),
                                                        std::make_shared<URegistrosFortes_Item>(103)};
    TPRO pro(*conexao);
    pro.Tipo = TTipoPRO::tpInventario;
    pro.SetListaIIV(&lista);
    pro.Gerar();
    EXPECT_EQ(*pro.GetStrErros(), QStringList());
    EXPECT_EQ(QStringList(pro),
              (QStringList{
                  "PRO|103|Brinquedo|103||UN|8|29||8|||0.00|||||||||||N||||||||||||||N|||||||N|N|N|N",
                  "OUM|103|UN|1|",
                  "PRO|105|Areia Sanitaria|105||KG|6|14||9|||0.00|||||||||||N||||||||||||||N|||||||N|N|N|N",
                  "OUM|105|kg|1|",
              }));

    // An empty list takes every product.
    lista.clear();
    pro.Gerar();
    QStringList ids;
    for (const QString &l : QStringList(pro)) {
        ids << l.section(QLatin1Char('|'), 0, 1);
    }
    EXPECT_EQ(ids, (QStringList{"PRO|101", "OUM|101", "PRO|102", "OUM|102", "PRO|103", "OUM|103", "PRO|104", "OUM|104",
                                "PRO|105", "OUM|105"}));
}

struct URegistrosFortes_ItemTexto
{
    QString Produto;
};

TEST_F(URegistrosFortes, CodigoDoInventarioInvalidoEncerraOsProdutos)
{
    QList<std::shared_ptr<URegistrosFortes_ItemTexto>> lista{
        std::make_shared<URegistrosFortes_ItemTexto>(URegistrosFortes_ItemTexto{QStringLiteral("101")}),
        std::make_shared<URegistrosFortes_ItemTexto>(URegistrosFortes_ItemTexto{QStringLiteral("1O1")})};
    TPRO pro(*conexao);
    pro.Tipo = TTipoPRO::tpInventario;
    pro.SetListaIIV(&lista);
    pro.Gerar();
    EXPECT_TRUE(pro.isEmpty());
    EXPECT_EQ(*pro.GetStrErros(), QStringList{QStringLiteral("PRO: '1O1' não é um valor inteiro válido.")});
}

TEST(URegistrosFortesSemBanco, FalhaViraUmaLinhaDoTipo)
{
    TConexao desligada;
    TNOP nop(desligada);
    nop.Gerar();
    ASSERT_EQ(nop.GetStrErros()->size(), 1);
    EXPECT_TRUE(nop.GetStrErros()->at(0).startsWith(QLatin1String("NOP: "))) << nop.GetStrErros()->at(0).toStdString();
    EXPECT_TRUE(nop.isEmpty());
}

} // namespace

} // namespace Teste_URegistrosFortes
