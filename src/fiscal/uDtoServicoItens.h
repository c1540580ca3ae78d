// One service item of a service document (a row of servicos_itens) and the owning list of a
// document's items. An RPS or NFS-e number of 0 means "none yet": the store writes it as NULL,
// which is how the NFS-e exchange tells an item still waiting for its number.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class TServicoItemDto
{
public:
    // Every text empty, every number 0; Cancelado "N".
    void Clear() { *this = TServicoItemDto(); }
    std::unique_ptr<TServicoItemDto> Clone() const { return std::make_unique<TServicoItemDto>(*this); }
    // Qtde x ValUn, four decimals.
    Currency GetTotal() const { return Qtde * ValUn; }

    int IdServico = 0;
    int IdItem = 0;
    QString Cancelado = QStringLiteral("N");
    QString MotivoCancelamento;
    qint64 IdProduto = 0;
    Currency ValUn;
    Currency Qtde;
    Currency VSubTotal;
    QString CodigoISS;
    QString Atividade;
    Currency BcISS;
    Currency AliquotaISS;
    Currency VISS;
    QString CstPIS;
    Currency BcPIS;
    Currency PPIS;
    Currency VPIS;
    QString CstCOFINS;
    Currency BcCOFINS;
    Currency PCOFINS;
    Currency VCOFINS;
    QString Obs;
    Currency VIRRF;
    Currency VINSS;
    Currency VCSLL;
    int NumRps = 0; // 0: not numbered yet
    QString CodVerRps;
    int NumNfse = 0; // 0: no invoice yet
    QString CodVerNfse;
    Currency Deducoes;
    Currency DescCondicional;
    Currency DescIncondicional;
    Currency RetencoesFederais;
    Currency OutrasRetencoes;
    Currency VTotal;
};

class TListaServicoItem : public TObjLst<TServicoItemDto>
{
public:
    TListaServicoItem() : TObjLst<TServicoItemDto>(true) {}
    TServicoItemDto *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The item at aIndex is freed; aValue, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TServicoItemDto *aValue);
    // The first item whose IdItem is aIdItem; null when none.
    TServicoItemDto *Find(int aIdItem) const;
};
