// One product within a daily summary of model-02 notes (profile "B").
#pragma once

#include "core/Currency.h"
#include "taxfiles/UBaseEFD.h"

#include <QString>
#include <QStringList>

namespace uBlocoC_321 {

class TC321 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC321(TConexao *conector);
    const QStringList &GetStrings() override { return GetRegistros(); }
    void Clear();
    const QStringList &GetRegistros();

    QString CodItem;
    Currency Qtd;
    QString Unid;
    Currency VlItem, VlDesc, VlBcIcms, VlIcms, VlPis, VlCofins;
};

} // namespace uBlocoC_321
