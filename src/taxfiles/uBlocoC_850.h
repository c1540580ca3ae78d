// One summary of a CF-e (by CST, CFOP and rate). Its setters pad the CST and, for a company whose
// coupons carry origin and CST (CRT 2 and 3), check the zero ICMS values; their errors gather in
// its own error list, which block C takes over.
#pragma once

#include "core/Currency.h"
#include "taxfiles/UBaseEFD.h"

#include <QString>
#include <QStringList>

namespace uBlocoC_850 {

class TC850 : public UBaseEFD::TBaseEFD
{
public:
    TC850(TConexao *conector, qint64 idMovimentacao);
    const QStringList &GetStrings() override { return GetRegistros(); }

    void Clear();
    const QStringList &GetRegistros();

    qint64 IdMovimentacao() const { return fIdMovimentacao; }
    QString CstIcms() const { return fCstIcms; }
    QString Cfop() const { return fCfop; }
    Currency AliqIcms() const { return fAliqIcms; }
    Currency VlBcIcms() const { return fVlBcIcms; }
    Currency VlIcms() const { return fVlIcms; }
    void SetCstIcms(const QString &value);
    void SetCfop(const QString &value);
    void SetAliqIcms(Currency value);
    void SetVlBcIcms(Currency value);
    void SetVlIcms(Currency value);

    Currency VlOpr;
    QString CodObs;

private:
    // The stored code is origin and CST, not a CSOSN (RegimeICMS::UsaCST: CRT 2 and 3); then the
    // CST is the last two characters of the padded code.
    bool CstComOrigem() const;
    QString Cst2() const { return fCstIcms.right(2); }
    void ConferirZero(Currency value, const QString &cauda);

    qint64 fIdMovimentacao = 0;
    QString fCstIcms;
    QString fCfop;
    Currency fAliqIcms;
    Currency fVlBcIcms;
    Currency fVlIcms;
};

} // namespace uBlocoC_850
