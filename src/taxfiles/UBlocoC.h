// Block C of the EFD file (the documents of goods: NF-e, NFC-e, model-02 notes, fiscal-printer
// coupons, CF-e SAT). The NF-e and NFC-e of the period are read set-based: one query for the
// documents, one for their C190 groups, one for the items of third-party NF-e and one for their
// fuel tanks, walked in document order. The writer keeps the tax totals of every effective
// document it writes (LstC190) for block E.
#pragma once

#include "core/uObjList.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/uBlocoC_300.h"
#include "taxfiles/uBlocoC_800.h"
#include "taxfiles/uBlocoC_860.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>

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
    // What block 0 of the same file declared (borrowed); when set, a participant, item or unit
    // it lacks becomes an error line, since the file would be refused.
    const UBaseEFD::TDeclarados *Declarados = nullptr;
    // The CF-e (profile "A") and the CF-e device days (profile "B"), in the order read; rebuilt
    // at every run and printed once complete.
    TObjLst<uBlocoC_300::TC300> LstC300{true};
    TObjLst<uBlocoC_800::TC800> LstC800{true};
    TObjLst<uBlocoC_860::TC860> LstC860{true};

    // One C190 group of a document, as the grouped query sums it.
    struct TGrupoC190
    {
        QString Cst;
        QString Cfop;
        QString Uf;
        Currency PIcms;
        Currency VlOpr;
        Currency BcIcms;
        Currency ValIcms;
        Currency BcIcmsSt;
        Currency ValIcmsSt;
        Currency RedBcIcms;
        Currency ValIpi;
        // EC 87/15 (C101): the destination state's FCP and ICMS of the group's items.
        Currency Fcp;
        Currency Difal;
        // The FCP of the operation itself (C191): own, ST and retained before.
        Currency VFcp;
        Currency VFcpSt;
        Currency VFcpRet;
    };

private:
    struct TItemC170
    {
        QString IdProduto;
        QString Nome;
        QString Un;
        QString CstIcms;
        QString Cfop;
        QString CstIpi;
        QString CstPis;
        QString CstCofins;
        QVariant IndMov;
        QVariant IdNatOp;
        // The entry gives the right to credit its ICMS / its ST (always true on exits).
        bool CreditoIcms = true;
        bool CreditoSt = true;
        Currency Qtde, SubTotal, ValDesconto, BcIcms, PIcms, VIcms, BcIcmsSt, PIcmsSt, VIcmsSt, BcIpi, PIpi, VIpi,
            BcPis, PPis, VPis, BcCofins, PCofins, VCofins;
    };

    void RegC001();
    void RegC100();
    void RegC170(qint64 idMovimentacao);
    void RegC171(qint64 idMovimentacao, const QString &idProduto);
    // The document's totals from its groups; with `gravar` also its C190 and C191 lines and its
    // entry in LstC190.
    UBaseEFD::TC190 RegC190(qint64 idMovimentacao, bool gravar, bool mod55 = true);
    void RegC191(const TGrupoC190 &g);
    // The EC 87/15 values of an own NF-e exit, from its groups.
    void RegC101(qint64 idMovimentacao);
    // The families of model-02 notes, fiscal-printer coupons and CF-e SAT, in their places.
    // Model-02 notes: daily groups (profile "B") or every note (profile "A").
    void RegC300();
    void RegC310();
    void RegC320();
    void RegC350();
    // Fiscal-printer coupons, by printer and reduction Z, read only when the period has any.
    void RegC400();
    void ConferirTabelasECF();
    void RegC800();
    void RegC850();
    void RegC860();
    void RegC890();
    void RegC990();

    void CarregarC190();
    void CarregarC170();
    QString ColunaCst(const char *coluna) const;

    QHash<qint64, QList<TGrupoC190>> fGrupos;
    // The sums of each emitted document's valid items: whether its ICMS and ST fields are shown.
    struct TSomasNota
    {
        Currency Bc, V, BcSt, VSt;
    };
    QHash<qint64, TSomasNota> fSomas;
    QHash<qint64, QList<TItemC170>> fItens;
    // (document, product) -> (tank, summed quantity) in tank order.
    QHash<QPair<qint64, QString>, QList<QPair<qint64, qint64>>> fTanques;
    // The group of LstC300 of each note written there, by its idMovimentacao.
    QHash<qint64, qsizetype> fGrupoNota;
    // The device number as stored and the day of each entry of LstC860, for its summaries.
    QList<QPair<QString, QDate>> fChavesC860;
};

} // namespace UBlocoC
