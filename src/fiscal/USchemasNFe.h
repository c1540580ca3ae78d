// The folder of the official NF-e/NFC-e XML schemas a company's emitters validate against.
#pragma once

#include "core/DataFolder.h"
#include "core/UCatalogoConfig.h"

#include <QString>

class TConexao;

// The setting NFe/pastaSchemas, or while it is empty the package that comes with the program
// (its data folder's "schemas/nfe/PL_010_V1.30").
inline QString PastaSchemasNFe(TConexao &conector)
{
    const QString configurada = CfgText(conector, Cfg::NFe_pastaSchemas).trimmed();
    return configurada.isEmpty() ? DataFolder() + QStringLiteral("schemas/nfe/PL_010_V1.30") : configurada;
}
