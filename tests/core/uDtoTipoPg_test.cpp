// Payment types: the search by exact code on a list built in memory, the loading from tipo_pg,
// and the record's reflection.
#include "ConexaoTeste.h"
#include "core/uDtoTipoPg.h"

#include <QMetaProperty>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uDtoTipoPg {

namespace {

TTipoPg *Tipo(const char *codigo, const char *descricao)
{
    auto *t = new TTipoPg;
    t->SetCodTipoPg(QString::fromLatin1(codigo));
    t->SetDescricao(QString::fromLatin1(descricao));
    return t;
}

// Codes differing only in case are two entries (the table's unique index ignores case, so
// they cannot both be stored; a list can hold them).
TEST(uDtoTipoPg, FindTakesTheFirstExactCode)
{
    TListaTipoPg lista;
    EXPECT_EQ(lista.Find(QStringLiteral("CC")), nullptr);
    lista.Add(Tipo("CC", "CARTAO"));
    lista.Add(Tipo("cc", "cartao minusculo"));
    lista.Add(Tipo("CC ", "com espaco"));
    lista.Add(Tipo("CC", "segundo CC"));
    struct Case
    {
        const char *codigo;
        const char *descricao; // nullptr: none found
    };
    const Case cases[] = {{"CC", "CARTAO"},      {"cc", "cartao minusculo"},
                          {"CC ", "com espaco"}, {"Cc", nullptr},
                          {"C", nullptr},        {"", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        const TTipoPg *t = lista.Find(QString::fromLatin1(c.codigo));
        if (c.descricao == nullptr) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->Descricao(), QString::fromLatin1(c.descricao));
        }
    }
}

TEST(uDtoTipoPg, ClearAndTheFivePublishedProperties)
{
    TTipoPg t;
    t.SetCodTipoPg(QStringLiteral("CC"));
    t.SetDescricao(QStringLiteral("CARTAO"));
    t.SetIdFinanceira(7);
    t.SetParcelado(true);
    t.SetTaxa(Currency::fromSql(QStringLiteral("2.5")));
    t.fTipoNFCe = 3;

    const QMetaObject &meta = TTipoPg::staticMetaObject;
    QStringList nomes;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        nomes << QString::fromLatin1(meta.property(i).name());
    }
    EXPECT_EQ(nomes, QStringList({"CodTipoPg", "Descricao", "IdFinanceira", "Parcelado", "Taxa"}));
    const QMetaProperty taxa = meta.property(meta.indexOfProperty("Taxa"));
    EXPECT_EQ(taxa.readOnGadget(&t).value<Currency>(), Currency::fromSql(QStringLiteral("2.5")));
    EXPECT_TRUE(meta.property(meta.indexOfProperty("IdFinanceira")).writeOnGadget(&t, 9));
    EXPECT_EQ(t.IdFinanceira(), 9);

    t.Clear();
    EXPECT_TRUE(t.CodTipoPg().isEmpty());
    EXPECT_TRUE(t.Descricao().isEmpty());
    EXPECT_EQ(t.IdFinanceira(), 0);
    EXPECT_FALSE(t.Parcelado());
    EXPECT_EQ(t.Taxa(), Currency());
    EXPECT_EQ(t.fTipoNFCe, 0);
}

class TipoPgTabela : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS tipo_pg"));
        TestDb::Exec(QStringLiteral(
            "CREATE TABLE tipo_pg (idTipoPg INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, codTipoPg VARCHAR(2) NOT "
            "NULL, descricao VARCHAR(20) NOT NULL, idPessoa INT UNSIGNED NULL, parcelado VARCHAR(1) NULL DEFAULT 'N', "
            "taxa DECIMAL(5,2) UNSIGNED NULL DEFAULT 0, tPag INT UNSIGNED NOT NULL DEFAULT 1, UNIQUE KEY "
            "IDX_CodTipoPg (codTipoPg)) ENGINE=InnoDB"));
    }
};

TEST_F(TipoPgTabela, EmptyTableGivesAnEmptyList)
{
    REQUIRE_TEST_DB();
    TListaTipoPg lista;
    lista.Carregar(*conexao);
    EXPECT_EQ(lista.Count(), 0);
}

TEST_F(TipoPgTabela, LoadsEveryRowInCodeOrder)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa) VALUES "
                                "('DI', 'DINHEIRO', NULL, 'N', 0), ('CC', 'CARTAO CREDITO', 12, 'S', 2.75), "
                                "('CD', 'CARTAO DEBITO', 12, 's', 999.99), ('CH', 'CHEQUE', NULL, NULL, NULL)"));
    TListaTipoPg lista;
    lista.Carregar(*conexao);
    QStringList linhas;
    for (const TTipoPg *t : lista) {
        linhas << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(t->CodTipoPg(), t->Descricao())
                      .arg(t->IdFinanceira())
                      .arg(t->Parcelado() ? "S" : "N")
                      .arg(t->Taxa().toPlain());
    }
    // "s" is not "S": not in instalments.
    EXPECT_EQ(linhas, QStringList({"CC|CARTAO CREDITO|12|S|2.75", "CD|CARTAO DEBITO|12|N|999.99", "CH|CHEQUE|0|N|0",
                                   "DI|DINHEIRO|0|N|0"}));
    EXPECT_EQ(lista.Find(QStringLiteral("cd")), nullptr);
    ASSERT_NE(lista.Find(QStringLiteral("CD")), nullptr);
    EXPECT_EQ(lista.Find(QStringLiteral("CD"))->fTipoNFCe, 0);
}

TEST_F(TipoPgTabela, QueryFailureIsRaised)
{
    REQUIRE_TEST_DB();
    QSqlQuery(conexao->Db()).exec(QStringLiteral("DROP TABLE tipo_pg"));
    TListaTipoPg lista;
    try {
        lista.Carregar(*conexao);
        ADD_FAILURE() << "loaded";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL Error: "))) << e.message().toStdString();
    }
}

} // namespace

} // namespace Teste_uDtoTipoPg
