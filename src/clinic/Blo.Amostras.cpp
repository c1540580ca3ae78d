#include "clinic/Blo.Amostras.h"

#include "registries/Dto.Produtos.h"

#include <exception>

namespace BloAmostras {

using DtoAmostras::TAmostrasDto;

QStringList TAmostrasBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TAmostrasDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  (SELECT SUM(vtotal) FROM itens_vendas AS i JOIN produtos AS p ON (p.idProduto = "
                                   "i.idProduto AND p.tipoProd = %1) WHERE i.idAmostra = amostras.idAmostra) AS valor,")
                        .arg(qint32(TTipoProd::Exame)));
    return lines;
}

TReturnCustom<TAmostrasDto> TAmostrasBlo::SelectByIdVendaItem(qint64 aIdVendaItem)
{
    TReturnCustom<TAmostrasDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  amostras.idVendaItem = :idVendaItem");
        return GetOneParams(sql, {TFilterPair(QStringLiteral(":idVendaItem"), aIdVendaItem)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloAmostras
