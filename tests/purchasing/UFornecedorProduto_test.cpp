// The rules of supplier-product links: the rows of a list (a second supplier's same code keeps
// its row), the editing and factor rules, the check pass as a case table, and the save pass on a
// migrated schema of the test server, read back from another connection: links committed as
// written, a product registered from a marked row with its NCM rules, found again rather than
// registered twice, and a failed registration keeping the rows saved before.
#include "FornecedorProdutoTeste.h"
#include "purchasing/UFornecedorProduto.h"

#include <functional>
#include <gtest/gtest.h>

namespace Teste_UFornecedorProduto {

using namespace FornecedorProduto;
using Col = TColunaFornecedorProduto;

namespace {

TFornecedorProduto *Entrada(TListaFornecedorProduto &l, int idFor, const char *codigo, const char *descricao,
                            const char *barras = "", const char *ncm = "")
{
    auto *e = new TFornecedorProduto;
    e->fIdFor = idFor;
    e->fCodigo = QString::fromUtf8(codigo);
    e->fDescricao = QString::fromUtf8(descricao);
    e->fCodBarras = QString::fromUtf8(barras);
    e->fNcm = QString::fromUtf8(ncm);
    e->fNomeFor = QStringLiteral("FORNECEDOR %1").arg(idFor);
    e->fNumNf = 77;
    l.Add(e);
    return e;
}

TEST(FornecedorProdutoRegras, RowsSkipOnlyARepeatOfSupplierAndCode)
{
    TListaFornecedorProduto lista;
    Entrada(lista, 500, "A1", "RACAO");
    Entrada(lista, 500, "A1", "RACAO");
    Entrada(lista, 501, "A1", "RACAO OUTRO");
    Entrada(lista, 501, "B2", "AREIA");
    const QList<TLinhaFornecedorProduto> l = Linhas(lista);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].Index, 0);
    EXPECT_EQ(l[1].Index, 2);
    EXPECT_EQ(l[1].IdPessoa, 501);
    EXPECT_EQ(l[1].Codigo, "A1");
    EXPECT_EQ(l[2].Index, 3);
    EXPECT_EQ(l[0].NumeroNF, 77);
    EXPECT_EQ(l[0].RazaoSocial, "FORNECEDOR 500");
    EXPECT_EQ(l[0].FatorConversao, Currency(1));
    EXPECT_FALSE(l[0].Cadastrar);
    EXPECT_EQ(l[0].IdProduto, 0);
}

TEST(FornecedorProdutoRegras, TickingClearsTheProductAndCellsFollowTheRow)
{
    TLinhaFornecedorProduto l;
    EXPECT_FALSE(Editavel(l, Col::FatorConversao));
    EXPECT_FALSE(Editavel(l, Col::Descricao));
    EXPECT_TRUE(Editavel(l, Col::Cadastrar));
    l.IdProduto = 9;
    l.Nome = QStringLiteral("X");
    l.IdGrupo = 3;
    l.Un = QStringLiteral("UN");
    l.ValVenda = Currency(5);
    EXPECT_TRUE(Editavel(l, Col::FatorConversao));
    EXPECT_FALSE(Editavel(l, Col::Un));
    MarcarCadastrar(l, true);
    EXPECT_EQ(l.IdProduto, 0);
    EXPECT_TRUE(l.Nome.isEmpty());
    EXPECT_EQ(l.IdGrupo, 0);
    EXPECT_TRUE(l.Un.isEmpty());
    EXPECT_EQ(l.ValVenda, Currency());
    for (Col c : {Col::Descricao, Col::FatorConversao, Col::IdGrupo, Col::Un, Col::ValVenda}) {
        EXPECT_TRUE(Editavel(l, c)) << int(c);
    }
    for (Col c : {Col::Codigo, Col::IdProduto, Col::Nome, Col::RazaoSocial, Col::NumeroNF}) {
        EXPECT_FALSE(Editavel(l, c)) << int(c);
    }

    struct Caso
    {
        const char *texto;
        const char *valor;
        bool aviso;
    };
    const Caso casos[] = {{"12", "12", false},   {"2,5", "2.5", false}, {"0.125", "0.125", false},
                          {"0", "1", true},      {"-3", "1", true},     {"abc", "1", true},
                          {"", "1", true}};
    for (const Caso &c : casos) {
        QString m;
        EXPECT_EQ(FatorDigitado(QString::fromUtf8(c.texto), &m).toSql(), c.valor) << c.texto;
        EXPECT_EQ(m == QStringLiteral("Fator de conversão não pode ser inferior a zero."), c.aviso) << c.texto;
    }
}

TEST(FornecedorProdutoRegras, TheCheckPassStopsAtTheFirstFailure)
{
    TLinhaFornecedorProduto bom;
    bom.Descricao = QStringLiteral("OK");
    bom.IdProduto = 5;
    TLinhaFornecedorProduto marcado;
    marcado.Codigo = QStringLiteral("C-9");
    marcado.Descricao = QStringLiteral("PETISCO");
    marcado.Cadastrar = true;
    marcado.IdGrupo = 10;
    marcado.Un = QStringLiteral("UN");
    marcado.ValVenda = Currency(3);

    struct Caso
    {
        std::function<void(TLinhaFornecedorProduto &)> mudar;
        Col coluna;
        const char *mensagem;
    };
    const Caso casos[] = {
        {[](auto &l) { l.Cadastrar = false; }, Col::Cadastrar,
         "O produto PETISCO não esta relacionado com nenhum produto cadastrado ou marcado para cadastro."},
        {[](auto &l) { l.Descricao = QStringLiteral("  "); }, Col::Descricao,
         "O produto C-9 está marcado para cadastrar mas não tem um nome."},
        {[](auto &l) { l.IdGrupo = 0; }, Col::IdGrupo,
         "O produto PETISCO está marcado para cadastrar mas não tem um grupo selecionado."},
        {[](auto &l) { l.Un = QStringLiteral(" "); }, Col::Un,
         "O produto PETISCO está marcado para cadastrar mas não tem um unidade de medida selecionada."},
        {[](auto &l) { l.ValVenda = Currency(); }, Col::ValVenda,
         "O produto PETISCO está marcado para cadastrar mas não tem um valor de venda."},
        {[](auto &l) { l.FatorConversao = Currency(); }, Col::FatorConversao,
         "O produto PETISCO não foi informado o fator de conversão."},
        // With a product, the registration's cells are not looked at.
        {[](auto &l) {
             l.IdProduto = 7;
             l.Cadastrar = false;
             l.IdGrupo = 0;
             l.FatorConversao = Currency::fromSql(QStringLiteral("-1"));
         },
         Col::FatorConversao, "O produto PETISCO não foi informado o fator de conversão."},
    };
    for (const Caso &c : casos) {
        TLinhaFornecedorProduto l = marcado;
        c.mudar(l);
        const TFalhaVerificacao f = Verificar({bom, l, marcado});
        EXPECT_EQ(f.Linha, 1) << c.mensagem;
        EXPECT_EQ(int(f.Coluna), int(c.coluna)) << c.mensagem;
        EXPECT_EQ(f.Mensagem, QString::fromUtf8(c.mensagem));
    }
    EXPECT_FALSE(Verificar({bom, marcado}).Falhou());
}

using FornecedorProdutoTest = FornecedorProdutoTeste::Fixture;

TEST_F(FornecedorProdutoTest, TwoSuppliersWithOneCodeAreBothLinkedAndAMarkedRowRegistersItsProduct)
{
    TListaFornecedorProduto lista;
    Entrada(lista, 500, "X1", "RACAO GATOS CX");
    TFornecedorProduto *novo = Entrada(lista, 501, "X1", "petisco de frango", "", "23091000");
    novo->fValCompra = Currency::fromSql(QStringLiteral("30"));
    QList<TLinhaFornecedorProduto> l = Linhas(lista);
    ASSERT_EQ(l.size(), 2);
    l[0].IdProduto = 101;
    l[0].FatorConversao = Currency(12);
    MarcarCadastrar(l[1], true);
    l[1].IdGrupo = 10;
    l[1].Un = QStringLiteral("pc");
    l[1].ValVenda = Currency::fromSql(QStringLiteral("4.5"));
    l[1].FatorConversao = Currency(8);
    ASSERT_FALSE(Verificar(l).Falhou());

    const TFalhaVerificacao f = Gravar(*conexao, l, lista);
    ASSERT_FALSE(f.Falhou()) << f.Mensagem.toStdString();
    ASSERT_GT(l[1].IdProduto, 101);
    const QString id = QString::number(l[1].IdProduto);
    // Committed: another workstation reads them.
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa, idProduto, codFornecedor, fatorConversao FROM fornecedor_produtos "
                                    "ORDER BY idPessoa")),
              ("500|101|X1|12.000;501|" + id + "|X1|8.000").toStdString());
    EXPECT_EQ(Lido(QStringLiteral("SELECT nome, idgrupoProduto, un, ncm, valCompra, valVenda, codBarras, status, "
                                    "tpManufatura, cstICMSEnt, pICMSEnt, cstPISEnt, cstICMS, pICMS, cstPIS, cstIPI, "
                                    "natCreditoEstPIS FROM produtos WHERE idProduto = %1")
                         .arg(id)),
              "PETISCO DE FRANGO|10|PC|23091000|3.750|4.500|NULL|A|T|090|12.00|50|060|18.00|01|99|102");

    // Saved again (the window's "Gravar" after a failure further on): the product is found by
    // its name, not registered twice, and each link is written anew with its factor.
    l[1].IdProduto = 0;
    l[0].FatorConversao = Currency(6);
    ASSERT_FALSE(Gravar(*conexao, l, lista).Falhou());
    EXPECT_EQ(l[1].IdProduto, id.toLongLong());
    EXPECT_EQ(Lido(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE nome = 'PETISCO DE FRANGO'")), "1");
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa, fatorConversao FROM fornecedor_produtos ORDER BY idPessoa")),
              "500|6.000;501|8.000");
}

TEST_F(FornecedorProdutoTest, ABarcodeFindsTheProductAndAFailedRegistrationKeepsTheRowsBefore)
{
    TListaFornecedorProduto lista;
    Entrada(lista, 500, "G-1", "OUTRO NOME", "7890000000017", "23091000");
    Entrada(lista, 500, "G-2", "SEM REGRA UNICA", "", "11111111");
    QList<TLinhaFornecedorProduto> l = Linhas(lista);
    for (TLinhaFornecedorProduto &r : l) {
        MarcarCadastrar(r, true);
        r.IdGrupo = 10;
        r.Un = QStringLiteral("UN");
        r.ValVenda = Currency(2);
    }
    const TFalhaVerificacao f = Gravar(*conexao, l, lista);
    EXPECT_EQ(f.Linha, 1);
    EXPECT_EQ(f.Mensagem, "A quantidade de registros de impostos encontrada diverge de dois.");
    EXPECT_EQ(l[0].IdProduto, 101);
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa, idProduto, codFornecedor, fatorConversao FROM fornecedor_produtos")),
              "500|101|G-1|1.000");
    EXPECT_EQ(Lido(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE nome = 'SEM REGRA UNICA'")), "0");
}

TEST_F(FornecedorProdutoTest, TheLinkStatementsBindTheirValues)
{
    const QString codigo = QStringLiteral("Q'); DROP TABLE pessoas; --") + QString(60, QLatin1Char('z'));
    GravarVinculo(*conexao, 500, 101, Currency::fromSql(QStringLiteral("2.125")), codigo);
    GravarVinculo(*conexao, 501, 101, Currency(1), codigo);
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa, codFornecedor = '%1', fatorConversao FROM fornecedor_produtos "
                                    "ORDER BY idPessoa")
                         .arg(codigo.left(60).replace(QLatin1Char('\''), QStringLiteral("''")))),
              "500|1|2.125;501|1|1.000");
    ExcluirVinculo(*conexao, 500, 101, codigo);
    EXPECT_EQ(Lido(QStringLiteral("SELECT idPessoa FROM fornecedor_produtos")), "501");
    EXPECT_EQ(Lido(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE idPessoa IN (500, 501)")), "2");
}

// A supplier's codes that differ only in case are two codes (as the import lists them): writing
// the link of one takes the other's link away no more.
TEST_F(FornecedorProdutoTest, CodesDifferingOnlyInCaseKeepTheirOwnLinks)
{
    GravarVinculo(*conexao, 500, 101, Currency(1), QStringLiteral("ab-1"));
    GravarVinculo(*conexao, 500, 101, Currency(2), QStringLiteral("AB-1"));
    ExcluirVinculo(*conexao, 500, 101, QStringLiteral("AB-1"));
    GravarVinculo(*conexao, 500, 101, Currency(3), QStringLiteral("AB-1"));
    EXPECT_EQ(Lido(QStringLiteral("SELECT CONCAT(BINARY codFornecedor), fatorConversao FROM fornecedor_produtos "
                                    "ORDER BY idFornecedorProduto")),
              "ab-1|1.000;AB-1|3.000");
}

} // namespace

} // namespace Teste_UFornecedorProduto
