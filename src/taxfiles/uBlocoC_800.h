// One CF-e of block C (profile "A") with its summaries; printed once the tree is complete, so
// its totals include every summary.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/uBlocoC_850.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace uBlocoC_800 {

class TC800 : public UBaseEFD::TBaseEFD
{
public:
    TC800(TConexao *conector, qint64 idMovimentacao);
    const QStringList &GetStrings() override { return GetRegistros(); }

    void Clear();
    // Its line, then (unless cancelled or denied) its summaries' lines.
    const QStringList &GetRegistros();

    qint64 IdMovimentacao() const { return fIdMovimentacao; }
    QString CodMod() const { return fCodMod; }
    Currency VlCfe() const;
    Currency VlIcms() const;

    int CodSit = 0;
    qint64 NumCfe = 0;
    QDate DtDoc;
    Currency VlPis;
    Currency VlCofins;
    QString CnpjCpf;
    qint64 NrSat = 0;
    QString ChvCfe;
    Currency VlDesc;
    Currency VlMerc;
    Currency VlOutDa;
    Currency VlPisSt;
    Currency VlCofinsSt;
    TObjLst<uBlocoC_850::TC850> LstC850{true};

private:
    qint64 fIdMovimentacao = 0;
    QString fCodMod;
};

} // namespace uBlocoC_800
