// The price-check terminals' file from the real products table: lines by barcode with the
// price as "R$ 1234,50", only active products with a barcode, "|" and line breaks in names
// made blanks, the file byte for byte in Windows-1252, and the three outcomes.
#include "ArquivosCargaTeste.h"
#include "stock/uTerminalConsulta.h"

#include <QDir>
#include <QTemporaryDir>

namespace Teste_uTerminalConsulta {

class TerminalGertecTest : public ArquivosCargaFixture
{
};

TEST_F(TerminalGertecTest, TheActiveProductsWithABarcodeInBarcodeOrder)
{
    Exec(QStringLiteral("INSERT INTO produtos (idProduto, codBarras, nome, valVenda, status) VALUES "
                        "(1, '7891234567895', 'RAÇÃO GATO 1KG', 1234.5, 'A'), (2, '78912345', 'OSSO|MASTIGÁVEL', "
                        "9.9, 'A'), (3, '123', 'COLEIRA\\r\\nAZUL', 15, 'A'), (4, '', 'SEM CODIGO', 1, 'A'), "
                        "(5, NULL, 'SEM CODIGO 2', 1, 'A'), (6, '7890000000000', 'INATIVO', 1, 'I')"));
    QTemporaryDir dir;
    TReturnBoolean r;
    TTerminalGertec(*conexao).Salvar(dir.path(), r); // the menu gives the folder without its separator
    EXPECT_FALSE(r.HasError);
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(QStringLiteral("Arquivo criado com sucesso!"), r.Mensage);
    // The database's text order: a shorter code before the longer ones it begins.
    EXPECT_EQ(QByteArray("123|COLEIRA  AZUL|R$ 15,00|\r\n"
                         "78912345|OSSO MASTIG\xC1VEL|R$ 9,90|\r\n"
                         "7891234567895|RA\xC7\xC3O GATO 1KG|R$ 1234,50|\r\n"),
              ArquivosCargaFixture::Ler(dir.filePath(QStringLiteral("PRICETAB.TXT"))));
}

TEST_F(TerminalGertecTest, NoFolderOrNoProductWritesNothing)
{
    QTemporaryDir dir;
    const QString falta = dir.filePath(QStringLiteral("ServUni2"));
    TReturnBoolean r;
    TTerminalGertec(*conexao).Salvar(falta, r);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("pasta não encontrada.\r") + falta, r.Mensage);

    Exec(QStringLiteral("INSERT INTO produtos (idProduto, codBarras, nome, valVenda, status) VALUES "
                        "(6, '7890000000000', 'INATIVO', 1, 'I'), (7, '', 'SEM CODIGO', 1, 'A')"));
    TTerminalGertec(*conexao).Salvar(dir.path(), r);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_EQ(QStringLiteral("Não existem produtos a serem adicionados.\rPara ser incluido no terminal de consulta o "
                             "produto deve estar ativo e possuir um código de barras EAN 13"),
              r.Mensage);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace Teste_uTerminalConsulta
