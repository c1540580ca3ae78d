#include "clinic/Blo.PlanosVacinacaoItens.h"

#include "core/Currency.h"

#include <cmath>
#include <limits>

namespace BloPlanosVacinacaoItens {

TConferenciaItem ConferirItem(qint64 aIdProduto, double aDosagem, double aIntervalo)
{
    TConferenciaItem r;
    if (aIdProduto < 1) {
        r.Mensagem = QStringLiteral("Selecione a vacina (produto) do plano.");
        r.Campo = TCampoItem::Produto;
        return r;
    }
    // DECIMAL(6,2) unsigned: the dose as the column will round it.
    const bool doseLegivel = std::isfinite(aDosagem) && std::fabs(aDosagem) < 1e9;
    if (!doseLegivel || aDosagem < 0 ||
        Currency::fromDouble(aDosagem).rounded(2) > Currency::fromSql(QStringLiteral("9999.99"))) {
        r.Mensagem = QStringLiteral("A dosagem deve estar entre 0 e 9.999,99.");
        r.Campo = TCampoItem::Dosagem;
        return r;
    }
    // INT unsigned in the table, a 32-bit integer in the record: the smaller of the two ranges.
    if (!std::isfinite(aIntervalo) || aIntervalo < 0 ||
        std::trunc(aIntervalo) > double(std::numeric_limits<qint32>::max())) {
        r.Mensagem = QStringLiteral("O intervalo deve estar entre 0 e 2.147.483.647.");
        r.Campo = TCampoItem::Intervalo;
    }
    return r;
}

using DtoPlanosVacinacaoItens::TPlanosVacinacaoItensDto;

QStringList TPlanosVacinacaoItensBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TPlanosVacinacaoItensDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("p.nome,"));
    lines << QStringLiteral("  LEFT JOIN produtos AS p ON (p.idProduto = planos_vacinacao_itens.idProduto)");
    return lines;
}

} // namespace BloPlanosVacinacaoItens
