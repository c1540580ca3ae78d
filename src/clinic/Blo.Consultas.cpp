#include "clinic/Blo.Consultas.h"

#include "core/DateHelpers.h"
#include "registries/Dto.Produtos.h"

#include <QList>
#include <exception>

namespace BloConsultas {

using DtoConsultas::TConsultasDto;
using DtoConsultas::TStatus;

void TFiltros::Clear()
{
    DtInicio = Datas::ZeroDate();
    DtFim = Datas::ZeroDate();
    Status = TStatus::Sem;
    IdPet = 0;
}

QStringList TConsultasBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TConsultasDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  vt.razaoSocial AS veterinario,"));
    lines.insert(2, QStringLiteral("  v.idCliente,"));
    lines.insert(2, QStringLiteral("  c.razaoSocial  AS cliente,"));
    lines.insert(3, QStringLiteral("  p.nome         AS pet,"));
    lines << QStringLiteral("  LEFT JOIN pessoas AS vt ON (vt.idPessoa = itens_vendas.idVendedor)")
          << QStringLiteral("  LEFT JOIN vendas  AS v  ON (v.idvenda   = itens_vendas.idVenda)")
          << QStringLiteral("  LEFT JOIN pessoas AS c  ON (c.idPessoa  = v.idCliente)")
          << QStringLiteral("  LEFT JOIN pets    AS p  ON (p.idPet     = itens_vendas.idPet)")
          << QStringLiteral("  JOIN produtos     AS r  ON (r.idProduto = itens_vendas.idProduto AND r.tipoProd  = %1)")
                 .arg(qint32(TTipoProd::Consulta));
    return lines;
}

TReturnObjLst<TConsultasDto> TConsultasBlo::Select(const TFiltros &aFiltros)
{
    TReturnObjLst<TConsultasDto> result;
    result.Clear();
    try {
        const QString tabela = TConsultasDto().GetTableName();
        QStringList sql = GetDefaultSelect();
        QList<TFilterPair> params;
        // dataHora holds a time too: a period that ended at the last day's midnight would lose
        // every consultation of that day after 00:00.
        sql << QStringLiteral("WHERE")
            << QStringLiteral("  %1.dataHora >= :dtInicio AND %1.dataHora < :dtDepoisDoFim").arg(tabela);
        params << TFilterPair(QStringLiteral(":dtInicio"), aFiltros.DtInicio)
               << TFilterPair(QStringLiteral(":dtDepoisDoFim"), aFiltros.DtFim.addDays(1));
        if (aFiltros.Status != TStatus::Sem) {
            sql << QStringLiteral("  AND %1.status = :status").arg(tabela);
            params << TFilterPair(QStringLiteral(":status"), qint32(aFiltros.Status));
        }
        if (aFiltros.IdPet > 0) {
            sql << QStringLiteral("  AND %1.idPet = :idPet").arg(tabela);
            params << TFilterPair(QStringLiteral(":idPet"), aFiltros.IdPet);
        }
        return GetListParams(sql, params);
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloConsultas
