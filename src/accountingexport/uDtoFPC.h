// One payment of a CF-e coupon, as the record "FPC".
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "core/Currency.h"

#include <QStringList>
#include <QtGlobal>
#include <memory>

class TFpcDto : public UBaseFortes::TBaseFortesDto
{
public:
    TFpcDto();

    // 1 cash, 2 cheque, 3 credit card, 4 debit card, 5 store credit, 10 food, 11 meal, 12 gift,
    // 13 fuel voucher, 99 others.
    quint8 FormaPagamento = 0;
    Currency Valor;
    // 0 none, 1 Visa, 2 Mastercard, 3 American Express, 4 Sorocred, 99 others.
    quint8 Bandeira = 0;

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;
};
