// One summary of a CF-e device and day (profile "B"), by CST, CFOP and rate.
#pragma once

#include "core/Currency.h"
#include "taxfiles/UBaseEFD.h"

#include <QString>
#include <QStringList>

namespace uBlocoC_890 {

class TC890 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC890(TConexao *conector);
    const QStringList &GetStrings() override { return GetRegistros(); }

    void Clear();
    const QStringList &GetRegistros();

    QString CstIcms() const { return fCstIcms; }
    // Left-padded with "0" to three characters.
    void SetCstIcms(const QString &value) { fCstIcms = value.rightJustified(3, QLatin1Char('0')); }

    QString Cfop;
    Currency AliqIcms;
    Currency VlOpr;
    Currency VlBcIcms;
    Currency VlIcms;
    QString CodObs;

private:
    QString fCstIcms;
};

} // namespace uBlocoC_890
