// A vaccination plan of the clinic's catalogue: a name and a free description (one row of
// planos_vacinacao); its vaccines are rows of planos_vacinacao_itens.
#pragma once

#include "core/uDTO.h"

#include <QString>
#include <memory>

namespace DtoPlanosVacinacao {

// The name is cut to 40 characters and the description to 1000 when they are set.
class TPlanosVacinacaoDto : public TDto
{
public:
    TIntegerField IdPlano{this, QStringLiteral("idPlano"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 40};
    TStringField Descricao{this, QStringLiteral("descricao"), QStringLiteral("Descricao"), TKeyField::Normal, QString(),
                           1000};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoPlanosVacinacao
