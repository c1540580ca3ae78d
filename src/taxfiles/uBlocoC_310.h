// One cancelled note number of a daily group of model-02 notes.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QStringList>

namespace uBlocoC_310 {

class TC310 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC310(TConexao *conector) : TBaseEFD(conector) { Clear(); }
    const QStringList &GetStrings() override { return GetRegistros(); }
    void Clear()
    {
        TBaseEFD::Clear();
        NumDocCanc = 0;
    }
    const QStringList &GetRegistros()
    {
        TBaseEFD::Clear();
        Add(QStringLiteral("|C310|") + GetStrEFD(NumDocCanc));
        return Linhas();
    }

    qint64 NumDocCanc = 0;
};

} // namespace uBlocoC_310
