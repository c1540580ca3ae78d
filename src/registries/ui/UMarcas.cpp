#include "registries/ui/UMarcas.h"

#include "database/UDM1.h"

namespace {

QList<TColunaCatalogo> UMarcas_Colunas()
{
    return {{QStringLiteral("idMarca"), QStringLiteral("ID")},
            {QStringLiteral("descricao"), QStringLiteral("Descrição")}};
}

TDataSet *UMarcas_Query()
{
    return DM1 ? DM1->zqMarcas : nullptr;
}

} // namespace

TlstMarcas::TlstMarcas()
    : TlstCatalogo(QStringLiteral("Lista de Marcas"), UMarcas_Query(), QStringLiteral("marcas"),
                   QStringLiteral("idMarca"), UMarcas_Colunas())
{
    Ficha = TFormClass::Of<TfchMarcas>();
}

TfchMarcas::TfchMarcas() : TfchCatalogo(QStringLiteral("Ficha de Marcas"), UMarcas_Query(), QStringLiteral("idMarca"))
{
    RotularCampos(ZQMestre(), UMarcas_Colunas());
    AddDBEdit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("descricao"), 2);
}

bool TfchMarcas::Validar()
{
    return ExigirDescricao(QStringLiteral("Informe a descrição da marca"));
}
