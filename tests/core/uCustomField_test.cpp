// Field values: setting, nulls, loading, literals and display texts, and every field type
// and every awkward text through the real server.
#include "core/DateHelpers.h"
#include "core/uCustomField.h"
#include "core/uDTO.h"

#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_uCustomField {

namespace {

enum class TCorTeste { Azul, Verde, Vermelho };

const QStringList &CorTesteNames()
{
    static const QStringList names{QStringLiteral("Azul"), QStringLiteral("Verde"), QStringLiteral("Vermelho")};
    return names;
}

class TTodosTiposDto : public TDto
{
public:
    TInt64Field Id{this, "id", "Código", TKeyField::AutoInc, 0};
    TStringField Nome{this, "nome", "Nome", TKeyField::Normal, "", 40};
    TIntegerField Qtde{this, "qtde", "Qtde", TKeyField::Normal, 0};
    TCurrencyField VValor{this, "vValor", "Valor", TKeyField::Normal, Currency(), 2};
    TBooleanField Ativo{this, "ativo", "Ativo", TKeyField::Normal, false};
    TDateField DtBase{this, "dtBase", "Data", TKeyField::Normal, Datas::ZeroDate()};
    TTimeField HrBase{this, "hrBase", "Hora", TKeyField::Normal, QTime(0, 0)};
    TDateTimeField DtHr{this, "dtHr", "Data e hora", TKeyField::Normal, Datas::ZeroDateTime()};
    TEnumField<TCorTeste> Cor{this, "cor", "Cor", TKeyField::Normal, TCorTeste::Azul, 10, CorTesteNames()};

    QString GetTableName() const override { return QStringLiteral("todos_tipos"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TTodosTiposDto>(); }
};

Currency Amount(const char *text)
{
    return Currency::fromSql(QString::fromLatin1(text));
}

QString WithNul(const char *before, const char *after)
{
    return QString::fromUtf8(before) + QChar(u'\0') + QString::fromUtf8(after);
}

struct Notice
{
    qint64 regId = -1;
    QString fieldName;
    QVariant value;
    QString enumName;
};

} // namespace

TEST(uCustomField, LiteralsAndDisplayTexts)
{
    struct Case
    {
        const char *what;
        std::function<TBaseField &(TTodosTiposDto &)> set;
        QString literal;
        QString display;
    };
    const Case cases[] = {
        {"apostrophe",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Nome.SetValue("O'Brien");
             return d.Nome;
         },
         "'O''Brien'", "O'Brien"},
        {"backslashes",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Nome.SetValue("C:\\dir\\");
             return d.Nome;
         },
         "'C:\\\\dir\\\\'", "C:\\dir\\"},
        {"NUL",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Nome.SetValue(WithNul("a", "b"));
             return d.Nome;
         },
         "'a\\0b'", WithNul("a", "b")},
        {"empty text",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Nome.SetValue("");
             return d.Nome;
         },
         "''", ""},
        {"negative integer",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Qtde.SetValue(-12);
             return d.Qtde;
         },
         "-12", "-12"},
        {"int64",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Id.SetValue(1234567890123LL);
             return d.Id;
         },
         "1234567890123", "1234567890123"},
        {"amount without trailing zero",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.VValor.SetValue(Amount("10.50"));
             return d.VValor;
         },
         "10.5", "10,5"},
        {"amount, no thousands separator",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.VValor.SetValue(Amount("1234567.89"));
             return d.VValor;
         },
         "1234567.89", "1234567,89"},
        {"negative amount",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.VValor.SetValue(Amount("-0.05"));
             return d.VValor;
         },
         "-0.05", "-0,05"},
        {"whole amount",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.VValor.SetValue(Currency(12));
             return d.VValor;
         },
         "12", "12"},
        {"true",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Ativo.SetValue(true);
             return d.Ativo;
         },
         "'S'", "S"},
        {"false",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Ativo.SetValue(false);
             return d.Ativo;
         },
         "'N'", "N"},
        {"date",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.DtBase.SetValue(QDate(2019, 5, 31));
             return d.DtBase;
         },
         "'2019-05-31'", "31/05/2019"},
        {"time",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.HrBase.SetValue(QTime(8, 5));
             return d.HrBase;
         },
         "'08:05:00'", "08:05:00"},
        {"afternoon",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.HrBase.SetValue(QTime(17, 4, 3));
             return d.HrBase;
         },
         "'17:04:03'", "17:04:03"},
        {"date-time",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.DtHr.SetValue(QDateTime(QDate(2019, 5, 31), QTime(23, 59, 58)));
             return d.DtHr;
         },
         "'2019-05-31 23:59:58'", "31/05/2019 23:59:58"},
        {"enumeration",
         [](TTodosTiposDto &d) -> TBaseField & {
             d.Cor.SetValue(TCorTeste::Vermelho);
             return d.Cor;
         },
         "2", "Vermelho"},
        {"null date renders its default", [](TTodosTiposDto &d) -> TBaseField & { return d.DtBase; }, "'1899-12-30'",
         "30/12/1899"},
    };
    for (const Case &c : cases) {
        TTodosTiposDto dto;
        const TBaseField &f = c.set(dto);
        EXPECT_EQ(f.GetValueToSQL(), c.literal) << c.what;
        EXPECT_EQ(f.ToString(), c.display) << c.what;
        EXPECT_EQ(f.ToKey(), QLatin1Char('[') + c.display + QLatin1String("] ")) << c.what;
    }
}

TEST(uCustomField, RecordedLiteralFollowsMarkRecordedNotTheCurrentValue)
{
    TTodosTiposDto dto;
    dto.Nome.SetValue("antes");
    dto.MarkRecorded();
    dto.Nome.SetValue("depois");
    EXPECT_EQ(dto.Nome.GetRecordedValueToSQL(), QStringLiteral("'antes'"));
    EXPECT_EQ(dto.Nome.GetValueToSQL(), QStringLiteral("'depois'"));
    EXPECT_EQ(dto.Nome.OldValue(), QStringLiteral("antes"));
}

TEST(uCustomField, CurrencyIsRoundedByTheAbntRuleWhenSet)
{
    struct Case
    {
        const char *input;
        qint16 decimals;
        const char *expected;
    };
    const Case cases[] = {
        {"2.345", 2, "2.34"},    {"2.355", 2, "2.36"},   {"2.3451", 2, "2.35"},  {"2.3449", 2, "2.34"},
        {"-2.345", 2, "-2.34"},  {"-2.355", 2, "-2.36"}, {"0.015", 2, "0.02"},   {"0.005", 2, "0"},
        {"2.5", 0, "2"},         {"3.5", 0, "4"},        {"1.2345", 3, "1.234"}, {"1.2355", 3, "1.236"},
        {"9.9999", 4, "9.9999"},
    };
    for (const Case &c : cases) {
        TCurrencyField f(nullptr, "v", "Valor", TKeyField::Normal, Currency(), c.decimals);
        f.SetValue(Amount(c.input));
        EXPECT_EQ(f.Value(), Amount(c.expected)) << c.input << " to " << c.decimals;
    }
}

TEST(uCustomField, StringKeepsItsSizeInCharacters)
{
    struct Case
    {
        qint32 size;
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {10, "ABCDEFGHIJKLMNO", "ABCDEFGHIJ"},
        {-1, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {0, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {3, QString::fromUtf8("ab\xF0\x9F\x90\xB6z"), QString::fromUtf8("ab\xF0\x9F\x90\xB6")},
        {5, QString::fromUtf8("Ração animal"), QString::fromUtf8("Ração")},
    };
    for (const Case &c : cases) {
        TStringField f(nullptr, "t", "Texto", TKeyField::Normal, "", c.size);
        f.SetValue(c.input);
        EXPECT_EQ(f.Value(), c.expected) << c.size;
    }
}

TEST(uCustomField, SetValueNotifiesAndMovesTheStateOnlyOnAChange)
{
    TTodosTiposDto dto;
    QList<Notice> notices;
    for (const TDtoProperty &p : dto.Properties()) {
        p.Field->SetRegId(7);
        p.Field->SetOnUpdateDataSetField([&](qint64 r, const QString &n, const QVariant &v, const QString &e) {
            notices.append(Notice{r, n, v, e});
        });
    }

    // A null field set to its default value: a change.
    dto.Qtde.SetValue(0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].regId, 7);
    EXPECT_EQ(notices[0].fieldName, QStringLiteral("qtde"));
    EXPECT_EQ(notices[0].value, QVariant(0));
    EXPECT_TRUE(notices[0].enumName.isEmpty());
    EXPECT_EQ(dto.State(), TState::Insert);
    EXPECT_FALSE(dto.Qtde.IsNull());

    dto.MarkRecorded();
    dto.Qtde.SetValue(0);
    dto.Id.SetValue(0); // an AutoInc key starts not null: the same value is no change
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(dto.State(), TState::Ready);

    // An amount that rounds to the current one is no change either.
    dto.VValor.SetValue(Amount("1.5"));
    dto.MarkRecorded();
    notices.clear();
    dto.VValor.SetValue(Amount("1.501"));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(dto.State(), TState::Ready);

    dto.Cor.SetValue(TCorTeste::Verde);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].value, QVariant(1));
    EXPECT_EQ(notices[0].enumName, QStringLiteral("Verde"));
    EXPECT_EQ(dto.Cor.OldValue(), TCorTeste::Azul);
    EXPECT_EQ(dto.State(), TState::Update);
}

TEST(uCustomField, AnExcludedObjectIgnoresEverySetValue)
{
    TTodosTiposDto dto;
    dto.Nome.SetValue("Ana");
    dto.MarkRecorded();
    dto.MarkExcluded();
    int notices = 0;
    dto.Nome.SetOnUpdateDataSetField([&](qint64, const QString &, const QVariant &, const QString &) { ++notices; });
    dto.Nome.SetValue("Bia");
    dto.Qtde.SetValue(3);
    EXPECT_EQ(dto.Nome.Value(), QStringLiteral("Ana"));
    EXPECT_TRUE(dto.Qtde.IsNull());
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(dto.State(), TState::Excluded);
}

TEST(uCustomField, NullClearAndNew)
{
    TTodosTiposDto dto;
    dto.Nome.SetValue("Ana");
    dto.MarkRecorded();
    QList<Notice> notices;
    dto.Nome.SetOnUpdateDataSetField([&](qint64 r, const QString &n, const QVariant &v, const QString &e) {
        notices.append(Notice{r, n, v, e});
    });

    dto.Nome.SetIsNull();
    EXPECT_TRUE(dto.Nome.IsNull());
    EXPECT_EQ(dto.Nome.Value(), QString());
    EXPECT_EQ(dto.Nome.OldValue(), QStringLiteral("Ana"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_FALSE(notices[0].value.isValid());
    EXPECT_EQ(dto.State(), TState::Ready);

    dto.Qtde.SetValue(5);
    dto.Qtde.ClearValue();
    EXPECT_FALSE(dto.Qtde.IsNull());
    EXPECT_EQ(dto.Qtde.Value(), 0);
    EXPECT_EQ(dto.Qtde.OldValue(), 5);
    EXPECT_EQ(notices.size(), 1);

    dto.DtBase.SetValue(QDate(2020, 1, 2));
    dto.DtBase.MarkRecorded();
    dto.DtBase.SetIsNew();
    EXPECT_TRUE(dto.DtBase.IsNull());
    EXPECT_EQ(dto.DtBase.Value(), Datas::ZeroDate());
    EXPECT_EQ(dto.DtBase.OldValue(), Datas::ZeroDate());
    EXPECT_EQ(dto.DtBase.RecordedValue(), Datas::ZeroDate());
}

TEST(uCustomField, PrimaryKeyIsRefusedWhereItMakesNoSense)
{
    struct Case
    {
        std::function<void()> build;
        QString message;
    };
    const Case cases[] = {
        {[] { TCurrencyField f(nullptr, "v", "V", TKeyField::PrimaryKey, Currency(), 2); },
         "TCurrencyField não pode ser TKeyField.PrimaryKey"},
        {[] { TBooleanField f(nullptr, "b", "B", TKeyField::PrimaryKey, false); },
         "TBooleanField não pode ser TKeyField.PrimaryKey"},
        {[] { TEnumField<TCorTeste> f(nullptr, "e", "E", TKeyField::PrimaryKey, TCorTeste::Azul, 1, {}); },
         "TEnumField<T> não pode ser TKeyField.PrimaryKey"},
    };
    for (const Case &c : cases) {
        try {
            c.build();
            ADD_FAILURE() << "built: " << c.message.toStdString();
        } catch (const ENotImplemented &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_NO_THROW((TIntegerField(nullptr, "i", "I", TKeyField::PrimaryKey, 0)));
}

TEST(uCustomField, SetValueBySQLConvertsOrRaisesAndKeepsTheField)
{
    struct Case
    {
        const char *what;
        std::function<TBaseField &(TTodosTiposDto &)> field;
        QVariant input;
        QString literal; // expected literal after loading; empty when it must raise
        QString error;   // exact message, when the text is fixed
    };
    const Case cases[] = {
        {"enum from int", [](TTodosTiposDto &d) -> TBaseField & { return d.Cor; }, QVariant(1), "1", ""},
        {"enum from longlong", [](TTodosTiposDto &d) -> TBaseField & { return d.Cor; }, QVariant(qlonglong(2)), "2",
         ""},
        {"enum from text", [](TTodosTiposDto &d) -> TBaseField & { return d.Cor; }, QVariant(QStringLiteral("1")), "",
         "ENUMERATOR: O valor informado não é um inteiro"},
        {"enum from date", [](TTodosTiposDto &d) -> TBaseField & { return d.Cor; }, QVariant(QDate(2020, 1, 1)), "",
         "ENUMERATOR: O valor informado não é um inteiro"},
        {"boolean from S", [](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; }, QVariant(QStringLiteral("s")),
         "'S'", ""},
        {"boolean from N", [](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; }, QVariant(QStringLiteral("N")),
         "'N'", ""},
        {"boolean from other text", [](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; },
         QVariant(QStringLiteral("SIM")), "'N'", ""},
        {"boolean from bool", [](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; }, QVariant(true), "'S'", ""},
        {"boolean from integer", [](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; }, QVariant(1), "",
         "BOLEANO: O valor informado não é uma string válida"},
        {"integer from text", [](TTodosTiposDto &d) -> TBaseField & { return d.Qtde; }, QVariant(QStringLiteral("42")),
         "42", ""},
        {"integer from letters", [](TTodosTiposDto &d) -> TBaseField & { return d.Qtde; },
         QVariant(QStringLiteral("4a")), "", ""},
        {"integer out of range", [](TTodosTiposDto &d) -> TBaseField & { return d.Qtde; }, QVariant(qlonglong(1) << 40),
         "", ""},
        {"int64", [](TTodosTiposDto &d) -> TBaseField & { return d.Id; }, QVariant(qlonglong(1) << 40), "1099511627776",
         ""},
        {"amount from high-precision text", [](TTodosTiposDto &d) -> TBaseField & { return d.VValor; },
         QVariant(QStringLiteral("10.5000")), "10.5", ""},
        {"amount from double", [](TTodosTiposDto &d) -> TBaseField & { return d.VValor; }, QVariant(10.35), "10.35",
         ""},
        {"amount from text with comma", [](TTodosTiposDto &d) -> TBaseField & { return d.VValor; },
         QVariant(QStringLiteral("10,5")), "", ""},
        {"date from date-time", [](TTodosTiposDto &d) -> TBaseField & { return d.DtBase; },
         QVariant(QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6))), "'2021-02-03'", ""},
        {"date from text", [](TTodosTiposDto &d) -> TBaseField & { return d.DtBase; },
         QVariant(QStringLiteral("2021-02-28")), "'2021-02-28'", ""},
        {"impossible date", [](TTodosTiposDto &d) -> TBaseField & { return d.DtBase; },
         QVariant(QStringLiteral("2021-02-30")), "", ""},
        {"time from text", [](TTodosTiposDto &d) -> TBaseField & { return d.HrBase; },
         QVariant(QStringLiteral("23:00:01")), "'23:00:01'", ""},
        {"date-time from text", [](TTodosTiposDto &d) -> TBaseField & { return d.DtHr; },
         QVariant(QStringLiteral("2021-02-03 04:05:06")), "'2021-02-03 04:05:06'", ""},
    };
    for (const Case &c : cases) {
        TTodosTiposDto dto;
        dto.MarkRecorded();
        TBaseField &f = c.field(dto);
        int notices = 0;
        f.SetOnUpdateDataSetField([&](qint64, const QString &, const QVariant &, const QString &) { ++notices; });
        const QString before = f.GetValueToSQL();
        const QVariant oldBefore = f.GetOldValue();
        if (c.literal.isEmpty()) {
            try {
                f.SetValueBySQL(c.input);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const EConvertError &e) {
                if (!c.error.isEmpty()) {
                    EXPECT_EQ(e.message(), c.error) << c.what;
                }
            }
            EXPECT_EQ(f.GetValueToSQL(), before) << c.what;
            EXPECT_TRUE(f.IsNull()) << c.what;
        } else {
            f.SetValueBySQL(c.input);
            EXPECT_EQ(f.GetValueToSQL(), c.literal) << c.what;
            EXPECT_FALSE(f.IsNull()) << c.what;
        }
        EXPECT_EQ(f.GetOldValue(), oldBefore) << c.what;
        EXPECT_EQ(notices, 0) << c.what;
        EXPECT_EQ(dto.State(), TState::Ready) << c.what;
    }
}

TEST(uCustomField, EnumerationByName)
{
    TTodosTiposDto dto;
    EXPECT_TRUE(dto.Cor.StrToEnum("vermelho"));
    EXPECT_EQ(dto.Cor.Value(), TCorTeste::Vermelho);
    EXPECT_EQ(dto.Cor.AsString(), QStringLiteral("Vermelho"));
    EXPECT_EQ(dto.Cor.AsInteger(), 2);
    EXPECT_EQ(dto.State(), TState::Insert);

    EXPECT_FALSE(dto.Cor.StrToEnum("Roxo"));
    EXPECT_EQ(dto.Cor.Value(), TCorTeste::Vermelho);
}

TEST(uCustomField, CloneCopiesEveryAttributeAndValue)
{
    TTodosTiposDto dto;
    dto.VValor.SetValue(Amount("3.25"));
    dto.MarkRecorded();
    dto.VValor.SetValue(Amount("4.5"));
    dto.VValor.SetRegId(9);
    int notices = 0;
    dto.VValor.SetOnUpdateDataSetField([&](qint64, const QString &, const QVariant &, const QString &) { ++notices; });

    const std::unique_ptr<TBaseField> clone = dto.VValor.Clone();
    auto *c = dynamic_cast<TCurrencyField *>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), &dto);
    EXPECT_EQ(c->FieldName(), QStringLiteral("vValor"));
    EXPECT_EQ(c->DisplayField(), QStringLiteral("Valor"));
    EXPECT_EQ(c->KeyField(), TKeyField::Normal);
    EXPECT_EQ(c->FieldType(), TFieldType::Currency);
    EXPECT_EQ(c->MaxSize(), 19);
    EXPECT_EQ(c->QtdeDecimals(), 2);
    EXPECT_EQ(c->RegId(), 9);
    EXPECT_EQ(c->Value(), Amount("4.5"));
    EXPECT_EQ(c->OldValue(), Amount("3.25"));
    EXPECT_EQ(c->RecordedValue(), Amount("3.25"));
    EXPECT_FALSE(c->IsNull());
    // The clone is not one of the object's fields and does not call the original's handler.
    EXPECT_EQ(dto.Properties().size(), 9);
    c->SetValue(Amount("7"));
    EXPECT_EQ(notices, 0);

    auto enumClone = dto.Cor.Clone();
    auto *e = dynamic_cast<TEnumField<TCorTeste> *>(enumClone.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Names(), CorTesteNames());
}

TEST(uCustomField, TypeSizeAndNullAtConstruction)
{
    struct Case
    {
        std::function<TBaseField &(TTodosTiposDto &)> field;
        TFieldType type;
        qint32 maxSize;
        bool isNull;
    };
    const Case cases[] = {
        {[](TTodosTiposDto &d) -> TBaseField & { return d.Id; }, TFieldType::Int64, 18, false},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.Nome; }, TFieldType::String, 40, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.Qtde; }, TFieldType::Integer, 9, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.VValor; }, TFieldType::Currency, 19, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.Ativo; }, TFieldType::Boolean, 5, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.DtBase; }, TFieldType::Date, 10, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.HrBase; }, TFieldType::Time, 8, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.DtHr; }, TFieldType::DateTime, 19, true},
        {[](TTodosTiposDto &d) -> TBaseField & { return d.Cor; }, TFieldType::Enum, 10, true},
    };
    TTodosTiposDto dto;
    for (const Case &c : cases) {
        const TBaseField &f = c.field(dto);
        EXPECT_EQ(f.FieldType(), c.type) << f.FieldName().toStdString();
        EXPECT_EQ(f.MaxSize(), c.maxSize) << f.FieldName().toStdString();
        EXPECT_EQ(f.IsNull(), c.isNull) << f.FieldName().toStdString();
        EXPECT_EQ(f.QtdeDecimals(), c.type == TFieldType::Currency ? 2 : 0) << f.FieldName().toStdString();
        EXPECT_EQ(f.RegId(), 0);
    }
}

namespace {

QSqlQuery uCustomFieldTestExec(const QString &sql)
{
    QSqlQuery q(TestDb::Database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

} // namespace

// Every field type written with the literals it renders and loaded back from what the server
// returns gives the same values.
TEST(uCustomField, EveryTypeRoundTripsThroughTheServer)
{
    REQUIRE_TEST_DB();
    TestDb::Exec("DROP TABLE IF EXISTS todos_tipos");
    TestDb::Exec("CREATE TABLE todos_tipos (id BIGINT NOT NULL PRIMARY KEY, nome VARCHAR(40), qtde INT, "
                 "vValor DECIMAL(15,2), ativo CHAR(1), dtBase DATE, hrBase TIME, dtHr DATETIME, cor INT) "
                 "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    struct Case
    {
        qint64 id;
        QString nome;
        qint32 qtde;
        const char *valor;
        bool ativo;
        QDate data;
        QTime hora;
        QDateTime dataHora;
        TCorTeste cor;
    };
    const Case cases[] = {
        {1, "Ração Golden 15kg", 3, "189.9", true, QDate(2019, 5, 31), QTime(8, 5),
         QDateTime(QDate(2019, 5, 31), QTime(23, 59, 58)), TCorTeste::Verde},
        {9000000000000000000LL, "", -2147483647 - 1, "-0.01", false, Datas::ZeroDate(), QTime(0, 0),
         Datas::ZeroDateTime(), TCorTeste::Azul},
        {3, "Tosa 'especial' \\ 🐶", 2147483647, "9999999999999.99", true, QDate(2024, 2, 29), QTime(23, 59, 59),
         QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1)), TCorTeste::Vermelho},
    };
    for (const Case &c : cases) {
        TTodosTiposDto out;
        out.Id.SetValue(c.id);
        out.Nome.SetValue(c.nome);
        out.Qtde.SetValue(c.qtde);
        out.VValor.SetValue(Amount(c.valor));
        out.Ativo.SetValue(c.ativo);
        out.DtBase.SetValue(c.data);
        out.HrBase.SetValue(c.hora);
        out.DtHr.SetValue(c.dataHora);
        out.Cor.SetValue(c.cor);
        QStringList columns, values;
        for (const TDtoProperty &p : out.Properties()) {
            columns << QLatin1Char('`') + p.Field->FieldName() + QLatin1Char('`');
            values << p.Field->GetValueToSQL();
        }
        uCustomFieldTestExec(QStringLiteral("INSERT INTO todos_tipos (%1) VALUES (%2)")
                                 .arg(columns.join(QLatin1String(", ")), values.join(QLatin1String(", "))));

        QSqlQuery q = uCustomFieldTestExec(QStringLiteral("SELECT * FROM todos_tipos WHERE id = %1").arg(c.id));
        ASSERT_TRUE(q.next()) << c.id;
        TTodosTiposDto in;
        for (const TDtoProperty &p : in.Properties()) {
            p.Field->SetValueBySQL(q.value(p.Field->FieldName()));
        }
        EXPECT_EQ(in.State(), TState::New);
        for (const TDtoProperty &p : in.Properties()) {
            const TBaseField *sent = out.FieldByName(p.Field->FieldName());
            EXPECT_EQ(p.Field->GetValueToSQL(), sent->GetValueToSQL()) << c.id << " " << p.Name.toStdString();
            EXPECT_EQ(p.Field->ToString(), sent->ToString()) << c.id << " " << p.Name.toStdString();
            EXPECT_FALSE(p.Field->IsNull());
        }
        EXPECT_EQ(in.Nome.Value(), c.nome);
        EXPECT_EQ(in.VValor.Value(), Amount(c.valor));
        EXPECT_EQ(in.DtHr.Value(), c.dataHora);
    }
}

// Whatever a user types, the literal a field renders is one string literal that the server
// reads back as exactly that text.
TEST(uCustomField, TextLiteralsAreSafeForAnyText)
{
    REQUIRE_TEST_DB();
    TestDb::Exec("DROP TABLE IF EXISTS textos");
    TestDb::Exec("CREATE TABLE textos (id INT NOT NULL PRIMARY KEY, texto TEXT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    const QString cases[] = {
        "O'Brien",
        "'",
        "''",
        "\\",
        "\\'",
        "'\\",
        "termina com barra \\",
        "\\0 barra e zero",
        "\\n \\t \\Z \\b \\%",
        "\\%\\_ curingas",
        WithNul("antes", "depois"),
        WithNul("", ""),
        WithNul("x', 1); DROP TABLE textos; -- ", ""),
        "'); DROP TABLE textos; -- ",
        "\\'); DROP TABLE textos; #",
        "a' OR '1'='1",
        "-- comentário",
        "/* comentário */ */ /*",
        "# cerquilha",
        "\"aspas duplas\" `crase`",
        "linha 1\r\nlinha 2\ttab",
        QString(QChar(0x1A)) + "ctrl-z",
        "Ração, Pão, Açaí, ÁÉÍÓÚ ãõ ü ñ",
        "日本語 中文 한국어",
        QString::fromUtf8("Pets \xF0\x9F\x90\xB6\xF0\x9F\x90\xB1 emoji"),
        QString::fromUtf8("\xE2\x80\x9C"
                          "aspas tipográficas\xE2\x80\x9D \xCA\xBC modificador"),
        QString::fromUtf8("\xEF\xBC\x87 apóstrofo largo"),
        "%_",
        "",
    };
    int id = 0;
    for (const QString &text : cases) {
        ++id;
        TStringField f(nullptr, "texto", "Texto", TKeyField::Normal, "", -1);
        f.SetValue(text);
        const QString literal = f.GetValueToSQL();
        uCustomFieldTestExec(QStringLiteral("INSERT INTO textos (id, texto) VALUES (%1, %2)").arg(id).arg(literal));
        QSqlQuery q =
            uCustomFieldTestExec(QStringLiteral("SELECT texto, %1 FROM textos WHERE id = %2").arg(literal).arg(id));
        ASSERT_TRUE(q.next()) << id;
        EXPECT_EQ(q.value(0).toString(), text) << id << ": " << literal.toStdString();
        EXPECT_EQ(q.value(1).toString(), text) << id << ": " << literal.toStdString();

        // A filter built from the same literal finds exactly that row.
        QSqlQuery w = uCustomFieldTestExec(
            QStringLiteral("SELECT id FROM textos WHERE texto = %1 COLLATE utf8mb4_bin").arg(literal));
        ASSERT_TRUE(w.next()) << id;
        EXPECT_EQ(w.value(0).toInt(), id);
        EXPECT_FALSE(w.next()) << id;
    }
    QSqlQuery count = uCustomFieldTestExec("SELECT COUNT(*) FROM textos");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), id);
}

} // namespace Teste_uCustomField
