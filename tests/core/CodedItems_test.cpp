// Coded list items: reading their codes and texts, finding an entry, the lists of a query.
#include "TestDatabase.h"
#include "core/CodedItems.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace Teste_CodedItems {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextHelpers, ReadsCodedItems)
{
    struct Case
    {
        const char *item;
        const char *code;
        QVariant codeVariant;
        const char *after;  // BracketTextPart 0
        const char *before; // BracketTextPart 1
        const char *withoutCode;
    };
    const Case cases[] = {
        {"[12]  Cachorro", "12", QVariant(u("12")), "Cachorro", "", "Cachorro"},
        {"Cachorro [12] ", "12", QVariant(u("12")), "", "Cachorro", "Cachorro"},
        {"Gato", "", QVariant(-1), "", "", "Gato"},
        {"12] Gato", "12", QVariant(u("12")), "Gato", "", "12] Gato"},
        {"- Todos", "", QVariant(-1), "", "", "Todos"},
        {"Pet-shop", "", QVariant(-1), "", "", "et-shop"},
        {"a]b[c", "", QVariant(u("")), "b[c", "a]b", "a]b[c"},
    };
    for (const Case &c : cases) {
        const QString item = u(c.item);
        EXPECT_EQ(BracketCode(item), u(c.code)) << c.item;
        EXPECT_EQ(CodeFromBracketText(item), c.codeVariant) << c.item;
        EXPECT_EQ(BracketTextPart(item, 0), u(c.after)) << c.item;
        EXPECT_EQ(BracketTextPart(item, 1), u(c.before)) << c.item;
        EXPECT_EQ(BracketTextPart(item, 2), QString()) << c.item;
        EXPECT_EQ(TextWithoutBracketCode(item), u(c.withoutCode)) << c.item;
    }
    EXPECT_EQ(CodeFromBracketText(u("Gato")).typeId(), QMetaType::Int);
    EXPECT_EQ(CodeFromBracketText(u("[7] Gato")).typeId(), QMetaType::QString);
}

TEST(TextHelpers, FindsCodedEntries)
{
    const QStringList codeFirst{u("- Todos"), u("[3]  Gato"), u("[12]  Cachorro")};
    const QStringList textFirst{u("- Todos"), u("Gato [3] "), u("Cachorro [12] ")};
    struct Case
    {
        const QStringList *list;
        bool textFirst;
        const char *code;
        int defaultIndex;
        int expected;
    };
    const QStringList empty;
    const Case cases[] = {
        {&codeFirst, false, "12", 0, 2},  {&textFirst, true, "12", 0, 2},
        {&codeFirst, false, "1", 0, 0}, // no match: the default, even with a head entry
        {&textFirst, true, "99", -1, -1}, {&codeFirst, true, "12", 5, 5}, // read the wrong way round: no entry matches
        {&empty, false, "12", 3, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IndexOfBracketCode(*c.list, u(c.code), c.defaultIndex, c.textFirst), c.expected) << c.code;
    }
}

TEST(TextHelpers, ListFromQueryBuildsCodedEntries)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(u("CREATE TABLE especies (id INT PRIMARY KEY, nome VARCHAR(40))"));
    TestDb::Exec(u("INSERT INTO especies VALUES (3, 'Gato'), (12, 'Cão')"));
    const QString sql = u("SELECT id, nome FROM especies ORDER BY id");
    struct Case
    {
        bool textFirst;
        const char *head;
        const char *textField;
        QStringList expected;
    };
    const Case cases[] = {
        {false, "", "", {u("[3] "), u("[12] ")}},
        {false, "Todas", "nome", {u("- Todas"), u("[3]  Gato"), u("[12]  Cão")}},
        {true, "", "nome", {u("Gato [3] "), u("Cão [12] ")}},
    };
    for (const Case &c : cases) {
        const QStringList list =
            ListFromQuery(TestDb::Database(), sql, u("id"), c.textFirst, u(c.head), u(c.textField));
        EXPECT_EQ(list, c.expected);
        EXPECT_EQ(IndexOfBracketCode(list, u("12"), -1, c.textFirst), list.size() - 1);
    }
    try {
        ListFromQuery(TestDb::Database(), u("SELECT id FROM nao_existe"), u("id"));
        FAIL() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u("nao_existe"))) << e.message().toStdString();
    }
}

} // namespace Teste_CodedItems
