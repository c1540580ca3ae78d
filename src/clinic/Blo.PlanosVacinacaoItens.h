// Table access of the vaccines of the plans: the generic one with the product's name joined in;
// a plan's vaccines come through SelectBy("idPlano", key), in the database's order.
#pragma once

#include "clinic/Dto.PlanosVacinacaoItens.h"
#include "core/uBLO.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace BloPlanosVacinacaoItens {

enum class TCampoItem { Nenhum, Produto, Dosagem, Intervalo };

struct TConferenciaItem
{
    QString Mensagem; // empty when the vaccine may join its plan
    TCampoItem Campo = TCampoItem::Nenhum;
    bool Aceito() const { return Mensagem.isEmpty(); }
};

// A vaccine as typed: a product chosen, a dose the column holds (0 to 9.999,99 once rounded to its
// two decimals) and a whole interval the record and the column both hold (0 to 2.147.483.647).
TConferenciaItem ConferirItem(qint64 aIdProduto, double aDosagem, double aIntervalo);

class TPlanosVacinacaoItensBlo : public TBLO<DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto>
{
public:
    using TBLO<DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto>::TBLO;

    // "p.nome," after SELECT and the left join of the product: a vaccine whose product row is
    // missing is read with an empty name.
    QStringList GetDefaultSelect() override;
};

} // namespace BloPlanosVacinacaoItens
