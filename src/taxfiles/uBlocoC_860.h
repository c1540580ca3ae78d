// One CF-e device and day of block C (profile "B") with that day's summaries.
#pragma once

#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/uBlocoC_890.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace uBlocoC_860 {

class TC860 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC860(TConexao *conector);
    const QStringList &GetStrings() override { return GetRegistros(); }

    void Clear();
    const QStringList &GetRegistros();

    QString CodMod() const { return fCodMod; }

    qint64 NrSat = 0;
    QDate DtDoc;
    qint64 DocIni = 0;
    qint64 DocFim = 0;
    TObjLst<uBlocoC_890::TC890> LstC890{true};

private:
    QString fCodMod;
};

} // namespace uBlocoC_860
