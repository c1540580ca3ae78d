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

class TCPE : public UBaseFortes::TEscritorFortes
{
public:
    explicit TCPE(TConexao &conexao);
    ~TCPE() override;

    // The Simples Nacional for the federal taxes (CRT other than 3): groups by PIS, COFINS and rate.
    bool EhSimples = false;
    // The stored ICMS codes are origin and CST (CRT 2 and 3, RegimeICMS::UsaCST), not CSOSNs.
    bool CstComOrigem = true;
    QString UFEmpresa;
    QDate DtFim;
    QDate DtInicio;
    QString Estabelecimento;

    void Gerar() override;
    // The coupons of the last run, in selection order.
    const TObjLst<TCpeDto> &Cupons() const { return fLstCpe; }

private:
    // Reads the items, the items without a product and the payments of the coupons `codigos`.
    void CarregarLotes(const QList<qint64> &codigos);
    void GerarPCE(TCpeDto &cupom);
    void GerarCFI(TCpeDto &cupom);
    void GerarFPC(TCpeDto &cupom);
    // "CF-e <number>(ID <key>)", the coupon as the error lines name it.
    static QString NomeCupom(const TCpeDto &cupom);

    TConexao &m_conexao;
    TObjLst<TCpeDto> fLstCpe{true};
    bool m_origemMovimento = false;
    UBaseFortes::TLoteFortes m_loteSemProduto;
    UBaseFortes::TLoteFortes m_loteItens;
    UBaseFortes::TLoteFortes m_lotePagamentos;
};
