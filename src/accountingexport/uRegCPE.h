// The CF-e coupons of the period: each coupon "CPE" with its items "PCE", its CFOP groups "CFI"
// and its payments "FPC", built as record objects and written coupon by coupon.
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "accountingexport/uDtoCPE.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <memory>

class TConexao;
class TConsultaPreparada;

class TCPE : public UBaseFortes::TEscritorFortes
{
public:
    explicit TCPE(TConexao &conexao);
    ~TCPE() override;

    bool EhSimples = false;
    QString UFEmpresa;
    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;

    void Gerar() override;
    // The coupons of the last run, in selection order.
    const TObjLst<TCpeDto> &Cupons() const { return fLstCpe; }

private:
    void GerarPCE(TCpeDto &cupom);
    void GerarCFI(TCpeDto &cupom);
    void GerarFPC(TCpeDto &cupom);
    // "CF-e <number>(ID <key>)", the coupon as the error lines name it.
    static QString NomeCupom(const TCpeDto &cupom);

    TConexao &m_conexao;
    TObjLst<TCpeDto> fLstCpe{true};
    bool m_origemMovimento = false;
    std::unique_ptr<TConsultaPreparada> m_itens;
    std::unique_ptr<TConsultaPreparada> m_semProduto;
    std::unique_ptr<TConsultaPreparada> m_pagamentos;
};
