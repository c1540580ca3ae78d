// A customer's animal: one row of table pets. Species and breed keep 30 characters although
// their columns hold 50, so every list and grid of pets shows them at that length.
#pragma once

#include "core/uDTO.h"

class TPetsDto : public TDto
{
public:
    TIntegerField IdPet{this, QStringLiteral("idPet"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    TStringField Especie{this, QStringLiteral("especie"), QStringLiteral("Especie"), TKeyField::Normal, QString(), 30};
    TStringField Raca{this, QStringLiteral("raca"), QStringLiteral("Raca"), TKeyField::Normal, QString(), 30};
    // "M" male, "F" female.
    TStringField Sexo{this, QStringLiteral("sexo"), QStringLiteral("Sexo"), TKeyField::Normal, QString(), 1};
    TStringField Pelagem{this, QStringLiteral("pelagem"), QStringLiteral("Pelagem"), TKeyField::Normal, QString(), 300};
    TDateField DtNascimento{this, QStringLiteral("dtNascimento"), QStringLiteral("Nascimento"), TKeyField::Normal,
                            QDate()};
    // Empty while the pet lives.
    TDateField DtObito{this, QStringLiteral("dtObito"), QStringLiteral("Óbito"), TKeyField::Normal, QDate()};
    TStringField Chip{this, QStringLiteral("chip"), QStringLiteral("Chip"), TKeyField::Normal, QString(), 20};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
