// One earning or spending of loyalty points: a row of pontuacao_fidelidade, a credit tied to a
// sale or a debit tied to the movement that delivered the exchanged products.
#pragma once

#include "core/uDTO.h"

#include <QStringList>
#include <memory>

// The stored ordinal of tipo: the balance compares it with 1 and 2.
enum class TTipoPontucao : int { Sem = 0, Credito = 1, Debito = 2 };
const QStringList &TTipoPontucaoNomes();

class TPontuacaoDto : public TDto
{
public:
    TInt64Field IdPontuacao{this, QStringLiteral("idPontuacao"), QStringLiteral("Id Pontuação"), TKeyField::AutoInc, 0};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QStringLiteral("Id Cliente"), TKeyField::Normal, 0};
    TDateField DtLancamento{this, QStringLiteral("dtLancamento"), QStringLiteral("Dt. Lançamento"), TKeyField::Normal,
                            QDate()};
    TEnumField<TTipoPontucao> Tipo{
        this, QStringLiteral("tipo"), QStringLiteral("Tipo"), TKeyField::Normal, TTipoPontucao::Sem,
        0,    TTipoPontucaoNomes()};
    TIntegerField Pontos{this, QStringLiteral("pontos"), QStringLiteral("Pontos"), TKeyField::Normal, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QStringLiteral("Id Venda"), TKeyField::Normal, 0};
    TInt64Field IdMovimentacao{this, QStringLiteral("idMovimentacao"), QStringLiteral("Id Movimentação"),
                               TKeyField::Normal, 0};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

// A customer's points within the validity window.
struct TReturnPontuacaoValores
{
    qint32 Credito = 0;
    qint32 Debito = 0;
    qint32 Saldo = 0;
};
