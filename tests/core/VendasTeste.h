// Sales rows for the report tests: a store, a customer, a date and an exact amount a row.
#pragma once

#include "core/Currency.h"
#include "core/ui/UReport.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

struct Venda
{
    QString loja;
    QString cliente;
    QDate data;
    Currency valor;
};

// The rows by field name ("loja", "cliente", "data", "valor"); the vector must outlive them.
inline std::unique_ptr<TReportRows> VendasRows(const std::vector<Venda> &v)
{
    return std::make_unique<TFuncRows>([&v] { return int(v.size()); },
                                       [&v](int row, const QString &field) -> QVariant {
                                           const Venda &x = v[size_t(row)];
                                           if (field == QStringLiteral("loja")) {
                                               return x.loja;
                                           }
                                           if (field == QStringLiteral("cliente")) {
                                               return x.cliente;
                                           }
                                           if (field == QStringLiteral("data")) {
                                               return x.data;
                                           }
                                           if (field == QStringLiteral("valor")) {
                                               return QVariant::fromValue(x.valor);
                                           }
                                           return QVariant();
                                       });
}
