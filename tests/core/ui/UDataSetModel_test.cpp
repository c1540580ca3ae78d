// The dataset's grid model in a table view: the rows it shows and the edits it posts.
#include "../DataSetTeste.h"
#include "ScriptedPresenter.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"

#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_UDataSetModel {

using namespace DataSetTeste;

TEST_F(DataSetTest, GridModelShowsRowsAndEditsThroughPost)
{
    REQUIRE_TEST_DB();
    ScriptedPresenter::Install();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    q.AddField(QStringLiteral("nome"))->SetDisplayLabel(QStringLiteral("Razão Social"));
    q.AddField(QStringLiteral("ativo"))->Visible = false;
    TDataSetModel model(&q);
    QTableView view;
    view.setModel(&model);
    q.Open();
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Razão Social"));
    EXPECT_EQ(view.model()->index(1, 1).data().toString(), QStringLiteral("Alfa"));
    EXPECT_FALSE(view.isColumnHidden(0));

    model.Editable = true;
    ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("Mudado")));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("Mudado"));
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);

    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(9);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Nove"));
    q.Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("Nove"));
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace Teste_UDataSetModel
