#include "accountingexport/uDtoFPC.h"

TFpcDto::TFpcDto()
{
    Clear();
}

std::unique_ptr<QStringList> TFpcDto::GetRegistros()
{
    // Only cards and meal vouchers carry a brand.
    const bool comBandeira = FormaPagamento == 3 || FormaPagamento == 4 || FormaPagamento == 10 || FormaPagamento == 11;
    QString s = QStringLiteral("FPC");
    s += GetStrFortes(qint64(FormaPagamento), 2, true);  // 1
    s += GetStrFortes(Valor, 2);                         // 2
    s += GetStrFortes(qint64(Bandeira), 2, comBandeira); // 3
    return std::make_unique<QStringList>(QStringList{s});
}

void TFpcDto::Clear()
{
    FormaPagamento = 0;
    Valor = Currency();
    Bandeira = 0;
}

std::unique_ptr<UBaseFortes::TBaseFortesDto> TFpcDto::Create() const
{
    return std::make_unique<TFpcDto>();
}
