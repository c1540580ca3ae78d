#include "clinic/Blo.Aplicacoes.h"

#include "registries/Dto.Produtos.h"

#include <exception>
#include <memory>

namespace BloAplicacoes {

using DtoAplicacoes::TAplicacoesDto;

QStringList TAplicacoesBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TAplicacoesDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  rs.razaoSocial AS responsavel,"));
    lines.insert(2, QStringLiteral("  v.idCliente,"));
    lines.insert(3, QStringLiteral("  c.razaoSocial  AS cliente,"));
    lines.insert(4, QStringLiteral("  p.nome         AS pet,"));
    lines.insert(5, QStringLiteral("  rp.modoAdministracao,"));
    lines << QStringLiteral("  LEFT JOIN pessoas AS rs ON (rs.idPessoa = itens_vendas.idVendedor)")
          << QStringLiteral("  LEFT JOIN vendas  AS v  ON (v.idvenda   = itens_vendas.idVenda)")
          << QStringLiteral("  LEFT JOIN pessoas AS c  ON (c.idPessoa  = v.idCliente)")
          << QStringLiteral("  LEFT JOIN pets    AS p  ON (p.idPet     = itens_vendas.idPet)")
          << QStringLiteral("  JOIN produtos     AS r  ON (r.idProduto = itens_vendas.idProduto AND r.tipoProd = %1)")
                 .arg(qint32(TTipoProd::Aplicacao))
          << QStringLiteral(
                 "  LEFT JOIN receituario_pet AS rp ON (rp.idReceituarioPet = itens_vendas.idReceituarioPet)");
    return lines;
}

TReturnObjLst<TAplicacoesDto> TAplicacoesBlo::SelectIdVenda(qint64 aIdVenda)
{
    TReturnObjLst<TAplicacoesDto> result;
    result.Clear();
    try {
        if (aIdVenda <= 0) {
            result.Value = std::make_shared<TObjLst<TAplicacoesDto>>(false, true);
            result.HasError = false;
            return result;
        }
        QStringList sql = GetDefaultSelect();
        sql << QStringLiteral("WHERE") << QStringLiteral("  itens_vendas.idVenda = :idVenda");
        return GetListParams(sql, {TFilterPair(QStringLiteral(":idVenda"), aIdVenda)});
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

TReturnObjLst<TAplicacoesDto> TAplicacoesBlo::SelectPendentes()
{
    TReturnObjLst<TAplicacoesDto> result;
    result.Clear();
    try {
        QStringList sql = GetDefaultSelect();
        // Equal times come in the order the items were made, so that the list does not reshuffle
        // itself between two reloads.
        sql << QStringLiteral("WHERE")
            << QStringLiteral("  itens_vendas.status = %1").arg(qint32(DtoAplicacoes::TStatus::Pendente))
            << QStringLiteral("  AND itens_vendas.cancelado = 'N'")
            << QStringLiteral("ORDER BY itens_vendas.dataHora, itens_vendas.idVendaItem");
        return GetList(sql);
    } catch (...) {
        result.Clear();
        result.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return result;
}

} // namespace BloAplicacoes
