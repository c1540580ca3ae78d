#include "petshop/Blo.ItensVendas.Pet.h"

namespace BloItensVendasPet {

using DtoItensVendas::TItemVendaDto;

QStringList TItensVendasBlo::GetDefaultSelect()
{
    // The base's lines: SELECT, the employee's name, the columns, FROM and the employee's join.
    QStringList lines = BloItensVendas::TItensVendasBlo::GetDefaultSelect();
    const QStringList extras{
        QStringLiteral("  (SELECT MIN(dataHora) FROM agenda_serv AS a WHERE a.idVendaItem = itens_vendas.idVendaItem)"
                       " AS agenda,"),
        QStringLiteral("  (SELECT MAX(dataHora) FROM agenda_serv AS a WHERE a.idVendaItem = itens_vendas.idVendaItem"
                       " HAVING COUNT(*) > 1) AS entrega,"),
        QStringLiteral("  pr.tipoProd,"),
        QStringLiteral("  pe.nome       AS pet,"),
        QStringLiteral("  co.codTipoPg,"),
        QStringLiteral("  co.valor      AS vCalcao,"),
        QStringLiteral("  an.razaoSocial AS analisador,"),
    };
    for (qsizetype i = 0; i < extras.size(); ++i) {
        lines.insert(1 + i, extras.at(i));
    }
    lines << QStringLiteral("  LEFT JOIN produtos AS pr ON (pr.idProduto = itens_vendas.idProduto)")
          << QStringLiteral("  LEFT JOIN pets     AS pe ON (pe.idPet     = itens_vendas.idPet)")
          << QStringLiteral("  LEFT JOIN contas   AS co ON (co.idConta   = itens_vendas.idConta)")
          << QStringLiteral("  LEFT JOIN pessoas  AS an ON (an.idPessoa  = itens_vendas.idAnalisador)");
    return lines;
}

TReturnObjLst<TItemVendaDto> TItensVendasBlo::SelectAllExcept(qint64 aIdVenda, TTipoProd aValue)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVenda = :idVenda")
        << QStringLiteral("  AND pr.tipoProd NOT IN (:exame, :aplicacao, :tipo)");
    return GetListParams(sql, {TFilterPair(QStringLiteral(":idVenda"), aIdVenda),
                               TFilterPair(QStringLiteral(":exame"), qint32(TTipoProd::Exame)),
                               TFilterPair(QStringLiteral(":aplicacao"), qint32(TTipoProd::Aplicacao)),
                               TFilterPair(QStringLiteral(":tipo"), qint32(aValue))});
}

} // namespace BloItensVendasPet
