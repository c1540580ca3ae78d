// The inventory export: the stock proposed at a date with its tax-code filters, the checks of
// the edited rows, the IIV record of both regimes and the written file.
#include "FortesTeste.h"
#include "ScriptedPresenter.h"
#include "accountingexport/UEstoqueFortes.h"
#include "accountingexport/uDtoIIV.h"
#include "core/UMensagens.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace Teste_UEstoqueFortes {

namespace {

using EstoqueFortes::FiltrarInventario;
using EstoqueFortes::MontarListaIIV;

TEST(TIivDto, RegistroDosDoisRegimes)
{
    TIivDto normal(false);
    normal.Estabelecimento = QStringLiteral("0001");
    normal.Data = QDate(2019, 12, 31);
    normal.Produto = 123;
    normal.Quantidade = Currency(10);
    normal.Unidade = QStringLiteral("UN");
    normal.ValorUnitario = Currency::fromRaw(55000);
    normal.Motivo = QStringLiteral("01");
    normal.Csta = QStringLiteral("0");
    normal.Cstb = QStringLiteral("00");
    normal.BaseCalculoIcms = Currency(55);
    normal.AliquotaIcms = Currency(18);
    normal.ValorIcms = Currency::fromRaw(99000);
    EXPECT_EQ(normal.GetRegistros()->join(QString()),
              QStringLiteral("IIV|0001|20191231|123|10.00|UN|5.50|01|0|00|55.00|18.00|9.90|0.00||"));

    TIivDto simples(true);
    simples.Motivo.clear();
    simples.CodSitTribCSOSN = 0;
    simples.CSOSN = 102;
    simples.Csta = QStringLiteral("1");
    const QString linha = simples.GetRegistros()->join(QString());
    EXPECT_TRUE(linha.endsWith(QStringLiteral("|0|102"))) << linha.toStdString();
    // Without a reason the tax code is left out.
    EXPECT_EQ(linha.split(QLatin1Char('|')).mid(7, 3), (QStringList{QString(), QString(), QString()}));
}

class UEstoqueFortes : public FortesTeste::Fixture
{
protected:
    void SetUp() override
    {
        FortesTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        // 1: 10 in, 3 out, 1 out after the date, 1 out cancelled, 2 used in compositions: 5.
        // 2: 5 in, 5 out: 0. 3: only out: negative. 4: in by CST 060 items on a product of 000.
        // 5: in by a CFOP that does not move stock. 6: in, movement not issued.
        ExecTodos({
            "INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('1102', 'Compra', 0), ('5102', 'Venda', 0), "
            "('1949', 'Outra', 1)",
            "INSERT INTO produtos (idProduto, nome, un, cstICMS, pICMS, valCompra) VALUES "
            "(1, 'Racao', 'UN', '000', 18, 5.5), (2, 'Coleira', 'UN', '000', 18, 3), "
            "(3, 'Brinquedo', 'UN', '060', 0, 2), (4, 'Areia', 'KG', '000', 12, 1.25), "
            "(5, 'Shampoo', 'UN', '000', 18, 7), (6, 'Osso', 'UN', '000', 18, 4)",
            "INSERT INTO movimentacao (idMovimentacao, tpNota, stMov, modoMov, dtEmissao, dtMovimentacao) VALUES "
            "(10, 'NFe', 'E', 'E', '2019-12-01', '2019-12-01'), (11, 'NFe', 'E', 'S', '2019-12-10', '2019-12-10'), "
            "(12, 'NFe', 'E', 'S', '2020-01-02', '2020-01-02'), (13, 'NFe', 'M', 'E', '2019-12-01', '2019-12-01')",
            "INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, qtde, subTotal, valFrete, "
            "valOutrasDespesas, vIPI, cstICMS, cancelado) VALUES "
            "(10, 1, 1, '1102', 10, 55, 2, 1, 2, '000', 'N'), (11, 1, 1, '5102', 3, 30, 0, 0, 0, '000', 'N'), "
            "(12, 1, 1, '5102', 1, 10, 0, 0, 0, '000', 'N'), (11, 2, 1, '5102', 1, 10, 0, 0, 0, '000', 'S'), "
            "(10, 2, 2, '1102', 5, 15, 0, 0, 0, '000', 'N'), (11, 3, 2, NULL, 5, 15, 0, 0, 0, '000', 'N'), "
            "(11, 4, 3, '', 2, 4, 0, 0, 0, '060', 'N'), (10, 3, 4, '1102', 8, 10, 0, 0, 0, '060', 'N'), "
            "(10, 4, 5, '1949', 4, 28, 0, 0, 0, '000', 'N'), (13, 1, 6, '1102', 4, 16, 0, 0, 0, '000', 'N')",
            "INSERT INTO itens_composicao (idMovimentacao, idMovimentacaoItem, idProduto, qtde) SELECT 11, "
            "idMovimentacaoItem, 1, 2 FROM itens WHERE idMovimentacao = 11 AND idItem = 1",
        });
    }
    static QList<qint64> Ids(const QList<TLinhaInventario> &linhas)
    {
        QList<qint64> ids;
        for (const TLinhaInventario &l : linhas) {
            ids << l.IdProduto;
        }
        return ids;
    }
};

TEST_F(UEstoqueFortes, EstoqueNaDataSemZeradosNemNegativos)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    const QList<TLinhaInventario> linhas = FiltrarInventario(*conexao, QDate(2019, 12, 31), {}, true, false);
    ASSERT_EQ(Ids(linhas), (QList<qint64>{1, 4}));
    EXPECT_EQ(linhas[0].Estoque, Currency(5));
    EXPECT_EQ(linhas[0].ValorUn, Currency::fromRaw(55000));
    EXPECT_EQ(linhas[0].Aliquota, Currency(18));
    EXPECT_EQ(linhas[0].BaseCalculo(), Currency::fromRaw(275000));
    EXPECT_EQ(linhas[0].Valor(), Currency::fromRaw(49500));
    EXPECT_EQ(linhas[1].Estoque, Currency(8));
    // After the later exit the first product drops by one.
    EXPECT_EQ(FiltrarInventario(*conexao, QDate(2020, 1, 31), {}, true, false)[0].Estoque, Currency(4));
}

TEST_F(UEstoqueFortes, FiltroDeCodigosPeloCadastroOuPelosItens)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    const QDate d(2019, 12, 31);
    struct Caso
    {
        QStringList codigos;
        bool cadastro;
        QList<qint64> ids;
    } casos[] = {
        {{QStringLiteral("000")}, true, {1, 4}}, {{QStringLiteral("060")}, true, {}},
        {{QStringLiteral("060")}, false, {4}},   {{QStringLiteral("000"), QStringLiteral("060")}, false, {1, 4}},
        {{QStringLiteral("000")}, false, {1}},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Ids(FiltrarInventario(*conexao, d, c.codigos, c.cadastro, false)), c.ids)
            << c.codigos.join(QLatin1Char(',')).toStdString() << " " << c.cadastro;
    }
}

TEST_F(UEstoqueFortes, PrecoDeCustoSomaFreteDespesasEIPIPorUnidade)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    const QList<TLinhaInventario> linhas = FiltrarInventario(*conexao, QDate(2019, 12, 31), {}, true, true);
    ASSERT_EQ(Ids(linhas), (QList<qint64>{1, 4}));
    EXPECT_EQ(linhas[0].ValorUn, Currency::fromRaw(60000)); // 5.50 + (2 + 1 + 2) / 10
    EXPECT_EQ(linhas[1].ValorUn, Currency::fromRaw(12500));
}

TEST_F(UEstoqueFortes, LinhaEditadaParaZeroParaOGerar)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    QList<TLinhaInventario> linhas = FiltrarInventario(*conexao, QDate(2019, 12, 31), {}, true, false);
    ASSERT_EQ(linhas.size(), 2);
    linhas[1].Estoque = Currency();
    auto r = MontarListaIIV(linhas, false, QStringLiteral("11222333000181"), QDate(2019, 12, 31), QStringLiteral("01"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("O estoque do produto Areia deve ser maior que zero."));
    linhas[1].Estoque = Currency(8);
    linhas[0].ValorUn = Currency();
    r = MontarListaIIV(linhas, false, QStringLiteral("11222333000181"), QDate(2019, 12, 31), QStringLiteral("01"));
    EXPECT_EQ(r.Mensage, QStringLiteral("O valor unitário do produto Racao deve ser maior que zero."));
}

TEST_F(UEstoqueFortes, ArquivoDoInventarioComTrailer)
{
    if (!conexao) {
        GTEST_SKIP();
    }
    QTemporaryDir pasta, home;
    qputenv("KELMORA_HOME", home.path().toUtf8());
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    presenter.answers = std::deque<int>(4, MsgResult::No);
    const QList<TLinhaInventario> linhas = FiltrarInventario(*conexao, QDate(2019, 12, 31), {}, true, false);
    auto r = MontarListaIIV(linhas, true, QStringLiteral("11222333000181"), QDate(2019, 12, 31), QStringLiteral("01"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    // One object per run, as the screen makes.
    auto salvar = [&](QStringList &errosDoRun) {
        TEstoqueFortes e(*conexao);
        e.PausaInicio = e.PausaPasso = 0;
        e.NomeSistemaOrigem = QStringLiteral("kelmora");
        e.CodigoFortes = QStringLiteral("55");
        e.DataInicio = e.DataFim = QDate(2019, 12, 31);
        e.Comentario = QStringLiteral("Sem comentarios.");
        e.SetListaIIV(r.Value.get());
        const QString a = e.Salvar(pasta.path() + QLatin1Char('/'));
        errosDoRun = e.Erros;
        return a;
    };
    QStringList errosDoRun;
    // Products without a group are errors of the product records: no inventory file.
    EXPECT_TRUE(salvar(errosDoRun).isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    QFile erros(QDir(home.path()).filePath(QStringLiteral("Log/fortes.txt")));
    ASSERT_TRUE(erros.open(QIODevice::ReadOnly));
    EXPECT_TRUE(erros.readAll().startsWith("PRO"));
    EXPECT_EQ(presenter.shown.last().caption, QStringLiteral("Arquivo de erros"));

    ExecTodos({"INSERT INTO grupo_produtos (idgrupoProduto, descricao, SubTipo) VALUES (7, 'RACOES', '07')",
               "UPDATE produtos SET idgrupoProduto = 7"});
    const QString arquivo = salvar(errosDoRun);
    SetMessagePresenter(nullptr);
    qunsetenv("KELMORA_HOME");
    EXPECT_EQ(arquivo, pasta.path() + QStringLiteral("/55_31122019.fs"))
        << errosDoRun.join(QLatin1Char('\n')).toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> l = f.readAll().split('\n');
    ASSERT_EQ(l.takeLast(), QByteArray());
    EXPECT_EQ(l.last(), "TRA|" + QByteArray::number(l.size()) + '\r');
    QList<QByteArray> iiv;
    for (const QByteArray &x : l) {
        if (x.startsWith("IIV|")) {
            iiv << x;
        }
    }
    ASSERT_EQ(iiv.size(), 2);
    EXPECT_EQ(iiv[0], "IIV|0001|20191231|1|5.00|UN|5.50|01|0|00|27.50|18.00|4.95|0.00|0|0\r");
    EXPECT_TRUE(iiv[1].endsWith("|0|0\r"));
    EXPECT_TRUE(l[0].startsWith("CAB|"));
}

} // namespace

} // namespace Teste_UEstoqueFortes
