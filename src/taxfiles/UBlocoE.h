// Block E of the EFD file (the ICMS and ICMS-ST assessment of the period): the company's own
// ICMS balance with its obligation to pay, the ST balance of its own state and of every other
// state with ST operations, and the EC 87/15 difference and FCP of block C's C101 lines by
// destination state (E300/E310/E316).
#pragma once

#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace UBlocoE {

class TBlocoE : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoE(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    QDate DataInicio;
    QDate DataFim;
    // Block C's list, borrowed for the run (not owned): its C101 values feed E300/E310. The ST is
    // assessed from the items by CFOP and CST (a document's totals cannot tell an entry's credit
    // from an exit's retention).
    TObjLst<UBaseEFD::TC190> *LstC190 = nullptr;
    // Where the CSTs that decide the credits come from, as in block C.
    UBaseEFD::TOrigemCSTs OrigemCSTs = UBaseEFD::TOrigemCSTs::cstProdutos;

    // The due date of the ICMS of the period ending on `fimPeriodo`: day `dia` (the company's
    // setting, 20 when not set) of the month after it; a day beyond that month's length is its
    // last day. Raises a message naming the setting for a day above 31.
    static QDate Vencimento(const QDate &fimPeriodo, int dia);

private:
    void RegE100();
    void RegE110();
    // `primeira`: the first day of a taxed exit of the period (none: no E116).
    void RegE116(Currency saldo, const QDate &primeira);
    void RegE200();
    void RegE210(const QString &uf);
    void CarregarSt();
    void RegE300();
    void RegE310(Currency difal, Currency fcp);
    QString ColunaCst() const;

    // The ST of one state: retained on exits, and the entries' credits by their E210 field.
    struct TSt
    {
        Currency Retencao;
        Currency Devolucao;
        Currency Ressarcimento;
        Currency OutrosCreditos;
        bool Movimento() const
        {
            return Retencao > Currency() || Devolucao > Currency() || Ressarcimento > Currency() ||
                   OutrosCreditos > Currency();
        }
    };
    QHash<QString, TSt> fSt;
};

} // namespace UBlocoE
