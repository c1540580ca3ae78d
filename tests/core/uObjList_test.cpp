// Owning lists and their grid mirror: ownership, row numbers, the two directions between the
// objects and the mirror, searching and sorting (the mirror in a table view: ui/uObjListModel_test.cpp).
#include "core/DateHelpers.h"
#include "core/Dto.Diferenca.h"
#include "core/uObjList.h"

#include "AnimalTeste.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace Teste_uObjList {

using namespace ObjListTeste;

namespace {

QVariant Cell(TObjLstModel *m, int row, const QString &column, int role = Qt::DisplayRole)
{
    return m->data(m->index(row, m->ColumnIndex(column)), role);
}

struct TPlainTeste
{
    ~TPlainTeste() { ++g_destroyed; }
};

} // namespace

TEST(ObjLst, WithoutMirrorTouchesNoRowNumbersNorHandlers)
{
    TObjLst<TAnimalTesteDto> list(false, true);
    auto *a = NewAnimal("Rex", 3);
    list.Add(a);
    EXPECT_EQ(list.FDMenTable(), nullptr);
    EXPECT_EQ(list.DataSource(), nullptr);
    EXPECT_EQ(list.GetObject(), nullptr);
    for (const TDtoProperty &p : a->Properties()) {
        EXPECT_EQ(p.Field->RegId(), 0);
        EXPECT_FALSE(p.Field->OnUpdateDataSetField());
    }
}

TEST(ObjLst, OwnershipDecidesWhatLeavingTheListDoes)
{
    g_destroyed = 0;
    {
        TObjLst<TAnimalTesteDto> owning(true, true);
        owning.Add(NewAnimal("A", 1));
        owning.Add(NewAnimal("B", 2));
        owning.Add(NewAnimal("C", 3));
        owning.Delete(0);
        EXPECT_EQ(g_destroyed, 1);
        TAnimalTesteDto *b = owning.First();
        EXPECT_EQ(owning.Extract(b), b);
        EXPECT_EQ(g_destroyed, 1);
        EXPECT_EQ(owning.FDMenTable()->rowCount(), 1);
        // Detached: changing it touches no list.
        b->Nome.SetValue("Bbb");
        EXPECT_FALSE(b->Nome.OnUpdateDataSetField());
        delete b;
        EXPECT_EQ(g_destroyed, 2);
    }
    EXPECT_EQ(g_destroyed, 3);

    g_destroyed = 0;
    auto *kept = NewAnimal("D", 4);
    {
        TObjLst<TAnimalTesteDto> borrowing(true, false);
        borrowing.Add(kept);
        EXPECT_TRUE(kept->Nome.OnUpdateDataSetField());
    }
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_FALSE(kept->Nome.OnUpdateDataSetField());
    kept->Nome.SetValue("Dd");
    delete kept;

    g_destroyed = 0;
    {
        TObjLst<TPlainTeste> plain;
        plain.Add(new TPlainTeste);
        plain.Add(new TPlainTeste);
        plain.Remove(plain.First());
        EXPECT_EQ(g_destroyed, 1);
        TPlainTeste stranger;
        EXPECT_THROW(plain.Remove(&stranger), EListError);
    }
    EXPECT_EQ(g_destroyed, 3);
}

TEST(ObjLst, RowNumbersAreHandedOutOnceAndSurviveClear)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    auto *a = NewAnimal("A", 1);
    auto *b = NewAnimal("B", 2);
    list.Add(a);
    list.Add(b);
    for (const TDtoProperty &p : a->Properties()) {
        EXPECT_EQ(p.Field->RegId(), 1);
    }
    EXPECT_EQ(b->IdAnimal.RegId(), 2);
    EXPECT_EQ(Cell(list.FDMenTable(), 1, "_index").toLongLong(), 2);
    list.Clear();
    EXPECT_EQ(list.FDMenTable()->rowCount(), 0);
    auto *c = NewAnimal("C", 3);
    list.Add(c);
    EXPECT_EQ(c->IdAnimal.RegId(), 3);
}

TEST(ObjLst, MirrorColumnsFollowTheFieldList)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    TObjLstModel *m = list.FDMenTable();
    EXPECT_EQ(m->objectName(), "fdmTAnimalTesteDto");
    EXPECT_EQ(list.DataSource()->objectName(), "dsTAnimalTesteDto");

    struct Case
    {
        const char *name;
        const char *caption;
        int width;
        bool visible;
    };
    const Case cases[] = {
        {"_index", "", 0, false},
        {"idAnimal", "Código", 18, true},
        {"nome", "Nome do animal", 14, true}, // caption longer than the size
        {"idade", "Idade", 9, true},
        {"vPeso", "Peso", 19, true},
        {"castrado", "Castrado", 8, true}, // size 5 < caption 8
        {"dtNascimento", "Nascimento", 10, true},
        {"porte_calc", "Porte", 7, true},
        {"porte", "Porte", 7, false},     // the ordinal
        {"obs", "Observações", 50, true}, // memo, capped
        {"idDono", "", 9, false},         // no caption
        {"dobro", "Dobro", 9, true},
    };
    ASSERT_EQ(m->columnCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TObjLstColumn &c = m->Columns().at(i);
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(c.Name, QString::fromUtf8(cases[i].name));
        EXPECT_EQ(m->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(cases[i].caption));
        EXPECT_EQ(c.Width, cases[i].width);
        EXPECT_EQ(c.Visible, cases[i].visible);
    }
    EXPECT_TRUE(m->Columns().at(m->ColumnIndex("dobro")).Calculated);

    // The real entity: six columns after the row number.
    TObjLst<TDiferencaDto> dif(true, true);
    EXPECT_EQ(dif.FDMenTable()->objectName(), "fdmTDiferencaDto");
    EXPECT_EQ(dif.FDMenTable()->columnCount(), 7);
}

TEST(ObjLst, CodeChangesReachTheRowAtOnce)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    auto *a = new TAnimalTesteDto;
    list.Add(a);
    TObjLstModel *m = list.FDMenTable();
    // Null fields that enter the list show their defaults; a zero date shows nothing.
    EXPECT_EQ(Cell(m, 0, "idade").toInt(), 0);
    EXPECT_EQ(Cell(m, 0, "porte_calc").toString(), "Medio");
    EXPECT_FALSE(Cell(m, 0, "dtNascimento").isValid());

    int changes = 0;
    QObject::connect(m, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    a->Idade.SetValue(7);
    a->VPeso.SetValue(Currency::fromSql("4.5"));
    a->DtNascimento.SetValue(QDate(2020, 3, 1));
    a->Porte.SetValue(TPorteTeste::Grande);
    a->Castrado.SetValue(true);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Cell(m, 0, "idade").toInt(), 7);
    EXPECT_EQ(Cell(m, 0, "dobro").toInt(), 14);
    EXPECT_EQ(Cell(m, 0, "vPeso").toString(), "4,500");
    EXPECT_EQ(Cell(m, 0, "dtNascimento").toString(), "01/03/2020");
    EXPECT_EQ(Cell(m, 0, "porte_calc").toString(), "Grande");
    EXPECT_EQ(Cell(m, 0, "porte").toInt(), 2);
    EXPECT_EQ(Cell(m, 0, "castrado").toString(), "S");

    a->DtNascimento.SetValue(Datas::ZeroDate());
    EXPECT_FALSE(Cell(m, 0, "dtNascimento").isValid());
    a->DtNascimento.SetValue(QDate(2021, 1, 2));
    a->DtNascimento.SetIsNull();
    EXPECT_FALSE(Cell(m, 0, "dtNascimento").isValid());
    a->Idade.SetIsNull();
    EXPECT_FALSE(Cell(m, 0, "idade").isValid());
    a->Idade.SetValue(0);
    EXPECT_EQ(Cell(m, 0, "idade").toInt(), 0);
}

TEST(ObjLst, GridRowsCreateEditAndDestroyObjects)
{
    g_destroyed = 0;
    TObjLst<TAnimalTesteDto> list(true, true);
    list.Add(NewAnimal("A", 1));
    TObjLstModel *m = list.FDMenTable();
    ASSERT_TRUE(m->insertRows(1, 1));
    ASSERT_EQ(list.Count(), 2);
    TAnimalTesteDto *n = list.Items(1);
    EXPECT_EQ(n->IdAnimal.RegId(), 2);
    EXPECT_TRUE(m->setData(m->index(1, m->ColumnIndex("nome")), QStringLiteral("Toby")));
    EXPECT_TRUE(m->setData(m->index(1, m->ColumnIndex("vPeso")), QStringLiteral("12,345")));
    EXPECT_TRUE(m->setData(m->index(1, m->ColumnIndex("dtNascimento")), QStringLiteral("05/06/2019")));
    EXPECT_TRUE(m->setData(m->index(1, m->ColumnIndex("porte")), 0));
    EXPECT_FALSE(m->setData(m->index(1, m->ColumnIndex("idade")), QStringLiteral("doze")));
    EXPECT_FALSE(m->setData(m->index(1, m->ColumnIndex("dobro")), 5));
    EXPECT_EQ(n->Nome.Value(), "Toby");
    EXPECT_FALSE(n->Nome.IsNull());
    EXPECT_EQ(n->VPeso.Value(), Currency::fromSql("12.345"));
    EXPECT_EQ(n->DtNascimento.Value(), QDate(2019, 6, 5));
    EXPECT_EQ(n->Porte.Value(), TPorteTeste::Pequeno);
    EXPECT_EQ(Cell(m, 1, "porte_calc").toString(), "Pequeno");
    EXPECT_EQ(n->State(), TState::New);
    // A recorded object edited in the grid becomes Update, so that its Post writes the edit.
    list.Items(0)->MarkRecorded();
    EXPECT_TRUE(m->setData(m->index(0, m->ColumnIndex("nome")), QStringLiteral("Rex")));
    EXPECT_EQ(list.Items(0)->State(), TState::Update);
    ASSERT_TRUE(m->removeRows(1, 1));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ObjLst, InsertPutsTheRowWhereTheObjectIs)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    list.Add(NewAnimal("A", 1));
    list.Add(NewAnimal("C", 3));
    list.Insert(1, NewAnimal("B", 2));
    list.InsertRange(0, QList<TAnimalTesteDto *>{NewAnimal("X", 8), NewAnimal("Y", 9)});
    const QStringList expected{"X", "Y", "A", "B", "C"};
    TObjLstModel *m = list.FDMenTable();
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Items(i)->Nome.Value(), expected.at(i));
        EXPECT_EQ(Cell(m, i, "nome").toString(), expected.at(i));
    }
    list.DataSource()->setCurrentIndex(m->index(3, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(list.GetObject()->Nome.Value(), "B");
    EXPECT_THROW(list.Insert(9, NewAnimal("Z", 0)), EListError);
}

TEST(ObjLst, SortOrdersByTypedValueAndRowsFollowTheirObjects)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    list.Add(NewAnimal("b", 9));
    list.Add(NewAnimal("B", 10));
    list.Add(NewAnimal("a", 100));
    list.Items(0)->DtNascimento.SetValue(QDate(2020, 1, 10));
    list.Items(1)->DtNascimento.SetValue(QDate(2019, 12, 31));
    list.Items(2)->DtNascimento.SetValue(QDate(2020, 1, 2));
    TObjLstModel *m = list.FDMenTable();
    TAnimalTesteDto *current = list.Items(0);
    list.DataSource()->setCurrentIndex(m->index(0, 2), QItemSelectionModel::ClearAndSelect);

    struct Case
    {
        const char *property;
        TOrdem ordem;
        QList<int> idades;
    };
    const Case cases[] = {
        {"idade", TOrdem::Crescente, {9, 10, 100}},
        {"IDADE", TOrdem::Decrecente, {100, 10, 9}},
        {"dtNascimento", TOrdem::Crescente, {10, 100, 9}},
        {"nome", TOrdem::Crescente, {10, 100, 9}}, // by code: "B" < "a" < "b"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        list.Sort(QString::fromUtf8(c.property), c.ordem);
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Items(i)->Idade.Value(), c.idades.at(i));
            EXPECT_EQ(Cell(m, i, "idade").toInt(), c.idades.at(i));
        }
        EXPECT_EQ(list.GetObject(), current);
    }
    list.Sort(list.First()->Idade, TOrdem::Crescente);
    EXPECT_EQ(list.First()->Idade.Value(), 9);
}

TEST(ObjLst, FindAndLocate)
{
    TObjLst<TAnimalTesteDto> list(false, true);
    list.Add(NewAnimal("Thor", 4));
    list.Add(NewAnimal("Mel", 12));
    list.Items(1)->VPeso.SetValue(Currency::fromSql("10.5"));
    EXPECT_EQ(list.Find("nOmE", "Mel"), list.Items(1));
    EXPECT_EQ(list.Find("idade", 12), list.Items(1));
    EXPECT_EQ(list.Find("idade", "4"), list.Items(0));
    EXPECT_EQ(list.Find("vPeso", 10.5), list.Items(1));
    EXPECT_EQ(list.Find(list.First()->Nome, "Thor"), list.Items(0));
    EXPECT_EQ(list.Find("nome", "Bob"), nullptr);

    struct Case
    {
        const char *key;
        TLocateOptions options;
        int found; // -1 none
    };
    const Case cases[] = {
        {"Thor", {}, 0},
        {"ho", {}, -1},
        {"ho", TLocateOption::PartialKey, 0},
        {"THOR", {}, -1},
        {"THOR", TLocateOption::CaseInsensitive, 0},
        {"E", TLocateOption::CaseInsensitive | TLocateOption::PartialKey, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list.Locate("nome", QString::fromUtf8(c.key), c.options), c.found >= 0);
        EXPECT_EQ(list.Registro(), c.found >= 0 ? list.Items(c.found) : nullptr);
    }
}

TEST(ObjLst, RefusedOperations)
{
    TObjLst<TAnimalTesteDto> list(true, true);
    TObjLst<TAnimalTesteDto> other(false, true);
    list.Add(NewAnimal("A", 1));
    auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { list.ExtractItem(list.First(), TDirection::FromBeginning); }), "Função indisponível");
    EXPECT_EQ(message([&] { list.RemoveItem(list.First(), TDirection::FromEnd); }), "Função indisponível");
    EXPECT_EQ(message([&] { list.DeleteRange(0, 1); }), "Função indisponível");
    EXPECT_EQ(message([&] { list.InsertRange(0, other); }), "Função indisponível");
    EXPECT_EQ(message([&] { list.AddRange(other); }), "Função inacessível");
    EXPECT_EQ(list.Count(), 1);
}

} // namespace Teste_uObjList
