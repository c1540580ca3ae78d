#include "clinic/Blo.Internacao.h"

#include "registries/Dto.Produtos.h"

#include <QList>
#include <exception>

namespace BloInternacao {

using DtoInternacao::TEstado;
using DtoInternacao::TInternacaoDto;
using DtoInternacao::TStatus;

void TFiltros::Clear()
{
    TipoData = TTipoData::Todos;
    DhInicio = QDateTime();
    DhFim = QDateTime();
    Status = TStatus::Todos;
    Estado = TEstado::Todos;
    IdPet = 0;
}

QStringList TInternacaoBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TInternacaoDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  l.identificacao,"));
    lines.insert(2, QStringLiteral("  v.idCliente,"));
    lines.insert(3, QStringLiteral("  c.razaoSocial AS cliente,"));
    lines.insert(4, QStringLiteral("  p.nome        AS pet,"));
    lines.insert(5, QStringLiteral("  o.codTipoPg,"));
    lines.insert(6, QStringLiteral("  o.valor       AS vCalcao,"));
    lines << QStringLiteral("  LEFT JOIN vendas   AS v ON (v.idVenda   = itens_vendas.idVenda)")
          << QStringLiteral("  LEFT JOIN pessoas  AS c ON (c.idPessoa  = v.idCliente)")
          << QStringLiteral("  LEFT JOIN pets     AS p ON (p.idPet     = itens_vendas.idPet)")
          << QStringLiteral("  JOIN produtos      AS r ON (r.idProduto = itens_vendas.idProduto AND r.tipoProd = %1)")
                 .arg(qint32(TTipoProd::Internacao))
          << QStringLiteral("  LEFT JOIN leitos   AS l ON (l.idLeito   = itens_vendas.idLeito)")
          << QStringLiteral("  LEFT JOIN contas   AS o ON (o.idConta   = itens_vendas.idConta)");
    return lines;
}

void TInternacaoBlo::Recalcular(TReturnObjLst<TInternacaoDto> &aLista)
{
    if (!aLista.Value) {
        return;
    }
    const QDateTime agora = QDateTime::currentDateTime();
    for (TInternacaoDto *i : *aLista.Value) {
        if (i->Status.Value() == TStatus::Todos || i->Status.Value() == TStatus::Pendente) {
            i->Calcular(agora);
        }
    }
}

TReturnObjLst<TInternacaoDto> TInternacaoBlo::GetList(const QStringList &SQL)
{
    TReturnObjLst<TInternacaoDto> result = GetListParams(SQL, {});
    Recalcular(result);
    return result;
}

TReturnObjLst<TInternacaoDto> TInternacaoBlo::Select(const TFiltros &aFiltros)
{
    TReturnObjLst<TInternacaoDto> result;
    result.Clear();
    try {
        const QString tabela = TInternacaoDto().GetTableName();
        QStringList sql = GetDefaultSelect();
        QList<TFilterPair> params;
        sql << QStringLiteral("WHERE");
        switch (aFiltros.TipoData) {
        case TTipoData::Checkin:
            sql << QStringLiteral("  %1.dataHora BETWEEN :dhInicio AND :dhFim").arg(tabela);
            break;
        case TTipoData::Checkout:
            sql << QStringLiteral("  %1.dhFim BETWEEN :dhInicio AND :dhFim").arg(tabela);
            break;
        case TTipoData::Todos:
            sql << QStringLiteral("  (1=1)");
            break;
        }
        if (aFiltros.TipoData != TTipoData::Todos) {
            params << TFilterPair(QStringLiteral(":dhInicio"), aFiltros.DhInicio)
                   << TFilterPair(QStringLiteral(":dhFim"), aFiltros.DhFim);
        }
        if (aFiltros.Status != TStatus::Todos) {
            sql << QStringLiteral("  AND %1.status = :status").arg(tabela);
            params << TFilterPair(QStringLiteral(":status"), qint32(aFiltros.Status));
        }
        if (aFiltros.Estado != TEstado::Todos) {
            sql << QStringLiteral("  AND %1.estado = :estado").arg(tabela);
            params << TFilterPair(QStringLiteral(":estado"), qint32(aFiltros.Estado));
        }
        if (aFiltros.IdPet > 0) {
            sql << QStringLiteral("  AND %1.idPet = :idPet").arg(tabela);
            params << TFilterPair(QStringLiteral(":idPet"), aFiltros.IdPet);
        }
        result = GetListParams(sql, params);
        Recalcular(result);
        return result;
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloInternacao
