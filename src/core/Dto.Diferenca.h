// A person's credit or debit carried to later dealings (customer credit): one row of
// table diferenca.
#pragma once

#include "core/uDTO.h"

class TDiferencaDto : public TDto
{
public:
    TInt64Field IdDiferenca{this, QStringLiteral("idDiferenca"), QStringLiteral("Código"), TKeyField::AutoInc, 0};
    TIntegerField IdPessoa{this, QStringLiteral("idPessoa"), QStringLiteral("Pessoa"), TKeyField::Normal, 0};
    TDateField DtBase{this, QStringLiteral("dtBase"), QStringLiteral("Data"), TKeyField::Normal, QDate()};
    // "C" credit, "D" debit.
    TStringField Tipo{this, QStringLiteral("tipo"), QStringLiteral("Tipo"), TKeyField::Normal, QString(), 1};
    TCurrencyField VValor{this, QStringLiteral("vValor"), QStringLiteral("Valor"), TKeyField::Normal, Currency(), 2};
    // Cut to the column's 100 characters, so that a long text never fails the write.
    TStringField Historico{this, QStringLiteral("historico"), QStringLiteral("Histórico"), TKeyField::Normal, QString(),
                           100};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
