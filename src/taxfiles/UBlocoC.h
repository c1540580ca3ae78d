// Block C of the EFD file (the documents of goods: NF-e, NFC-e, model-02 notes, fiscal-printer
// coupons, CF-e SAT). Its writer keeps the tax totals of every document it writes (LstC190)
// for block E. For now it writes its opening and closing lines; the document registers come
// with their families.
#pragma once

#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"

#include <QDate>

namespace UBlocoC {

class TBlocoC : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoC(TConexao *conector);
    const QStringList &GetStrings() override;

    // The company's EFD profile letter ("A" or "B"): which document families are written.
    QString Perffil;
    bool GravarDadosECF = true;
    bool GravarDadosLMC = true;
    QDate DataInicio;
    QDate DataFim;
    UBaseEFD::TOrigemCSTs OrigemCSTs = UBaseEFD::TOrigemCSTs::cstProdutos;
    // The documents' tax totals, owned here and lent to block E.
    TObjLst<UBaseEFD::TC190> LstC190{true};
};

} // namespace UBlocoC
