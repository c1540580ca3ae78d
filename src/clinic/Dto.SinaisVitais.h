// The vital signs of a pet measured at one moment: one row of sinais_vitais. The records that
// use a row point to it (a consultation's two links, a hospitalisation follow-up's one).
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace DtoSinaisVitais {

// No field has a caption: no list grid shows them. Every measure keeps, when set, the decimals its
// column holds (weight three, temperature and blood pressures one), so what the boxes offer is what
// is stored; a value read back is the stored one.
class TSinaisVitaisDto : public TDto
{
public:
    TIntegerField IdSinalVital{this, QStringLiteral("idSinalVital"), QString(), TKeyField::AutoInc, 0};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QString(), TKeyField::Normal, QDateTime()};
    TCurrencyField Peso{this, QStringLiteral("peso"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField Temp{this, QStringLiteral("temp"), QString(), TKeyField::Normal, Currency(), 1};
    TCurrencyField PressaoSis{this, QStringLiteral("pressaoSis"), QString(), TKeyField::Normal, Currency(), 1};
    TCurrencyField PressaoDia{this, QStringLiteral("pressaoDia"), QString(), TKeyField::Normal, Currency(), 1};
    TIntegerField FC{this, QStringLiteral("fc"), QString(), TKeyField::Normal, 0};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoSinaisVitais
