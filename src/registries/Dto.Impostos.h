// A tax rule: one row of table impostos, keyed by a CFOP, or by an NCM and a direction
// ("E" entry, "S" exit). It supplies codes and rates only; amounts come from TcalcularImpostos.
#pragma once

#include "core/uDTO.h"

class TImpostosDto : public TDto
{
public:
    TIntegerField IdImposto{this, QStringLiteral("idImposto"), QStringLiteral("Código"), TKeyField::AutoInc, 0};
    TStringField CodCfop{this, QStringLiteral("codCfop"), QStringLiteral("CFOP"), TKeyField::Normal, QString(), 0};
    TStringField CodNcm{this, QStringLiteral("codNcm"), QStringLiteral("NCM"), TKeyField::Normal, QString(), 0};
    TStringField Operacao{this, QStringLiteral("operacao"), QStringLiteral("Operação"), TKeyField::Normal, QString(),
                          0};
    // CST of the normal regime or CSOSN of the Simples Nacional, as the company's CRT says.
    TStringField CstICMS{this, QStringLiteral("cstICMS"), QStringLiteral("CST ICMS"), TKeyField::Normal, QString(), 0};
    TCurrencyField PRedICMS{
        this, QStringLiteral("pRedICMS"), QStringLiteral("Red. ICMS %"), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMS{this, QStringLiteral("pICMS"), QStringLiteral("ICMS %"), TKeyField::Normal, Currency(), 2};
    TCurrencyField PAgrICMSST{
        this, QStringLiteral("pAgrICMSST"), QStringLiteral("Agr. ICMS ST %"), TKeyField::Normal, Currency(), 2};
    TCurrencyField PRedICMSST{
        this, QStringLiteral("pRedICMSST"), QStringLiteral("Red. ICMS ST %"), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSST{this, QStringLiteral("pICMSST"), QStringLiteral("ICMS ST %"), TKeyField::Normal, Currency(),
                           2};
    TStringField CstPIS{this, QStringLiteral("cstPIS"), QStringLiteral("CST PIS"), TKeyField::Normal, QString(), 0};
    TCurrencyField PPIS{this, QStringLiteral("pPIS"), QStringLiteral("PIS %"), TKeyField::Normal, Currency(), 2};
    TIntegerField IdNatReceitaPIS{this, QStringLiteral("idNatReceitaPIS"), QStringLiteral("Nat. Receita PIS"),
                                  TKeyField::Normal, 0};
    TStringField NatReceitaPIS{
        this, QStringLiteral("natReceitaPIS"), QStringLiteral("Cód. Nat. Receita PIS"), TKeyField::Normal, QString(),
        0};
    TStringField NatComtribuicaoEstPIS{this,
                                       QStringLiteral("natComtribuicaoEstPIS"),
                                       QStringLiteral("Nat. Contribuição Estorno PIS"),
                                       TKeyField::Normal,
                                       QString(),
                                       0};
    TStringField NatCreditoEstPIS{this,
                                  QStringLiteral("natCreditoEstPIS"),
                                  QStringLiteral("Nat. Crédito Estorno PIS"),
                                  TKeyField::Normal,
                                  QString(),
                                  0};
    TStringField CstCOFINS{
        this, QStringLiteral("cstCOFINS"), QStringLiteral("CST COFINS"), TKeyField::Normal, QString(), 0};
    TCurrencyField PCOFINS{this, QStringLiteral("pCOFINS"), QStringLiteral("COFINS %"), TKeyField::Normal, Currency(),
                           2};
    TIntegerField IdNatReceitaCOFINS{this, QStringLiteral("idNatReceitaCOFINS"), QStringLiteral("Nat. Receita COFINS"),
                                     TKeyField::Normal, 0};
    TStringField NatReceitaCOFINS{this,
                                  QStringLiteral("natReceitaCOFINS"),
                                  QStringLiteral("Cód. Nat. Receita COFINS"),
                                  TKeyField::Normal,
                                  QString(),
                                  0};
    TStringField NatComtribuicaoEstCOFINS{this,
                                          QStringLiteral("natComtribuicaoEstCOFINS"),
                                          QStringLiteral("Nat. Contribuição Estorno COFINS"),
                                          TKeyField::Normal,
                                          QString(),
                                          0};
    TStringField NatCreditoEstCOFINS{this,
                                     QStringLiteral("natCreditoEstCOFINS"),
                                     QStringLiteral("Nat. Crédito Estorno COFINS"),
                                     TKeyField::Normal,
                                     QString(),
                                     0};
    TStringField CstIPI{this, QStringLiteral("cstIPI"), QStringLiteral("CST IPI"), TKeyField::Normal, QString(), 0};
    TCurrencyField PIPI{this, QStringLiteral("pIPI"), QStringLiteral("IPI %"), TKeyField::Normal, Currency(), 2};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
