#include "clinic/Blo.Acompanhamento.h"

#include <exception>

namespace BloAcompanhamento {

using DtoAcompanhamento::TAcompanhamentoDto;

QStringList TAcompanhamentoBlo::GetDefaultSelect()
{
    const QString tabela = TAcompanhamentoDto().GetTableName();
    QStringList lines = TBLO<TAcompanhamentoDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  p.razaosocial AS responsavel,"));
    lines << QStringLiteral("  LEFT JOIN pessoas as p ON (p.idPessoa = ") + tabela + QStringLiteral(".idResponsavel)");
    return lines;
}

TReturnObjLst<TAcompanhamentoDto> TAcompanhamentoBlo::SelectByInternacao(qint64 aIdVendaItem)
{
    TReturnObjLst<TAcompanhamentoDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  acompanhamento.idVendaItem = :idVendaItem");
        return GetListParams(sql, {TFilterPair(QStringLiteral(":idVendaItem"), aIdVendaItem)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloAcompanhamento
