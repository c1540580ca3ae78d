// Products stored with "automatico" NULL (made on the product screen before its inserts took the
// columns' defaults) are given 'N' by the migration, so that the product list shows them again.
#include "EsquemaEstoqueTeste.h"

#include <gtest/gtest.h>

namespace Teste_UDefProdutosAutomatico {

namespace {

using UDefProdutosAutomatico_Fixture = EsquemaEstoqueTeste::Fixture<>;

TEST_F(UDefProdutosAutomatico_Fixture, ProductsWithoutAutomaticoGetN)
{
    esquema->Migrar(false);
    ASSERT_TRUE(esquema->Exec("INSERT INTO produtos (idProduto, nome, automatico) VALUES (1, 'RACAO', NULL), "
                              "(2, 'GERADO', 'S'), (3, 'BANHO', 'N')"));
    esquema->Fechar();
    esquema->Migrar(false);
    EXPECT_EQ("1 N,2 S,3 N", esquema->Texto("SELECT GROUP_CONCAT(CONCAT(idProduto, ' ', automatico) ORDER BY "
                                            "idProduto) FROM produtos"));
    // With nothing left to mend the next migration runs no statement.
    esquema->Migrar(false);
    EXPECT_EQ(QStringList(), esquema->executados);
}

} // namespace

} // namespace Teste_UDefProdutosAutomatico
