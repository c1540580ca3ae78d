// One line of the stock held on a date, as the record "IIV".
#pragma once

#include "accountingexport/UBaseFortes.h"
#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TIivDto : public UBaseFortes::TBaseFortesDto
{
public:
    // `EmpresaEhSimples`: the company's codes are CSOSNs (CRT 1 and 4; CRT 2 stores origin and CST),
    // which fields 14 and 15 carry.
    explicit TIivDto(bool EmpresaEhSimples);

    QString Estabelecimento;
    QDate Data;
    qint64 Produto = 0;
    Currency Quantidade;
    QString Unidade;
    Currency ValorUnitario;
    QString Motivo; // "01" to "05"
    QString Csta;   // the origin digit of the ICMS code
    QString Cstb;   // its last two digits
    Currency BaseCalculoIcms;
    Currency AliquotaIcms;
    Currency ValorIcms;
    Currency ValorImpostoRenda;
    int CodSitTribCSOSN = -1;
    int CSOSN = -1;

    bool EmpresaEhSimples() const { return fEmpresaEhSimples; }

    std::unique_ptr<QStringList> GetRegistros() override;
    void Clear() override;
    std::unique_ptr<UBaseFortes::TBaseFortesDto> Create() const override;

private:
    bool fEmpresaEhSimples;
};
