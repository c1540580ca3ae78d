// What the detailed "sales of a period" report reads of a sale and of an item, for the benchmarks
// that walk it: every printed field as text, the total of their lengths kept from the optimiser.
#pragma once

#include "core/UDataSet.h"
#include "reports/UVendasPeriodo.h"

#include <QLatin1String>
#include <QString>

namespace VendasPeriodoLeitura {

inline qsizetype LerVenda(TDataSet &v)
{
    qsizetype n = 0;
    for (const char *campo : {"idVenda", "dtVenda", "idCliente", "Cliente", "vTotal", "vDesconto", "pDesconto", "tel",
                              "cel", "plano", "vEntrada", "qtdeParcelas", "vParcela", "comissao"}) {
        n += v.FieldByName(QLatin1String(campo))->AsString().size();
    }
    return n;
}

inline qsizetype LerItem(const TItemVendaPeriodo &i)
{
    qsizetype n = QString::number(i.IdItem).size() + i.Nome.size() + i.Un.size();
    for (const Currency &v : {i.Qtde, i.ValUn, i.VDesconto, i.VTotal, i.CustoTotal, i.LucroReal, i.CustoEmpresa}) {
        n += v.toFixed(3).size();
    }
    return n;
}

// An item of the statement of one sale, read where the cursor stands.
inline qsizetype LerItem(TDataSet &i)
{
    qsizetype n = 0;
    for (const char *campo :
         {"idItem", "nome", "un", "qtde", "valUn", "vDesconto", "vTotal", "CustoTotal", "LUCROREAL", "CustoEmpresa"}) {
        n += i.FieldByName(QLatin1String(campo))->AsString().size();
    }
    return n;
}

} // namespace VendasPeriodoLeitura
