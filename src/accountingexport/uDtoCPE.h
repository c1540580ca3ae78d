// A CF-e coupon as the record "CPE", owning its items, CFOP groups and payments; its lines are
// its own followed by theirs.
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "accountingexport/uDtoCFI.h"
#include "accountingexport/uDtoFPC.h"
#include "accountingexport/uDtoPCE.h"
#include "core/Currency.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

enum class TSituacaoCpe { Normal, Invalido, Cancelado };

class TCpeDto : public UBaseFortes::TBaseFortesDto
{
public:
    TCpeDto();

    qint64 IdMovimentacao = 0;
    QString Estabelecimento;
    QDate Data;
    QString ChaveEletronica;
    QString Numeroserieecf;
    int Numero = 0;
    TSituacaoCpe Situacao = TSituacaoCpe::Normal;
    int Destinatario = 0;
    Currency Substituicao;
    Currency Troco;
    Currency ReceitaTributavelCofins;
    Currency ReceitaTributavelPis;
    Currency ReceitaTributavelCsl1;
    Currency ReceitaTributavelCsl2;
    Currency ReceitaTributavelIrpj1;
    Currency ReceitaTributavelIrpj2;
    Currency ReceitaTributavelIrpj3;
    Currency ReceitaTributavelIrpj4;
    QString Fatura;
    QString Observacao;
    int CodigoContabil = 0;
    QString InformacoesAdicionais;

    TObjLst<TPceDto> &LstPCE() { return fLstPce; }
    TListCFI &LstCFI() { return fLstCfi; }
    TObjLst<TFpcDto> &LstFPC() { return fLstFpc; }

    // Sums over the items, in list order.
    Currency ValorTotal() const;
    Currency Descontos() const;
    Currency OutrasDespesas() const;
    Currency Acrescimo() const;
    Currency GetValorTotalLiquido() const;
    Currency GetTotalPagamento() const;

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;

private:
    Currency GetTotalIcms() const;

    TObjLst<TPceDto> fLstPce{true};
    TListCFI fLstCfi;
    TObjLst<TFpcDto> fLstFpc{true};
};
