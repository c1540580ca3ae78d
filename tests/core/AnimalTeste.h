// The data object the owning-list tests fill: a field of every kind, a calculated field and
// a counter of destroyed objects.
#pragma once

#include "core/DateHelpers.h"
#include "core/uObjList.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>

namespace ObjListTeste {

enum class TPorteTeste { Pequeno, Medio, Grande };

inline const QStringList &PorteTesteNames()
{
    static const QStringList names{QStringLiteral("Pequeno"), QStringLiteral("Medio"), QStringLiteral("Grande")};
    return names;
}

inline int g_destroyed = 0;

class TAnimalTesteDto : public TDto
{
public:
    // Counts the named objects only: the mirror's own prototype is never named.
    ~TAnimalTesteDto() override
    {
        if (!Nome.Value().isEmpty()) {
            ++g_destroyed;
        }
    }

    TInt64Field IdAnimal{this, "idAnimal", "Código", TKeyField::AutoInc, 0};
    TStringField Nome{this, "nome", "Nome do animal", TKeyField::Normal, "", 5};
    TIntegerField Idade{this, "idade", "Idade", TKeyField::Normal, 0};
    TCurrencyField VPeso{this, "vPeso", "Peso", TKeyField::Normal, Currency(), 3};
    TBooleanField Castrado{this, "castrado", "Castrado", TKeyField::Normal, false};
    TDateField DtNascimento{this, "dtNascimento", "Nascimento", TKeyField::Normal, Datas::ZeroDate()};
    TEnumField<TPorteTeste> Porte{this, "porte", "Porte", TKeyField::Normal, TPorteTeste::Medio, 7, PorteTesteNames()};
    TStringField Obs{this, "obs", "Observações", TKeyField::Normal, "", 2000};
    TIntegerField IdDono{this, "idDono", "", TKeyField::Normal, 0};
    TIntegerField Dobro{this, "dobro", "Dobro", TKeyField::Calculated, 0};
    TStringField SemColuna{this, "", "Sem coluna", TKeyField::Unknown, "", 0};

    // The doubled age of the object whose row is being calculated.
    void CalcFields(QAbstractItemModel *aDataSet) override
    {
        auto *model = qobject_cast<TObjLstModel *>(aDataSet);
        if (model != nullptr && model->CalcDto() != nullptr) {
            auto *dto = static_cast<TAnimalTesteDto *>(model->CalcDto());
            dto->Dobro.SetValueBySQL(dto->Idade.Value() * 2);
        }
    }

    QString GetTableName() const override { return QStringLiteral("animais"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TAnimalTesteDto>(); }
};

inline TAnimalTesteDto *NewAnimal(const QString &nome, int idade)
{
    auto *a = new TAnimalTesteDto;
    a->Nome.SetValue(nome);
    a->Idade.SetValue(idade);
    return a;
}

} // namespace ObjListTeste
