// One vaccine of a vaccination plan (a row of planos_vacinacao_itens): the product of the kind
// Aplicação, its dose and its interval, plain numbers without a unit.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QString>
#include <memory>

namespace DtoPlanosVacinacaoItens {

// The product's name comes from the select's join and is never written. The dose keeps three
// decimals when set; the column keeps two, so a dose read back is the database's rounding.
class TPlanosVacinacaoItensDto : public TDto
{
public:
    TIntegerField IdPlanoItem{this, QStringLiteral("idPlanoItem"), QString(), TKeyField::AutoInc, 0};
    TIntegerField IdPlano{this, QStringLiteral("idPlano"), QString(), TKeyField::Normal, 0};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QStringLiteral("ID"), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::ForeignField, QString(), 50};
    TCurrencyField Dosagem{this, QStringLiteral("dosagem"), QStringLiteral("Dosagem"), TKeyField::Normal, Currency(),
                           3};
    TIntegerField Intervalo{this, QStringLiteral("intervalo"), QStringLiteral("Intervalo"), TKeyField::Normal, 0};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoPlanosVacinacaoItens
