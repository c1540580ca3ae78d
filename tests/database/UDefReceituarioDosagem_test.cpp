// The dose columns of a prescription and of a dose application hold millilitres with two
// decimals: a new database makes them so, and an older one (whole numbers) is changed keeping
// every dose stored.
#include "UDefServicosClinicaTeste.h"

namespace Teste_UDefReceituarioDosagem {

namespace {

class UDefReceituarioDosagem_Fixture : public TDefServicosClinicaTeste
{
};

TEST_F(UDefReceituarioDosagem_Fixture, DosesHoldTwoDecimalsAndOlderWholeDosesStay)
{
    REQUIRE_TEST_DB();
    {
        auto db = ModeloCompleto();
        Migrar(*db);
    }
    EXPECT_EQ(QStringLiteral("decimal(7,2) unsigned YES 0.00  ml, com os decimais da ficha"),
              Coluna(QStringLiteral("receituario_pet"), QStringLiteral("dosagem")));
    EXPECT_EQ(QStringLiteral("decimal(7,2) unsigned YES 0.00  ml aplicados, com os decimais da prescrição"),
              Coluna(QStringLiteral("itens_vendas"), QStringLiteral("dosagem")));

    // The older shapes, with doses stored in them.
    Executar({QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"),
              QStringLiteral("ALTER TABLE receituario_pet MODIFY COLUMN dosagem SMALLINT(5) UNSIGNED DEFAULT '0'"),
              QStringLiteral("ALTER TABLE itens_vendas MODIFY COLUMN dosagem INT(10) UNSIGNED DEFAULT '0'"),
              QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, dosagem) VALUES (1, 900, 2), "
                             "(2, 900, 65535)"),
              QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, dosagem) VALUES (900, 1, 1, 1, 3)"),
              QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")});
    {
        auto db = ModeloCompleto();
        Migrar(*db);
    }
    EXPECT_EQ(QStringLiteral("decimal(7,2) unsigned YES 0.00  ml, com os decimais da ficha"),
              Coluna(QStringLiteral("receituario_pet"), QStringLiteral("dosagem")));
    EXPECT_EQ(QStringLiteral("decimal(7,2) unsigned YES 0.00  ml aplicados, com os decimais da prescrição"),
              Coluna(QStringLiteral("itens_vendas"), QStringLiteral("dosagem")));
    EXPECT_EQ(QStringLiteral("2.00,65535.00"),
              Linha(QStringLiteral("SELECT GROUP_CONCAT(dosagem ORDER BY idReceituarioPet) FROM receituario_pet")));
    EXPECT_EQ(QStringLiteral("3.00"), Linha(QStringLiteral("SELECT dosagem FROM itens_vendas WHERE idVendaItem = 900")));
}

} // namespace

} // namespace Teste_UDefReceituarioDosagem
