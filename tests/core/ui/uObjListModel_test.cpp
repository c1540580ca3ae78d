// An owning list's grid mirror in a real table view: the layout it gives the view and the
// typing that reaches the objects.
#include "../AnimalTeste.h"
#include "core/ui/DBGridEx.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_uObjListModel {

using namespace ObjListTeste;

// Typing into the view reaches the object, also after a sort has moved the rows.
TEST(ObjLst, TypingInATableViewReachesTheObject)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    list.Add(NewAnimal("Bia", 5));
    list.Add(NewAnimal("Ana", 3));
    QTableView view;
    ApplyLayout(&view, list.FDMenTable());
    EXPECT_EQ(view.selectionModel(), list.DataSource());
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(list.FDMenTable()->ColumnIndex("idDono")));
    EXPECT_FALSE(view.isColumnHidden(list.FDMenTable()->ColumnIndex("nome")));
    EXPECT_GT(view.columnWidth(list.FDMenTable()->ColumnIndex("obs")),
              view.columnWidth(list.FDMenTable()->ColumnIndex("nome")));
    view.resize(900, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    list.Sort("nome");
    TAnimalTesteDto *ana = list.Items(0);
    ASSERT_EQ(ana->Nome.Value(), "Ana");

    auto typeInto = [&view](int row, int column, const QString &text) {
        const QModelIndex idx = view.model()->index(row, column);
        view.setCurrentIndex(idx);
        view.edit(idx);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &view);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on a queued call.
        QApplication::processEvents();
    };
    typeInto(0, list.FDMenTable()->ColumnIndex("nome"), "Aninha");
    EXPECT_EQ(ana->Nome.Value(), "Aninh"); // cut to its size
    typeInto(0, list.FDMenTable()->ColumnIndex("idade"), "42");
    EXPECT_EQ(ana->Idade.Value(), 42);
    EXPECT_EQ(ana->Dobro.Value(), 84);
    typeInto(0, list.FDMenTable()->ColumnIndex("vPeso"), "7,25");
    EXPECT_EQ(ana->VPeso.Value(), Currency::fromSql("7.25"));
    EXPECT_EQ(list.Items(1)->Nome.Value(), "Bia");
    EXPECT_EQ(list.GetObject(), ana);
}

} // namespace Teste_uObjListModel
