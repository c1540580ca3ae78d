// One summary (CST, CFOP and rate) of a daily group of model-02 notes, with its products.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/uBlocoC_321.h"

#include <QString>
#include <QStringList>

namespace uBlocoC_320 {

class TC320 : public UBaseEFD::TBaseEFD
{
public:
    explicit TC320(TConexao *conector);
    const QStringList &GetStrings() override { return GetRegistros(); }
    void Clear();
    // Its line, then its products' lines.
    const QStringList &GetRegistros();

    QString CstIcms() const { return fCstIcms; }
    // Left-padded with "0" to three characters.
    void SetCstIcms(const QString &value) { fCstIcms = value.rightJustified(3, QLatin1Char('0')); }
    Currency VlBcIcms() const;
    Currency VlIcms() const;
    Currency GetTotalItens() const;

    QString Cfop;
    Currency AliqIcms;
    Currency VlOpr;
    Currency VlRedBc;
    QString CodObs;
    TObjLst<uBlocoC_321::TC321> LstC321{true};

private:
    QString fCstIcms;
};

} // namespace uBlocoC_320
