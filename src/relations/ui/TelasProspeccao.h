// What the prospecting list and its report share: the filter their controls show and the seller
// linked to the logged-in operator.
#pragma once

#include "relations/UProspeccao.h"

#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class TConexao;

struct TelasProspeccao_Vendedor
{
    qint64 Id = 0;
    QString Nome;
};

// The filter of the period, the seller (none for all) and the three choices ("Todos" first).
TFiltroProspeccao TelasProspeccao_Filtro(const QDateEdit *inicio, const QDateEdit *fim,
                                         std::optional<qint64> idVendedor, const QComboBox *solOrcamento,
                                         const QComboBox *situacao, const QComboBox *reacao);
// The seller linked to the logged-in operator, with his name; none when he has no seller.
std::optional<TelasProspeccao_Vendedor> TelasProspeccao_VendedorDoOperador(TConexao &conexao);
