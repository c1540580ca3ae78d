// Payment types read into payment lines from tipo_pg as the schema defines it: code order, the
// financial company, the exact "S" of parcelado, the fee, and the payment kind and TEF flag taken
// from tPag (also over the text forms a tPag may have).
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/uBloFormaPgto.h"
#include "database/UDB.h"
#include "database/UDefGrupoFinanceiro.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_uBloFormaPgto {

namespace {

QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_fpg");
}

class FormaPgtoTabela : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) { DefTipoPg(db); });
        TestDb::Exec(QStringLiteral("DELETE FROM `%1`.tipo_pg").arg(Schema()));
    }
};

TEST_F(FormaPgtoTabela, EmptyTableGivesAnEmptyList)
{
    const TFormaPgtoBlo blo(*conexao);
    const std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> lista = blo.GetListaFormaPgto();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 0);
}

// The column is a number that defaults to 1: a type stored without tPag reads as cash, as an
// empty tPag would.
TEST_F(FormaPgtoTabela, OneLinePerTypeInCodeOrder)
{
    Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao, idPessoa, parcelado, taxa, tPag) VALUES "
                        "('OU', 'OUTROS', NULL, 'S', NULL, '99'), ('CD', 'CARTAO DEBITO', 12, 's', 1.25, '04'), "
                        "('CC', 'CARTAO CREDITO', 12, 'S', 2.75, 3), ('VA', 'VALE ALIMENTACAO', NULL, 'N', 0, 10)"));
    Exec(QStringLiteral("INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO')"));
    const TFormaPgtoBlo blo(*conexao);
    const std::unique_ptr<uDtoFormaPgto::TListaFormaPgto> lista = blo.GetListaFormaPgto();
    QStringList linhas;
    for (const uDtoFormaPgto::TFormaPgtoDto *l : *lista) {
        linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(l->CodTipoPg(), l->Descricao())
                      .arg(l->IdFinanceira())
                      .arg(l->Parcelado() ? "S" : "N")
                      .arg(l->Taxa().toPlain())
                      .arg(l->TipoNFCe())
                      .arg(l->TEF ? "TEF" : "-");
        // Each line a cleared one otherwise.
        EXPECT_EQ(l->Tipo, uDtoFormaPgto::tfpSem);
        EXPECT_TRUE(l->RatearComissao);
    }
    EXPECT_EQ(linhas,
              QStringList({"CC|CARTAO CREDITO|12|S|2.75|3|TEF", "CD|CARTAO DEBITO|12|N|1.25|4|TEF",
                           "DI|DINHEIRO|0|N|0|1|-", "OU|OUTROS|0|S|0|99|-", "VA|VALE ALIMENTACAO|0|N|0|10|TEF"}));
    EXPECT_EQ(lista->Find(QStringLiteral("cd")), nullptr);
}

// The program's own database has no tipo_pg.
class SemTabela : public ConexaoFixture
{
};

TEST_F(SemTabela, QueryFailureIsRaised)
{
    REQUIRE_TEST_DB();
    const TFormaPgtoBlo blo(*conexao);
    try {
        blo.GetListaFormaPgto();
        ADD_FAILURE() << "read";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL Error: "))) << e.message().toStdString();
    }
}

TEST(uBloFormaPgto, PaymentKindFromTheTextOfTPag)
{
    struct Case
    {
        const char *tPag;
        int tipoNFCe;
        bool tef;
    };
    const Case cases[] = {
        {"04", 4, true},   {"4", 4, true},    {"3", 3, true},   {"10", 10, true},  {"13", 13, true},
        {"14", 14, false}, {"99", 99, false}, {"1", 1, false},  {"5", 5, false},   {"0", 0, false},
        {"", 1, false},    {"x", 1, false},   {"3a", 1, false}, {"300", 1, false}, {"-3", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tPag);
        EXPECT_EQ(TFormaPgtoBlo::TipoNFCeDoTPag(QString::fromLatin1(c.tPag)), c.tipoNFCe);
        EXPECT_EQ(TFormaPgtoBlo::TEFDoTPag(QString::fromLatin1(c.tPag)), c.tef);
    }
}

} // namespace

} // namespace Teste_uBloFormaPgto
