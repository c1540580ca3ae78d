// Block K of the EFD file (production and stock control): written when the database holds any
// production entry, with the whole stock at the end of the period (each item declared by block
// 0) and the period's production with the components it consumed.
#pragma once

#include "taxfiles/UBaseEFD.h"

#include "core/Currency.h"

#include <QDate>
#include <QList>

#include <optional>

namespace UBlocoK {

// One K200 line: an item's stock at the end of the period.
struct TSaldoK200
{
    qint64 IdProduto = 0;
    Currency Qtde;
};

// What the block says of the stock, read once per file: block 0 declares these items in 0200.
struct TEstoqueK
{
    // The database holds a production entry: the block has data.
    bool Producao = false;
    // The whole stock at the period's end of the items of types 00 to 06 and 10 whose balance
    // is above zero, in the order of the product's key (none without production).
    QList<TSaldoK200> Saldos;
};

class TBlocoK : public UBaseEFD::TBaseEFD
{
public:
    explicit TBlocoK(TConexao *conector) : TBaseEFD(conector) {}
    const QStringList &GetStrings() override;

    // The production test and the K200 balances at `fim`.
    static TEstoqueK LerEstoque(TConexao *conexao, const QDate &fim);

    QDate DataInicio;
    QDate DataFim;
    // The keys of the products declared in 0200, in that order. Kept as integers so that a
    // query over them binds numbers (or builds its IN list from numbers only), never text.
    QList<qint64> IDs;
    // The stock the file object read before block 0 (and had it declare); read here when unset.
    std::optional<TEstoqueK> Estoque;

private:
    void RegK100();
    // Every balance of the stock; an item block 0 did not declare is an error line.
    void RegK200(const QList<TSaldoK200> &saldos);
    void RegK230();
};

} // namespace UBlocoK
