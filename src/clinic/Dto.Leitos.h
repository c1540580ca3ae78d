// A bed of the hospitalisation area: a key and an identification (not unique).
#pragma once

#include "core/uDTO.h"

#include <QString>
#include <memory>

class TLeitosDto : public TDto
{
public:
    TIntegerField IdLeito{this, QStringLiteral("idLeito"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    // Longer text is cut to the column's 30 characters.
    TStringField Identificacao{
        this, QStringLiteral("identificacao"), QStringLiteral("Identificação"), TKeyField::Normal, QString(), 30};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
