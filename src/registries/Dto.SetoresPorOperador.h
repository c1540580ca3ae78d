// An operator's link to a sector and to the person the operator is: one row of
// setores_por_operador, with the person's name read from the join.
#pragma once

#include "core/uDTO.h"

class TSetoresPorOperadorDto : public TDto
{
public:
    TIntegerField IdOperador{this, QStringLiteral("idOperador"), QStringLiteral("Operador"), TKeyField::PrimaryKey, 0};
    TIntegerField IdSetor{this, QStringLiteral("idSetor"), QStringLiteral("Setor"), TKeyField::PrimaryKey, 0};
    TIntegerField IdPessoa{this, QStringLiteral("idPessoa"), QStringLiteral("Pessoa"), TKeyField::Normal, 0};
    TStringField RazaoSocial{
        this, QStringLiteral("razaoSocial"), QStringLiteral("Razão Social"), TKeyField::ForeignField, QString(), 60};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
