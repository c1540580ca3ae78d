// One group of model-02 notes of a series and a day (profile "B"): a run of consecutive numbers,
// with the day's cancelled numbers and the group's summaries.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/uBlocoC_310.h"
#include "taxfiles/uBlocoC_320.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace uBlocoC_300 {

class TC300 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC300(TConexao *conector);
    const QStringList &GetStrings() override { return GetRegistros(); }
    void Clear();
    const QStringList &GetRegistros();

    QString CodMod() const { return fCodMod; }
    Currency VlDoc() const;

    QString Ser;
    QString Sub;
    qint64 NumDocIni = 0;
    qint64 NumDocFin = 0;
    QDate DtDoc;
    Currency VlPis;
    Currency VlCofins;
    QString CodCta;
    TObjLst<uBlocoC_310::TC310> LstC310{true};
    TObjLst<uBlocoC_320::TC320> LstC320{true};

private:
    QString fCodMod;
};

} // namespace uBlocoC_300
