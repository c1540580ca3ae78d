// One receivable or payable as the newer screens read and write it: a row of contas, with the
// person's name read through the join. The columns it does not carry are left as they are.
#pragma once

#include "core/uDTO.h"

#include <memory>

class TContaDto : public TDto
{
public:
    TInt64Field IdConta{this, QStringLiteral("idConta"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TStringField TpOrigem{this, QStringLiteral("tpOrigem"), QStringLiteral("tpOrigem"), TKeyField::Normal, QString(), 10};
    // "C" receivable, "D" payable.
    TStringField Tipo{this, QStringLiteral("tipo"), QStringLiteral("tipo"), TKeyField::Normal, QString(), 1};
    // "A" open, "P" paid, "C" cancelled.
    TStringField Status{this, QStringLiteral("status"), QStringLiteral("status"), TKeyField::Normal, QString(), 1};
    TInt64Field IdOrigem{this, QStringLiteral("idOrigem"), QStringLiteral("idOrigem"), TKeyField::Normal, 0};
    TIntegerField IdPessoa{this, QStringLiteral("idPessoa"), QStringLiteral("idPessoa"), TKeyField::Normal, 0};
    TStringField RazaoSocial{
        this, QStringLiteral("razaoSocial"), QStringLiteral("razaoSocial"), TKeyField::ForeignField, QString(), 60};
    TIntegerField Parcela{this, QStringLiteral("parcela"), QStringLiteral("Parcela"), TKeyField::Normal, 0};
    TIntegerField QtdeParcelas{this, QStringLiteral("qtdeParcelas"), QStringLiteral("Q. Parcelas"), TKeyField::Normal,
                               0};
    // The column's own 1000 characters, so that reading and writing an account back never cuts
    // the history it holds.
    TStringField Historico{this, QStringLiteral("historico"), QStringLiteral("Historico"), TKeyField::Normal, QString(),
                           1000};
    TStringField CodContasCaixa{this, QStringLiteral("codContasCaixa"), QStringLiteral("codContasCaixa"),
                                TKeyField::Normal, QString(), 12};
    TIntegerField CaixaLancamento{this, QStringLiteral("caixaLancamento"), QStringLiteral("caixaLancamento"),
                                  TKeyField::Normal, 0};
    TIntegerField IdCaixa{this, QStringLiteral("idCaixa"), QStringLiteral("idCaixa"), TKeyField::Normal, 0};
    TDateTimeField DtLancamento{this, QStringLiteral("dtLancamento"), QStringLiteral("dtLancamento"),
                                TKeyField::Normal, QDateTime()};
    TDateField DtVencimento{this, QStringLiteral("dtVencimento"), QStringLiteral("dtVencimento"), TKeyField::Normal,
                            QDate()};
    TCurrencyField Valor{this, QStringLiteral("valor"), QStringLiteral("Valor"), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValDesconto{this, QStringLiteral("valDesconto"), QStringLiteral("valDesconto"), TKeyField::Normal,
                               Currency(), 2};
    TCurrencyField ValMulta{this, QStringLiteral("valMulta"), QStringLiteral("valMulta"), TKeyField::Normal,
                            Currency(), 2};
    TCurrencyField ValJuros{this, QStringLiteral("valJuros"), QStringLiteral("valJuros"), TKeyField::Normal,
                            Currency(), 2};
    TCurrencyField ValTaxa{this, QStringLiteral("valTaxa"), QStringLiteral("valTaxa"), TKeyField::Normal, Currency(), 2};
    TIntegerField CaixaBaixa{this, QStringLiteral("caixaBaixa"), QStringLiteral("caixaBaixa"), TKeyField::Normal, 0};
    TDateTimeField DtBaixa{this, QStringLiteral("dtBaixa"), QStringLiteral("dtBaixa"), TKeyField::Normal, QDateTime()};
    TStringField CodTipoPg{this, QStringLiteral("codTipoPg"), QStringLiteral("codTipoPg"), TKeyField::Normal, QString(),
                           2};
    TCurrencyField ValBaixa{this, QStringLiteral("valBaixa"), QStringLiteral("valBaixa"), TKeyField::Normal, Currency(),
                            2};
    TStringField MotivoExtorno{this, QStringLiteral("motivoExtorno"), QStringLiteral("motivoExtorno"),
                               TKeyField::Normal, QString(), 50};
    TIntegerField CaixaExtorno{this, QStringLiteral("caixaExtorno"), QStringLiteral("caixaExtorno"), TKeyField::Normal,
                               0};
    TDateTimeField DtExtorno{this, QStringLiteral("dtExtorno"), QStringLiteral("dtExtorno"), TKeyField::Normal,
                             QDateTime()};
    TIntegerField IdCentroCusto{this, QStringLiteral("idCentroCusto"), QStringLiteral("idCentroCusto"),
                                TKeyField::Normal, 0};
    // 1 TEF, 2 POS.
    TIntegerField TipoIntegracao{this, QStringLiteral("tipoIntegracao"), QStringLiteral("tipoIntegracao"),
                                 TKeyField::Normal, 0};
    TStringField NumeroControle{this, QStringLiteral("numeroControle"), QStringLiteral("numeroControle"),
                                TKeyField::Normal, QString(), 6};
    TStringField CNPJRedeAdquirente{this, QStringLiteral("cNPJRedeAdquirente"), QStringLiteral("cNPJRedeAdquirente"),
                                    TKeyField::Normal, QString(), 14};
    TIntegerField CodigoBandeira{this, QStringLiteral("codigoBandeira"), QStringLiteral("codigoBandeira"),
                                 TKeyField::Normal, 0};
    TStringField NumeroAutorizacaoRede{this, QStringLiteral("numeroAutorizacaoRede"),
                                       QStringLiteral("numeroAutorizacaoRede"), TKeyField::Normal, QString(), 128};
    TStringField IdFila{this, QStringLiteral("idFila"), QStringLiteral("idFila"), TKeyField::Normal, QString(), 9};
    TStringField BinCartao{this, QStringLiteral("binCartao"), QStringLiteral("binCartao"), TKeyField::Normal, QString(),
                           6};
    TStringField DonoCartao{this, QStringLiteral("donoCartao"), QStringLiteral("donoCartao"), TKeyField::Normal,
                            QString(), 45};
    TStringField DataExpiracao{this, QStringLiteral("dataExpiracao"), QStringLiteral("dataExpiracao"),
                               TKeyField::Normal, QString(), 5};
    TStringField InstituicaoFinanceira{this, QStringLiteral("instituicaoFinanceira"),
                                       QStringLiteral("instituicaoFinanceira"), TKeyField::Normal, QString(), 45};
    TStringField UltimosQuatroDigitos{this, QStringLiteral("ultimosQuatroDigitos"),
                                      QStringLiteral("ultimosQuatroDigitos"), TKeyField::Normal, QString(), 4};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
