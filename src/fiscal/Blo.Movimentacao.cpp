/*
 * Reads and deletes movement headers through the generic table access. Both queries start from
 * GetDefaultSelect, which adds the operator's columns and join, append their own WHERE clause and
 * let GetList build the objects. Failures come back in the result's HasError and Mensage, so
 * callers must check these before using Value.
 */
#include "fiscal/Blo.Movimentacao.h"

#include <QSqlQuery>

namespace BloMovimentacao {

using DtoMovimentacao::TFiltroMovimentacao;
using DtoMovimentacao::TMovimentacaoDto;

QStringList TMovimentacaoBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TMovimentacaoDto>::GetDefaultSelect();
    // The table prefix is needed because the joined operators table has an idOperador too.
    lines.insert(1, QStringLiteral("  movimentacao.idOperador,"));
    lines.insert(2, QStringLiteral("  a.nomeExibicao AS nomeOperador,"));
    lines << QStringLiteral("  LEFT JOIN acesso_operadores AS a ON (a.idOperador = movimentacao.idOperador)");
    return lines;
}

TReturnCustom<TMovimentacaoDto> TMovimentacaoBlo::SelectByIdVenda(qint64 idVenda)
{
    TReturnCustom<TMovimentacaoDto> result;
    result.Clear();
    QStringList sql = GetDefaultSelect();
    // A sale whose movement is in another state counts as zero rows here and ends in the count
    // error below, not in an empty success.
    sql << QStringLiteral("WHERE") << QStringLiteral("  stMov = 'E'")
        << QStringLiteral("  AND idVenda = ") + QString::number(idVenda);
    TReturnObjLst<TMovimentacaoDto> lista = GetList(sql);
    if (lista.HasError) {
        result.Mensage = lista.Mensage;
        return result;
    }
    if (lista.Value->Count() != 1) {
        result.Mensage = QStringLiteral("A quantidade de registros de movimentacao encontrada diverge de um.");
        return result;
    }
    // Ownership moves from the list to the result; left in the list, the object would go away with
    // it.
    result.Value.reset(lista.Value->Extract(lista.Value->First()));
    result.HasError = false;
    return result;
}

TReturnObjLst<TMovimentacaoDto> TMovimentacaoBlo::Select(const TFiltroMovimentacao &aFiltroMovimentacao)
{
    // The codes as the columns hold them, rendered by the fields: finNFe the ordinal, modoMov
    // and stMov the letter, tpNota the code text.
    TMovimentacaoDto filtro;
    // One date field renders both limits, so the first text must be taken before the second value
    // overwrites it.
    filtro.DtMovimentacao.SetValue(aFiltroMovimentacao.DtInicio);
    const QString inicio = filtro.DtMovimentacao.GetValueToSQL();
    filtro.DtMovimentacao.SetValue(aFiltroMovimentacao.DtFim);
    const QString fim = filtro.DtMovimentacao.GetValueToSQL();
    filtro.FinNFe.SetValue(qint32(aFiltroMovimentacao.Finalidade));
    filtro.ModoMov.SetValue(DtoMovimentacao::ModoMovToStr(aFiltroMovimentacao.Modo));
    filtro.StMov.SetValue(DtoMovimentacao::SituacaoMovToStr(aFiltroMovimentacao.Situacao));
    filtro.TpNota.SetValue(DtoMovimentacao::TipoNotaToStr(aFiltroMovimentacao.Tipo));
    QStringList sql = GetDefaultSelect();
    // BETWEEN includes both limits, and a start later than the end matches nothing. The conditions
    // are all joined by AND and none is optional: each filter member narrows the result, whatever
    // its value.
    sql << QStringLiteral("WHERE") << QStringLiteral("  (dtMovimentacao BETWEEN %1 AND %2)").arg(inicio, fim)
        << QStringLiteral("  AND finNFe = ") + filtro.FinNFe.GetValueToSQL()
        << QStringLiteral("  AND modoMov = ") + filtro.ModoMov.GetValueToSQL()
        << QStringLiteral("  AND stMov = ") + filtro.StMov.GetValueToSQL()
        << QStringLiteral("  AND tpNota = ") + filtro.TpNota.GetValueToSQL();
    return GetList(sql);
}

TReturnBoolean TMovimentacaoBlo::DeleteByMovimentacao(qint64 idMovimentacao)
{
    TReturnBoolean result;
    result.Clear();
    QString erro;
    if (!BLO::Exec(Conector(),
                   QStringLiteral("DELETE FROM movimentacao\nWHERE idMovimentacao = ") +
                       QString::number(idMovimentacao),
                   erro)) {
        result.Mensage = erro;
        return result;
    }
    result.HasError = false;
    // True means that the statement ran. The number of rows removed is not looked at, and a DELETE
    // that matches no row is no SQL error.
    result.Value = true;
    return result;
}

} // namespace BloMovimentacao
