// Table access of the tax rules (table impostos) with the two lookups the screens and the
// fiscal documents use: the one rule of a CFOP and the entry and exit rules of an NCM.
#pragma once

#include "core/uBLO.h"
#include "core/uReturnCustom.h"
#include "registries/Dto.Impostos.h"

#include <QString>

class TImpostosBlo : public TBLO<TImpostosDto>
{
public:
    explicit TImpostosBlo(TConector *aConector);

    // The one rule whose codCfop is aCodCfop, owned by the caller. None or several rules give
    // "A quantidade de registros de impostos encontrada diverge de um." and no value.
    TReturnCustom<TImpostosDto> SelectByCfop(const QString &aCodCfop);
    // The rules of aCodNcm, none to two, the entry rule ("E") first; the caller owns the list.
    // Three or more give "A quantidade de registros de impostos encontrada diverge de dois.".
    TReturnObjLst<TImpostosDto> SelectByNcm(const QString &aCodNcm);

private:
    // The default select narrowed to aColumn = aCodigo, the code rendered as a text literal.
    QStringList SelectPorCodigo(const QString &aColumn, const QString &aCodigo, QString &aMensage);
};
