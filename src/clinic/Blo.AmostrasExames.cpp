#include "clinic/Blo.AmostrasExames.h"

#include "registries/Dto.Produtos.h"

#include <QList>
#include <exception>

namespace BloAmostrasExames {

using DtoAmostrasExames::TAmostrasExamesDto;

QStringList TAmostrasExamesBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TAmostrasExamesDto>::GetDefaultSelect();
    const QStringList juntadas{QStringLiteral("  pr.nome,"),
                               QStringLiteral("  pr.tipoExame,"),
                               QStringLiteral("  pr.laudar,"),
                               QStringLiteral("  pr.rapido,"),
                               QStringLiteral("  pr.textoPadrao,"),
                               QStringLiteral("  pe.nome AS pet,"),
                               QStringLiteral("  so.razaoSocial AS solicitante,"),
                               QStringLiteral("  an.razaoSocial AS analisador,")};
    for (qsizetype i = 0; i < juntadas.size(); ++i) {
        lines.insert(1 + i, juntadas.at(i));
    }
    lines << QStringLiteral(
                 "  JOIN produtos     AS pr ON (pr.idProduto = itens_vendas.idProduto AND pr.tipoProd  = %1)")
                 .arg(qint32(TTipoProd::Exame))
          << QStringLiteral("  LEFT JOIN pets    AS pe ON (pe.idPet     = itens_vendas.idPet)")
          << QStringLiteral("  LEFT JOIN pessoas AS so ON (so.idPessoa  = itens_vendas.idVendedor)")
          << QStringLiteral("  LEFT JOIN pessoas AS an ON (an.idPessoa  = itens_vendas.idAnalisador)");
    return lines;
}

TReturnObjLst<TAmostrasExamesDto> TAmostrasExamesBlo::SelectByIdAmostra(qint64 aValue)
{
    TReturnObjLst<TAmostrasExamesDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idAmostra = :idAmostra");
        return GetListParams(sql, {TFilterPair(QStringLiteral(":idAmostra"), aValue)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

TReturnObjLst<TAmostrasExamesDto> TAmostrasExamesBlo::SelectByIdVenda(qint64 aValue)
{
    TReturnObjLst<TAmostrasExamesDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVenda = :idVenda");
        return GetListParams(sql, {TFilterPair(QStringLiteral(":idVenda"), aValue)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

TReturnCustom<TAmostrasExamesDto> TAmostrasExamesBlo::SelectByAmostraExame(qint64 aIdAmostra, qint64 aIdProduto)
{
    TReturnCustom<TAmostrasExamesDto> result;
    result.Clear();
    try {
        // The joined product has an idProduto of its own: the item's column is named with its table.
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idAmostra    = :idAmostra")
            << QStringLiteral("  AND itens_vendas.idProduto = :idProduto");
        TReturnObjLst<TAmostrasExamesDto> lista =
            GetListParams(sql, {TFilterPair(QStringLiteral(":idAmostra"), aIdAmostra),
                                TFilterPair(QStringLiteral(":idProduto"), aIdProduto)});
        if (lista.HasError) {
            result.Mensage = lista.Mensage;
            return result;
        }
        if (!lista.Value->IsEmpty()) {
            result.Value.reset(lista.Value->Extract(lista.Value->First()));
            result.HasError = false;
        }
        // The other rows go with the list, also when the list was made not to own its objects.
        if (!lista.Value->OwnsObjects()) {
            while (!lista.Value->IsEmpty()) {
                delete lista.Value->Extract(lista.Value->First());
            }
        }
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloAmostrasExames
