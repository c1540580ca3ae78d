// The data-aware edit bound to a real dataset: it shows the current row, follows the cursor,
// and what is typed while editing reaches the row that is posted.
#include "ConexaoTeste.h"
#include "core/ui/DBEditEx.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace Teste_UFieldBinding {

namespace {

class FieldBindingTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS bind_pets"));
        TestDb::Exec(QStringLiteral("CREATE TABLE bind_pets (idPet INT PRIMARY KEY, nome VARCHAR(40)) ENGINE=InnoDB"));
        TestDb::Exec(QStringLiteral("INSERT INTO bind_pets VALUES (1, 'REX'), (2, 'TOBIAS')"));
    }
};

TEST_F(FieldBindingTest, EditShowsCurrentRowAndTypedTextIsPosted)
{
    REQUIRE_TEST_DB();
    TDataSet ds(conexao.get());
    ds.SetSQL(QStringLiteral("SELECT idPet, nome FROM bind_pets ORDER BY idPet"));
    ds.Open();

    QWidget window;
    auto *edit = new TDBEditEx(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetField(DataSetFieldBinding(&ds, QStringLiteral("nome")));
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(edit->text(), QStringLiteral("REX"));

    ds.Next();
    EXPECT_EQ(edit->text(), QStringLiteral("TOBIAS"));

    ds.Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("thor"));
    other->setFocus(); // leaving the control writes its text into the field
    ds.Post();
    conexao->Commit();

    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT nome FROM bind_pets WHERE idPet = 2")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("THOR")); // text edits are upper case

    // An emptied text empties the field when the control is left.
    ds.Edit();
    edit->setFocus();
    edit->clear();
    other->setFocus();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("nome"))->IsNull());
    ds.Cancel();

    ds.Close();
    EXPECT_TRUE(edit->text().isEmpty());
}

// A screen's lock on a bound edit outlives record moves, edits, posts and a refresh and a reopening.
TEST_F(FieldBindingTest, ScreensReadOnlyChoiceSurvivesRecordMoves)
{
    REQUIRE_TEST_DB();
    TDataSet ds(conexao.get());
    ds.SetSQL(QStringLiteral("SELECT idPet, nome FROM bind_pets ORDER BY idPet"));
    ds.Open();
    TDBEditEx edit;
    edit.SetField(DataSetFieldBinding(&ds, QStringLiteral("nome")));
    ASSERT_FALSE(edit.ReadOnlyEx());

    edit.SetReadOnlyEx(true);
    ds.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("TOBIAS"));
    EXPECT_TRUE(edit.ReadOnlyEx());
    ds.Edit();
    EXPECT_TRUE(edit.ReadOnlyEx());
    ds.Cancel();
    ds.Refresh();
    EXPECT_TRUE(edit.ReadOnlyEx());
    ds.Close();
    ds.Open();
    EXPECT_EQ(edit.text(), QStringLiteral("REX"));
    EXPECT_TRUE(edit.ReadOnlyEx());

    // Unlocked, it follows the field again.
    edit.SetReadOnlyEx(false);
    ds.Next();
    EXPECT_FALSE(edit.ReadOnlyEx());
}

} // namespace

} // namespace Teste_UFieldBinding
