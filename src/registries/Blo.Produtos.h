// Table access of the product rows (table produtos) as TProdutosDto records. Every select joins
// the product's stock row and its group, which fill the record's two foreign columns; a
// product without either is found by no select. Filters on a column that the joined tables
// also have (idProduto, idgrupoProduto, descricao) name it with its table: "produtos.idProduto".
#pragma once

#include "core/uBLO.h"
#include "registries/Dto.Produtos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The import writer of uBloProdutos has the same short class name; each lives in a namespace
// named after its unit.
namespace Blo::Produtos {

class TProdutosBlo : public TBLO<TProdutosDto>
{
public:
    explicit TProdutosBlo(TConector *aConector);

    QStringList GetDefaultSelect() override;

    using TBLO<TProdutosDto>::SelectBy;
    // A filter's column reaches the statement as written, so it must be a column name,
    // optionally qualified by its table; anything else is refused in the result's Mensage.
    TReturnObjLst<TProdutosDto> SelectBy(const QString &aFieldName, const QVariant &aFieldValue) override;
    TReturnObjLst<TProdutosDto> SelectBy(const QList<TFilterPair> &aFilters) override;
};

} // namespace Blo::Produtos
