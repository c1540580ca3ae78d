// One cash-book entry as the newer screens write it: a row of livro_caixa.
#pragma once

#include "core/uDTO.h"

#include <memory>

class TLivroCaixaDto : public TDto
{
public:
    TIntegerField IdLivroCaixa{this, QStringLiteral("idLivroCaixa"), QStringLiteral("idLivroCaixa"), TKeyField::AutoInc,
                               0};
    TDateTimeField DtLancamento{this, QStringLiteral("dtLancamento"), QStringLiteral("dtLancamento"),
                                TKeyField::Normal, QDateTime()};
    TDateTimeField DtCadastro{this, QStringLiteral("dtCadastro"), QStringLiteral("dtCadastro"), TKeyField::Normal,
                              QDateTime()};
    // "C" credit, "D" debit.
    TStringField Tipo{this, QStringLiteral("tipo"), QStringLiteral("tipo"), TKeyField::Normal, QString(), 1};
    TCurrencyField Valor{this, QStringLiteral("valor"), QStringLiteral("valor"), TKeyField::Normal, Currency(), 2};
    TStringField Historico{this, QStringLiteral("historico"), QStringLiteral("historico"), TKeyField::Normal, QString(),
                           100};
    TStringField CodContasCaixa{this, QStringLiteral("codContasCaixa"), QStringLiteral("codContasCaixa"),
                                TKeyField::Normal, QString(), 12};
    // The posting operator.
    TIntegerField Caixa{this, QStringLiteral("caixa"), QStringLiteral("caixa"), TKeyField::Normal, 0};
    // The register.
    TIntegerField IdCaixa{this, QStringLiteral("idCaixa"), QStringLiteral("idCaixa"), TKeyField::Normal, 0};
    TStringField DocGerador{this, QStringLiteral("docGerador"), QStringLiteral("docGerador"), TKeyField::Normal,
                            QString(), 20};
    TStringField CodTipoPg{this, QStringLiteral("codTipoPg"), QStringLiteral("codTipoPg"), TKeyField::Normal, QString(),
                           2};
    // A meter reading, at the column's three decimals so that writing a row back never rounds it.
    TCurrencyField Leitura{this, QStringLiteral("leitura"), QStringLiteral("leitura"), TKeyField::Normal, Currency(),
                           3};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
