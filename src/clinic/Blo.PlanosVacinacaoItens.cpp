#include "clinic/Blo.PlanosVacinacaoItens.h"

namespace BloPlanosVacinacaoItens {

using DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto;

QStringList TPlanosVacinacaoItensBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TPlanosVacinacaoItensDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("p.nome,"));
    lines << QStringLiteral("  LEFT JOIN produtos AS p ON (p.idProduto = planos_vacinacao_itens.idProduto)");
    return lines;
}

} // namespace BloPlanosVacinacaoItens
