#include "clinic/Blo.ReceituarioPet.h"

#include <exception>

namespace BloReceituarioPet {

using DtoReceituarioPet::TReceituarioPetDto;

QStringList TReceituarioPetBlo::GetDefaultSelect()
{
    const QString tabela = TReceituarioPetDto().GetTableName();
    QStringList lines = TBLO<TReceituarioPetDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("p.nome,"));
    lines.insert(2, QStringLiteral("p.valVenda,"));
    lines.insert(3, QStringLiteral("e.razaoSocial AS prescritor,"));
    lines << QStringLiteral("  LEFT JOIN produtos AS p ON (p.idProduto = ") + tabela + QStringLiteral(".idProduto)")
          << QStringLiteral("  LEFT JOIN pessoas  AS e ON (e.idPessoa  = ") + tabela + QStringLiteral(".idPrescritor)");
    return lines;
}

TReturnObjLst<TReceituarioPetDto> TReceituarioPetBlo::SelectByIdVendaItem(qint64 aIdVendaItem)
{
    TReturnObjLst<TReceituarioPetDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE")
            << QStringLiteral("  %1.idVendaItem = :idVendaItem").arg(TReceituarioPetDto().GetTableName());
        return GetListParams(sql, {TFilterPair(QStringLiteral(":idVendaItem"), aIdVendaItem)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloReceituarioPet
