// One owner of a pet: a row of table pets_proprietarios, which links a pet to a person. A pet
// may have several owners, all equal (no main owner, no order). The owner's name and contacts
// come from the person's row and are never written.
#pragma once

#include "core/uDTO.h"

class TPetsProprietariosDto : public TDto
{
public:
    // No caption: the pet's number stays hidden in grids of owners.
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::PrimaryKey, 0};
    TIntegerField IdPessoa{this, QStringLiteral("idPessoa"), QStringLiteral("ID"), TKeyField::PrimaryKey, 0};
    TStringField RazaoSocial{
        this, QStringLiteral("razaoSocial"), QStringLiteral("Nome"), TKeyField::ForeignField, QString(), 60};
    // The person's phone and mobile joined by " / ".
    TStringField Contatos{
        this, QStringLiteral("contatos"), QStringLiteral("Contatos"), TKeyField::ForeignField, QString(), 33};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
