#include "registries/ui/UCategorias.h"

#include "database/UDM1.h"

namespace {

QList<TColunaCatalogo> UCategorias_Colunas()
{
    return {{QStringLiteral("idCategoria"), QStringLiteral("ID")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")}};
}

TDataSet *UCategorias_Query()
{
    return DM1 ? DM1->zqCategorias : nullptr;
}

} // namespace

TlstCategorias::TlstCategorias()
    : TlstCatalogo(QStringLiteral("Lista de Categorias"), UCategorias_Query(), QStringLiteral("categorias"),
                   QStringLiteral("idCategoria"), UCategorias_Colunas())
{
    Ficha = TFormClass::Of<TfchCategorias>();
}

TfchCategorias::TfchCategorias()
    : TfchCatalogo(QStringLiteral("Ficha Categorias"), UCategorias_Query(), QStringLiteral("idCategoria"))
{
    RotularCampos(ZQMestre(), UCategorias_Colunas());
    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 2);
}

bool TfchCategorias::Validar()
{
    return ExigirDescricao(QStringLiteral("Informe a descrição da categoria"));
}
