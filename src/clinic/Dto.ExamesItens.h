// One item of a catalogue exam (a row of exames_itens): the value the exam measures, its order
// number as the user gives it, and its reference intervals as free text of any length.
#pragma once

#include "core/uDTO.h"

#include <QString>
#include <memory>

namespace DtoExamesItens {

// Only the name has a caption, so a grid of items shows the one column "Nome". The order number
// is not unique within an exam, and reading the items does not sort by it.
class TExamesItensDto : public TDto
{
public:
    TIntegerField IdExameItem{this, QStringLiteral("idExameItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    TStringField IntervaloRef{this, QStringLiteral("intervaloRef"), QString(), TKeyField::Normal, QString(), -1};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoExamesItens
