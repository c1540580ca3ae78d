#include "registries/Blo.Produtos.h"

#include <QRegularExpression>

namespace {

bool BloProdutosNomeDeColuna(const QString &aFieldName)
{
    static const QRegularExpression nome(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*\\s*$"));
    return nome.match(aFieldName).hasMatch();
}

TReturnObjLst<TProdutosDto> BloProdutosColunaRecusada(const QString &aFieldName)
{
    TReturnObjLst<TProdutosDto> result;
    result.Clear();
    result.Mensage = QStringLiteral("Nome de campo inválido no filtro: %1").arg(aFieldName);
    return result;
}

} // namespace

namespace Blo::Produtos {

TProdutosBlo::TProdutosBlo(TConector *aConector) : TBLO<TProdutosDto>(aConector) {}

QStringList TProdutosBlo::GetDefaultSelect()
{
    QStringList lines = TBLO<TProdutosDto>::GetDefaultSelect();
    lines.insert(1, QStringLiteral("  e.estoque,"));
    lines.insert(2, QStringLiteral("  g.descricao AS nomeGrupoProduto,"));
    lines << QStringLiteral("  JOIN produtos_estoque AS e ON (e.idProduto      = produtos.idProduto)")
          << QStringLiteral("  JOIN grupo_produtos   AS g ON (g.idGrupoProduto = produtos.idGrupoProduto)");
    return lines;
}

TReturnObjLst<TProdutosDto> TProdutosBlo::SelectBy(const QString &aFieldName, const QVariant &aFieldValue)
{
    if (!aFieldName.trimmed().isEmpty() && !BloProdutosNomeDeColuna(aFieldName)) {
        return BloProdutosColunaRecusada(aFieldName);
    }
    return TBLO<TProdutosDto>::SelectBy(aFieldName, aFieldValue);
}

TReturnObjLst<TProdutosDto> TProdutosBlo::SelectBy(const QList<TFilterPair> &aFilters)
{
    for (const TFilterPair &f : aFilters) {
        if (!BloProdutosNomeDeColuna(f.first)) {
            return BloProdutosColunaRecusada(f.first);
        }
    }
    return TBLO<TProdutosDto>::SelectBy(aFilters);
}

} // namespace Blo::Produtos
