// A laboratory sample collected from a pet: one row of amostras, belonging either to the sale item
// of a consultation or hospitalisation or to the sale of a laboratory batch. Its exams are sale
// items that point back to it; it owns their list, which its table access neither fills nor posts.
#pragma once

#include "clinic/Dto.AmostrasExames.h"
#include "core/Currency.h"
#include "core/uDTO.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <memory>

namespace DtoAmostras {

class TAmostrasDto : public TDto
{
public:
    TIntegerField IdAmostra{this, QStringLiteral("idAmostra"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    // The laboratory batch's sale; null for the sample of a consultation or hospitalisation.
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::Normal, 0};
    // The consultation's or hospitalisation's item; null for a batch's sample.
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::Normal, 0};
    TStringField RefExterna{
        this, QStringLiteral("refExterna"), QStringLiteral("Referencia"), TKeyField::Normal, QString(), 100};
    TDateField DtColeta{this, QStringLiteral("dtColeta"), QStringLiteral("Dt Coleta"), TKeyField::Normal, QDate()};
    // Read and kept; nothing in the system sets it.
    TDateField DtAnalise{this, QStringLiteral("dtAnalise"), QStringLiteral("Dt Analise"), TKeyField::Normal, QDate()};
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), -1};
    // The sum of the sample's exam items, computed by the server at every read; never written.
    TCurrencyField Valor{this, QStringLiteral("valor"), QStringLiteral("Valor"), TKeyField::ForeignField, Currency(),
                         2};

    // The sample's exams, owned with their objects, without a grid mirror.
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> Exames{false, true};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoAmostras
