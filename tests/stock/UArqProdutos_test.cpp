// The label scales' load file: the Toledo line field by field (the example of a cheese sold by
// weight compared byte for byte), the sale type by unit, fields that would not fit left out and
// named, texts that would split the line, the folder check, and the products read for the
// scale from the real products table.
#include "ArquivosCargaTeste.h"
#include "core/Exception.h"
#include "stock/UArqProdutos.h"

#include <QDir>
#include <QTemporaryDir>

namespace Teste_UArqProdutos {

using namespace UArqProdutos;

namespace {

std::unique_ptr<TProduto> Produto(qint32 id, const char *preco, const QString &nome, qint16 validade = 5,
                                  TTipoVenda tipo = tvPorPeso)
{
    auto p = std::make_unique<TProduto>();
    p->Departamento = 1;
    p->TipoVenda = tipo;
    p->ID = id;
    p->Preco = Currency::fromSql(QString::fromLatin1(preco));
    p->Validade = validade;
    p->Descricao1 = nome;
    return p;
}

} // namespace

class ArqProdutosTest : public ArquivosCargaFixture
{
};

TEST(ArqProdutosToledoTest, TheCheeseSoldByWeightByteForByte)
{
    QTemporaryDir dir;
    TListaProdutos lista;
    lista.Add(Produto(42, "12.50", QStringLiteral("QUEIJO MINAS")));
    lista.Add(Produto(7, "3.999", QStringLiteral("PÃO DE QUEIJO"), 0, tvPorUnidade));
    TArqProdutosToledo t;
    t.SetListaProdutos(lista);
    t.Salvar(dir.path()); // without its final separator
    const QByteArray esperado = "010000042001250005QUEIJO MINAS" + QByteArray(13, ' ') + QByteArray(25, ' ') +
                                "000000000000000\r\n"
                                "011000007000400000P\xC3O DE QUEIJO" +
                                QByteArray(12, ' ') + QByteArray(25, ' ') + "000000000000000\r\n";
    EXPECT_EQ(esperado, ArquivosCargaFixture::Ler(dir.filePath(QStringLiteral("CADASTRO.TXT"))));
    EXPECT_EQ(83, t.Linhas().first().size());
    EXPECT_TRUE(t.Recusados().isEmpty());
}

TEST(ArqProdutosToledoTest, FieldsThatDoNotFitAreLeftOutAndNamed)
{
    struct Case
    {
        const char *nome;
        qint32 id;
        const char *preco;
        qint16 validade;
        bool fica;
    };
    const Case cases[] = {
        {"price 9999.99 fits in six", 1, "9999.99", 5, true},
        {"price 10000.00 would take seven", 2, "10000.00", 5, false},
        {"key 999999 fits", 999999, "1", 5, true},
        {"key 1234567 would take seven", 1234567, "1", 5, false},
        {"shelf life of 1000 days would take four", 3, "1", 1000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TListaProdutos lista;
        lista.Add(Produto(c.id, c.preco, QStringLiteral("PRODUTO"), c.validade));
        TArqProdutosToledo t;
        t.SetListaProdutos(lista);
        EXPECT_EQ(c.fica ? 1 : 0, t.Linhas().size());
        EXPECT_EQ(c.fica ? 0 : 1, t.Recusados().size());
        if (c.fica) {
            EXPECT_EQ(83, t.Linhas().first().size());
        } else {
            EXPECT_TRUE(t.Recusados().first().startsWith(QString::number(c.id) + QStringLiteral(" - PRODUTO")));
        }
    }
}

TEST(ArqProdutosToledoTest, NamesNeverSplitTheLine)
{
    TListaProdutos lista;
    lista.Add(Produto(1, "1", QStringLiteral("LINGUICA|TOSCANA\r\nKG\tFINA E DEFUMADA")));
    TArqProdutosToledo t;
    t.SetListaProdutos(lista);
    ASSERT_EQ(1, t.Linhas().size());
    EXPECT_EQ(QStringLiteral("LINGUICA TOSCANA  KG FINA"), t.Linhas().first().mid(18, 25));
    EXPECT_EQ(83, t.Linhas().first().size());
}

TEST(ArqProdutosToledoTest, AFolderThatDoesNotExistWritesNothing)
{
    QTemporaryDir dir;
    TListaProdutos lista;
    lista.Add(Produto(1, "1", QStringLiteral("A")));
    TArqProdutosToledo t;
    t.SetListaProdutos(lista);
    for (const QString &pasta : {dir.filePath(QStringLiteral("nao-existe")), QString()}) {
        try {
            t.Salvar(pasta);
            ADD_FAILURE() << "saved into " << pasta.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(QStringLiteral("Pasta não encontrada."), e.message());
        }
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(nullptr, CriarArqProdutos(QStringLiteral("TOLEDO")));
    EXPECT_EQ(nullptr, CriarArqProdutos(QStringLiteral("FILIZOLA")));
}

TEST_F(ArqProdutosTest, TheActiveProductsMarkedForTheScaleByKey)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, nome, un, valVenda, qtdeDiasVenc, status, cargaBalanca) "
                        "VALUES (42, 'QUEIJO MINAS', 'kg', 12.5, 5, 'A', 'S'), (10, 'SALAME', 'UN', 30, NULL, 'A', "
                        "'S'), (11, 'MORTADELA', '', 8, 2, 'A', 'S'), (12, 'PRESUNTO', NULL, 9, 2, 'A', 'S'), "
                        "(13, 'INATIVO', 'KG', 1, 1, 'I', 'S'), (14, 'FORA DA BALANCA', 'KG', 1, 1, 'A', 'N')"));
    TListaProdutos lista;
    LerProdutosBalanca(*conexao, lista);
    ASSERT_EQ(4, lista.Count());
    TArqProdutosToledo t;
    t.SetListaProdutos(lista);
    QStringList inicio;
    for (const QString &l : t.Linhas()) {
        inicio << l.left(18);
    }
    // "UN", an empty and a missing unit all sell by unit; a missing shelf life is 0.
    EXPECT_EQ((QStringList{"011000010003000000", "011000011000800002", "011000012000900002", "010000042001250005"}),
              inicio);
}

} // namespace Teste_UArqProdutos
