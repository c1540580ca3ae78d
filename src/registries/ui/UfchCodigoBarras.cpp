/*
 * Edits one extra barcode of a product on the shared zqProdutosBarras row; Validar refuses a blank
 * code and ties the row to the product that is current in zqProdutos.
 */
#include "registries/ui/UfchCodigoBarras.h"

#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

namespace {

TDataSet *UfchCodigoBarras_Query()
{
    return DM1 ? DM1->zqProdutosBarras : nullptr;
}

} // namespace

TfchCodigoBarras::TfchCodigoBarras()
    : TfchCatalogo(QStringLiteral("Ficha de Código de Barras"), UfchCodigoBarras_Query(), QStringLiteral("idProdutoBarra"))
{
    dbeCodBarras = AddDBEdit(QStringLiteral("dbeCodBarras"), QStringLiteral("Codigo de Barras"), QStringLiteral("codBarras"));
}

bool TfchCodigoBarras::Validar()
{
    // Another product may have the same extra barcode: the table decides.
    if (Valor(QStringLiteral("codBarras")).trimmed().isEmpty()) {
        return Recusar(QStringLiteral("Informe o código de barras"), dbeCodBarras);
    }
    const TField *id = DM1 && DM1->zqProdutos ? DM1->zqProdutos->FindField(QStringLiteral("idProduto")) : nullptr;
    // The key is read at validation time, so zqProdutos must still stand on the owning product;
    // without that field an empty value is written.
    ZQMestre()->FieldByName(QStringLiteral("idProduto"))->SetValue(id ? id->Value() : QVariant());
    return true;
}
