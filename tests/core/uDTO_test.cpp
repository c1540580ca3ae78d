// Data objects: field list order and lookup, the state machine, JSON, Clear, Clone and Assign;
// and the result records that business objects return.
#include "core/DateHelpers.h"
#include "core/uDTO.h"
#include "core/uReturnCustom.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace Teste_uDTO {

namespace {

enum class TPorteTeste { Pequeno, Medio, Grande };

const QStringList &PorteTesteNames()
{
    static const QStringList names{QStringLiteral("Pequeno"), QStringLiteral("Medio"), QStringLiteral("Grande")};
    return names;
}

class TPessoaTesteDto : public TDto
{
public:
    TInt64Field IdPessoa{this, "idPessoa", "Código", TKeyField::AutoInc, 0};
    TStringField Nome{this, "nome", "Nome", TKeyField::Normal, "", 60};
    TDateField DtCadastro{this, "dtCadastro", "Cadastro", TKeyField::Normal, Datas::ZeroDate()};

    QString GetTableName() const override { return QStringLiteral("pessoas"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TPessoaTesteDto>(); }
};

class TClienteTesteDto : public TPessoaTesteDto
{
public:
    TCurrencyField VLimite{this, "vLimite", "Limite", TKeyField::Normal, Currency(), 2};
    TBooleanField Ativo{this, "ativo", "Ativo", TKeyField::Normal, true};

    QString GetTableName() const override { return QStringLiteral("clientes"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TClienteTesteDto>(); }
};

class TClientePetTesteDto : public TClienteTesteDto
{
public:
    TIntegerField QtdePets{this, "qtdePets", "Pets", TKeyField::Normal, 0};
    TEnumField<TPorteTeste> Porte{this, "porte",          "Porte", TKeyField::Normal, TPorteTeste::Pequeno,
                                  10,   PorteTesteNames()};
    TTimeField HrVisita{this, "hrVisita", "Visita", TKeyField::Normal, QTime(0, 0)};
    TDateTimeField DtHrAlteracao{this, "dtHrAlteracao", "", TKeyField::Calculated, Datas::ZeroDateTime()};

    int calcCalls = 0;
    void CalcFields(QAbstractItemModel *) override { ++calcCalls; }
    QString GetTableName() const override { return QStringLiteral("clientes_pet"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TClientePetTesteDto>(); }
};

QStringList uDTOTestNames(const TDto &dto)
{
    QStringList names;
    for (const TDtoProperty &p : dto.Properties()) {
        names << p.Name + QLatin1Char('=') + p.Field->FieldName();
    }
    return names;
}

void uDTOTestFill(TClientePetTesteDto &d)
{
    d.IdPessoa.SetValue(7);
    d.Nome.SetValue(QString::fromUtf8("Ana \"Bia\" d'Ávila \\ ok"));
    d.DtCadastro.SetValue(QDate(2024, 2, 29));
    d.VLimite.SetValue(Currency::fromSql(QStringLiteral("1500.5")));
    d.Ativo.SetValue(false);
    d.QtdePets.SetValue(2);
    d.Porte.SetValue(TPorteTeste::Grande);
    d.HrVisita.SetValue(QTime(14, 30, 5));
    d.DtHrAlteracao.SetValue(QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)));
}

} // namespace

TEST(uDTO, FieldListHoldsOwnFieldsBeforeInheritedOnes)
{
    TClientePetTesteDto dto;
    EXPECT_EQ(uDTOTestNames(dto), QStringList({"QtdePets=qtdePets", "Porte=porte", "HrVisita=hrVisita",
                                               "DtHrAlteracao=dtHrAlteracao", "VLimite=vLimite", "Ativo=ativo",
                                               "IdPessoa=idPessoa", "Nome=nome", "DtCadastro=dtCadastro"}));
    for (const TDtoProperty &p : dto.Properties()) {
        EXPECT_EQ(p.Field->Parent(), &dto);
    }
    TPessoaTesteDto base;
    EXPECT_EQ(uDTOTestNames(base), QStringList({"IdPessoa=idPessoa", "Nome=nome", "DtCadastro=dtCadastro"}));
    EXPECT_EQ(dto.GetTableName(), QStringLiteral("clientes_pet"));
    EXPECT_EQ(base.GetTableName(), QStringLiteral("pessoas"));
}

TEST(uDTO, PropertyAndColumnLookupIgnoreLetterCase)
{
    TClientePetTesteDto dto;
    EXPECT_EQ(dto.PropertyByName("idpessoa"), &dto.IdPessoa);
    EXPECT_EQ(dto.PropertyByName("VLIMITE"), &dto.VLimite);
    EXPECT_EQ(dto.PropertyByName("QtdePets"), &dto.QtdePets);
    EXPECT_EQ(dto.PropertyByName("State"), nullptr);
    EXPECT_EQ(dto.PropertyByName(""), nullptr);
    EXPECT_EQ(dto.FieldByName("IDPESSOA"), &dto.IdPessoa);
    EXPECT_EQ(dto.FieldByName("porte"), &dto.Porte);
    EXPECT_EQ(dto.FieldByName("naoExiste"), nullptr);
}

TEST(uDTO, AFieldBuiltOutsideTheObjectIsNotListed)
{
    TPessoaTesteDto dto;
    {
        TStringField loose(&dto, "solto", "Solto", TKeyField::Normal, "", 10);
        EXPECT_EQ(loose.Parent(), &dto);
        EXPECT_EQ(dto.Properties().size(), 3);
        loose.SetValue("x");
        EXPECT_EQ(dto.State(), TState::Insert);
    }
    EXPECT_EQ(dto.Properties().size(), 3);
}

TEST(uDTO, StateMovesOnAsTheTableSays)
{
    using D = TClientePetTesteDto;
    // Each start state as the operations that lead to it.
    const std::function<void(D &)> reach[] = {
        [](D &) {},                           // New
        [](D &d) { d.Nome.SetValue("Ana"); }, // Insert
        [](D &d) {
            d.Nome.SetValue("Ana");
            d.MarkRecorded();
        }, // Ready
        [](D &d) {
            d.Nome.SetValue("Ana");
            d.MarkRecorded();
            d.Nome.SetValue("Bia");
        }, // Update
        [](D &d) {
            d.Nome.SetValue("Ana");
            d.MarkRecorded();
            d.SetForDeleting();
        }, // Delete
        [](D &d) {
            d.Nome.SetValue("Ana");
            d.MarkRecorded();
            d.MarkExcluded();
        }, // Excluded
    };
    const TState states[] = {TState::New,    TState::Insert, TState::Ready,
                             TState::Update, TState::Delete, TState::Excluded};
    using S = TState;
    struct Case
    {
        const char *event;
        std::function<void(D &)> act;
        TState expected[6]; // from New, Insert, Ready, Update, Delete, Excluded
    };
    const Case cases[] = {
        {"a field's value is set",
         [](D &d) { d.QtdePets.SetValue(5); },
         {S::Insert, S::Insert, S::Update, S::Update, S::Delete, S::Excluded}},
        {"a non-null field is set to its value",
         [](D &d) { d.IdPessoa.SetValue(d.IdPessoa.Value()); },
         {S::New, S::Insert, S::Ready, S::Update, S::Delete, S::Excluded}},
        {"SetForDeleting",
         [](D &d) { d.SetForDeleting(); },
         {S::New, S::Delete, S::Delete, S::Delete, S::Delete, S::Excluded}},
        {"SetIsNull",
         [](D &d) { d.Nome.SetIsNull(); },
         {S::New, S::Insert, S::Ready, S::Update, S::Delete, S::Excluded}},
        {"SetValueBySQL",
         [](D &d) { d.Nome.SetValueBySQL(QStringLiteral("Caio")); },
         {S::New, S::Insert, S::Ready, S::Update, S::Delete, S::Excluded}},
        {"Clear", [](D &d) { d.Clear(); }, {S::New, S::Insert, S::Ready, S::Update, S::Delete, S::Excluded}},
        {"FromJSON",
         [](D &d) { d.FromJSON(R"({"nome":"Caio","qtdePets":3})"); },
         {S::New, S::Insert, S::Ready, S::Update, S::Delete, S::Excluded}},
        {"read, inserted or updated by the table access",
         [](D &d) { d.MarkRecorded(); },
         {S::Ready, S::Ready, S::Ready, S::Ready, S::Ready, S::Ready}},
        {"deleted by the table access",
         [](D &d) { d.MarkExcluded(); },
         {S::Excluded, S::Excluded, S::Excluded, S::Excluded, S::Excluded, S::Excluded}},
    };
    for (const Case &c : cases) {
        for (int from = 0; from < 6; ++from) {
            D dto;
            reach[from](dto);
            ASSERT_EQ(dto.State(), states[from]);
            c.act(dto);
            EXPECT_EQ(int(dto.State()), int(c.expected[from])) << c.event << " from state " << from;
        }
    }
}

TEST(uDTO, ClearPutsEveryFieldToItsDefaultAndKeepsTheState)
{
    TClientePetTesteDto dto;
    uDTOTestFill(dto);
    dto.MarkRecorded();
    dto.Nome.SetIsNull();
    dto.Clear();
    EXPECT_EQ(dto.State(), TState::Ready);
    for (const TDtoProperty &p : dto.Properties()) {
        EXPECT_FALSE(p.Field->IsNull()) << p.Name.toStdString();
        EXPECT_EQ(p.Field->GetValue(), p.Field->GetDefaultValue()) << p.Name.toStdString();
    }
    EXPECT_TRUE(dto.Ativo.Value());
    EXPECT_EQ(dto.QtdePets.OldValue(), 2);
}

TEST(uDTO, ToStringIsTheFirstFieldsText)
{
    TPessoaTesteDto pessoa;
    EXPECT_EQ(pessoa.ToString(), QStringLiteral("0"));
    pessoa.IdPessoa.SetValue(42);
    EXPECT_EQ(pessoa.ToString(), QStringLiteral("42"));
    pessoa.IdPessoa.SetIsNull();
    EXPECT_EQ(pessoa.ToString(), QString());

    TClientePetTesteDto pet;
    EXPECT_EQ(pet.ToString(), QString());
    pet.QtdePets.SetValue(3);
    EXPECT_EQ(pet.ToString(), QStringLiteral("3"));
}

TEST(uDTO, ToJsonIsCompactInFieldOrderAndLeavesNullsOut)
{
    TClientePetTesteDto dto;
    uDTOTestFill(dto);
    const QString json = dto.ToJSON();
    EXPECT_EQ(json, QString::fromUtf8(R"({"qtdePets":2,"porte":2,"hrVisita":"14:30:05",)"
                                      R"("dtHrAlteracao":"2024-03-01 09:00:00","vLimite":1500.5,"ativo":false,)"
                                      R"("idPessoa":7,"nome":"Ana \"Bia\" d'Ávila \\ ok","dtCadastro":"2024-02-29"})"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(doc.object().value("nome").toString(), dto.Nome.Value());

    dto.Nome.SetIsNull();
    dto.VLimite.SetIsNull();
    EXPECT_FALSE(dto.ToJSON().contains(QLatin1String("nome")));
    EXPECT_FALSE(dto.ToJSON().contains(QLatin1String("vLimite")));

    TClientePetTesteDto empty;
    empty.IdPessoa.SetIsNull();
    EXPECT_EQ(empty.ToJSON(), QStringLiteral("{}"));

    TPessoaTesteDto control;
    control.Nome.SetValue(QString::fromUtf8("tab\there\nnova linha ") + QChar(u'\0') + QChar(0x1F));
    const QJsonDocument back = QJsonDocument::fromJson(control.ToJSON().toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(back.object().value("nome").toString(), control.Nome.Value());
}

TEST(uDTO, FromJsonLoadsWhatToJsonWrote)
{
    TClientePetTesteDto source;
    uDTOTestFill(source);
    source.MarkRecorded();
    TClientePetTesteDto copy;
    int notices = 0;
    copy.Nome.SetOnUpdateDataSetField([&](qint64, const QString &, const QVariant &, const QString &) { ++notices; });
    copy.FromJSON(source.ToJSON());
    EXPECT_EQ(copy.State(), TState::New);
    EXPECT_EQ(notices, 0);
    for (const TDtoProperty &p : copy.Properties()) {
        const TBaseField *s = source.FieldByName(p.Field->FieldName());
        EXPECT_EQ(p.Field->GetValueToSQL(), s->GetValueToSQL()) << p.Name.toStdString();
        EXPECT_FALSE(p.Field->IsNull()) << p.Name.toStdString();
    }
    EXPECT_EQ(copy.Porte.AsString(), QStringLiteral("Grande"));
}

TEST(uDTO, FromJsonMakesMissingAndNullMembersNull)
{
    TClientePetTesteDto dto;
    uDTOTestFill(dto);
    dto.FromJSON(R"({"idPessoa":9,"nome":null,"ativo":true,"dtCadastro":"2020-01-31","hrVisita":"07:08:09",)"
                 R"("dtHrAlteracao":"2020-01-31 10:11:12","vLimite":12.34,"porte":1})");
    EXPECT_EQ(dto.IdPessoa.Value(), 9);
    EXPECT_TRUE(dto.Nome.IsNull());
    EXPECT_TRUE(dto.QtdePets.IsNull());
    EXPECT_TRUE(dto.Ativo.Value());
    EXPECT_EQ(dto.DtCadastro.Value(), QDate(2020, 1, 31));
    EXPECT_EQ(dto.HrVisita.Value(), QTime(7, 8, 9));
    EXPECT_EQ(dto.DtHrAlteracao.Value(), QDateTime(QDate(2020, 1, 31), QTime(10, 11, 12)));
    EXPECT_EQ(dto.VLimite.Value(), Currency::fromSql(QStringLiteral("12.34")));
    EXPECT_EQ(dto.Porte.Value(), TPorteTeste::Medio);
}

TEST(uDTO, FromJsonOfSomethingElseChangesNothing)
{
    const char *cases[] = {"", "[1,2]", "{\"nome\":", "nome", "42"};
    for (const char *text : cases) {
        TClientePetTesteDto dto;
        uDTOTestFill(dto);
        const QString before = dto.ToJSON();
        EXPECT_THROW(dto.FromJSON(QString::fromUtf8(text)), Exception) << text;
        EXPECT_EQ(dto.ToJSON(), before) << text;
    }
    TClientePetTesteDto dto;
    EXPECT_THROW(dto.FromJSON(R"({"dtCadastro":"2021-02-30"})"), EConvertError);
}

TEST(uDTO, CloneIsANewObjectOfTheSameClassWithTheSameValues)
{
    TClientePetTesteDto dto;
    uDTOTestFill(dto);
    dto.MarkRecorded();
    dto.Nome.SetValue("Outro");
    dto.QtdePets.SetIsNull();
    const std::unique_ptr<TDto> clone = dto.Clone();
    auto *c = dynamic_cast<TClientePetTesteDto *>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->State(), TState::Update);
    EXPECT_EQ(c->Nome.Value(), QStringLiteral("Outro"));
    EXPECT_EQ(c->Nome.OldValue(), dto.Nome.OldValue());
    EXPECT_EQ(c->Nome.RecordedValue(), dto.Nome.RecordedValue());
    EXPECT_TRUE(c->QtdePets.IsNull());
    EXPECT_EQ(c->ToJSON(), dto.ToJSON());
    for (const TDtoProperty &p : c->Properties()) {
        EXPECT_EQ(p.Field->Parent(), c);
    }
    c->Nome.SetValue("Só no clone");
    EXPECT_EQ(dto.Nome.Value(), QStringLiteral("Outro"));

    const std::unique_ptr<TDto> fresh = dto.Create();
    EXPECT_NE(dynamic_cast<TClientePetTesteDto *>(fresh.get()), nullptr);
    EXPECT_EQ(fresh->State(), TState::New);
}

TEST(uDTO, AssignPutsAnObjectBackAsItsCopyWas)
{
    TClientePetTesteDto dto;
    const std::unique_ptr<TDto> novo = dto.Clone();
    uDTOTestFill(dto);
    dto.MarkRecorded();
    ASSERT_EQ(dto.State(), TState::Ready);
    dto.Assign(*novo);
    EXPECT_EQ(dto.State(), TState::New);
    EXPECT_EQ(dto.ToJSON(), novo->ToJSON());

    uDTOTestFill(dto);
    dto.MarkRecorded();
    dto.Nome.SetValue("Antes");
    const std::unique_ptr<TDto> antes = dto.Clone();
    dto.Nome.SetValue("Depois");
    dto.MarkRecorded();
    dto.Assign(*antes);
    EXPECT_EQ(dto.State(), TState::Update);
    EXPECT_EQ(dto.Nome.Value(), QStringLiteral("Antes"));
    EXPECT_EQ(dto.Nome.RecordedValue(), static_cast<const TClientePetTesteDto &>(*antes).Nome.RecordedValue());

    TPessoaTesteDto outra;
    EXPECT_THROW(dto.Assign(outra), Exception);
}

TEST(uDTO, OnCalcFieldsCallsTheClassHook)
{
    TClientePetTesteDto dto;
    ASSERT_TRUE(bool(dto.OnCalcFields()));
    dto.OnCalcFields()(nullptr);
    EXPECT_EQ(dto.calcCalls, 1);
    int other = 0;
    dto.SetOnCalcFields([&](QAbstractItemModel *) { ++other; });
    dto.OnCalcFields()(nullptr);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(dto.calcCalls, 1);
}

namespace {
struct TReturnTesteItem
{
    int n = 0;
};
} // namespace

} // namespace Teste_uDTO

// A stand-in for the owning list, enough to hold one in a result record (a specialisation lives in
// the template's own namespace).
template <> class TObjLst<Teste_uDTO::TReturnTesteItem> : public QList<Teste_uDTO::TReturnTesteItem>
{
};

namespace Teste_uDTO {

TEST(uReturnCustom, ClearLeavesAFailureWithoutMessage)
{
    TReturnBoolean b{false, true, "ok"};
    TReturnInteger i{false, 5, "ok"};
    TReturnInt64 l{false, qint64(1) << 40, "ok"};
    TReturnString s{false, "valor", "ok"};
    TReturnObjLst<TReturnTesteItem> o{false, std::make_shared<TObjLst<TReturnTesteItem>>(), "ok"};
    TReturnList<int> p{false, std::make_shared<QList<int>>(QList<int>{1, 2}), "ok"};
    const std::weak_ptr<TObjLst<TReturnTesteItem>> held = o.Value;
    const std::shared_ptr<QList<int>> callerKeeps = p.Value;

    b.Clear();
    i.Clear();
    l.Clear();
    s.Clear();
    o.Clear();
    p.Clear();
    EXPECT_TRUE(b.HasError && !b.Value && b.Mensage.isEmpty());
    EXPECT_TRUE(i.HasError && i.Value == 0 && i.Mensage.isEmpty());
    EXPECT_TRUE(l.HasError && l.Value == 0 && l.Mensage.isEmpty());
    EXPECT_TRUE(s.HasError && s.Value.isEmpty() && s.Mensage.isEmpty());
    EXPECT_TRUE(o.HasError && !o.Value && o.Mensage.isEmpty());
    EXPECT_TRUE(p.HasError && !p.Value && p.Mensage.isEmpty());
    // The record forgets its list; one that the caller still holds lives on.
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(callerKeeps->size(), 2);

    const TReturnBoolean fresh;
    EXPECT_TRUE(fresh.HasError && !fresh.Value && fresh.Mensage.isEmpty());
}

} // namespace Teste_uDTO
