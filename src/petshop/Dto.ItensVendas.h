// One row of table itens_vendas as the clinic and the pet shop read and write it: the 47 values
// of a sale item (the pet, the schedule times, the deposit and the analyst among them), the item
// status and the daily-rate count. The sales engine's in-memory item has the same class name, so
// this unit's names live in its own namespace.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"
#include "registries/Dto.Produtos.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoItensVendas {

// itens_vendas.status, stored as its ordinal; also the status of a schedule row.
enum class TStatus : qint32 { Todos = 0, Pendente = 1, Concluida = 2, Cancelada = 3 };
// The member names by ordinal, for every TEnumField<TStatus>.
const QStringList &TStatusNomes();

// Columns of itens_vendas left to the clinic's own records (pComissaoGrupoProdutos,
// pComissaoTabelaPreco, the vital signs, the anamnesis texts, the bed, the prescription, the
// sample...) are not mapped here: a row written through this object keeps their values, or
// their defaults when it is new. Foreign properties come from the pet select's joins and are
// never written.
class TItemVendaDto : public TDto
{
public:
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QStringLiteral("Item"), TKeyField::Normal, 0};
    TIntegerField IdEstoque{this, QStringLiteral("idEstoque"), QString(), TKeyField::Normal, 0};
    TIntegerField IdTabelaPreco{this, QStringLiteral("idTabelaPreco"), QString(), TKeyField::Normal, 0};
    TDateField DtInclusao{this, QStringLiteral("dtInclusao"), QString(), TKeyField::Normal, QDate()};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QStringLiteral("ID Prod."), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Produto"), TKeyField::Normal, QString(), 50};
    TStringField Un{this, QStringLiteral("un"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField CustoUn{this, QStringLiteral("custoUn"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QStringLiteral("Valor"), TKeyField::Normal, Currency(), 3};
    TCurrencyField PesoLiquido{this, QStringLiteral("pesoLiquido"), QString(), TKeyField::Normal, Currency(), 4};
    TCurrencyField PesoBruto{this, QStringLiteral("pesoBruto"), QString(), TKeyField::Normal, Currency(), 4};
    TCurrencyField PAcrescimo{this, QStringLiteral("pAcrescimo"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VAcrescimo{this, QStringLiteral("vAcrescimo"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VAquisicao{this, QStringLiteral("vAquisicao"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField PDesconto{this, QStringLiteral("pDesconto"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VDesconto{this, QStringLiteral("vDesconto"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VComissao3{this, QStringLiteral("vComissao3"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VSubTotal{
        this, QStringLiteral("vSubTotal"), QStringLiteral("V. Total"), TKeyField::Normal, Currency(), 3};
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QString(), TKeyField::Normal, Currency(), 3};
    TStringField CstICMS{this, QStringLiteral("cstICMS"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PICMS{this, QStringLiteral("pICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), 0};
    TIntegerField IdVendedor{this, QStringLiteral("idVendedor"), QString(), TKeyField::Normal, 0};
    TStringField Vendedor{
        this, QStringLiteral("vendedor"), QStringLiteral("Funcionário"), TKeyField::ForeignField, QString(), 60};
    TCurrencyField PComissaoVendedor{
        this, QStringLiteral("pComissaoVendedor"), QString(), TKeyField::Normal, Currency(), 3};
    TStringField Cancelado{this, QStringLiteral("cancelado"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField QtdeM2{this, QStringLiteral("qtdeM2"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField AlturaM2{this, QStringLiteral("alturaM2"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField LarguraM2{this, QStringLiteral("larguraM2"), QString(), TKeyField::Normal, Currency(), 3};
    TEnumField<TStatus> Status{this,          QStringLiteral("status"), QString(), TKeyField::Normal, TStatus::Todos, 0,
                               TStatusNomes()};
    // When the work starts: the check-in of a daily rate.
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QString(), TKeyField::Normal, QDateTime()};
    // The check-out of a daily rate.
    TDateTimeField DhFim{this, QStringLiteral("dhFim"), QStringLiteral("Fim"), TKeyField::Normal, QDateTime()};
    TEnumField<TTipoProd> TipoProd{
        this, QStringLiteral("tipoProd"), QString(), TKeyField::ForeignField, TTipoProd::Sem, 0, TTipoProdNomes()};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TStringField Pet{this, QStringLiteral("pet"), QStringLiteral("Pet"), TKeyField::ForeignField, QString(), 50};
    // The item's first schedule time, and its last when it has more than one.
    TDateTimeField Agenda{this, QStringLiteral("agenda"), QStringLiteral("Agenda"), TKeyField::ForeignField,
                          QDateTime()};
    TDateTimeField Entrega{this, QStringLiteral("entrega"), QStringLiteral("Entrega"), TKeyField::ForeignField,
                           QDateTime()};
    // The account that records a hospitalisation's deposit, with its payment type and amount.
    TInt64Field IdConta{this, QStringLiteral("idConta"), QString(), TKeyField::Normal, 0};
    TStringField CodTipoPg{this, QStringLiteral("codTipoPg"), QString(), TKeyField::ForeignField, QString(), 0};
    TCurrencyField VCalcao{this, QStringLiteral("vCalcao"), QString(), TKeyField::ForeignField, Currency(), 2};
    TIntegerField IdAnalisador{this, QStringLiteral("idAnalisador"), QString(), TKeyField::Normal, 0};
    TStringField Analisador{
        this, QStringLiteral("analisador"), QStringLiteral("Analisador"), TKeyField::ForeignField, QString(), 60};
    TCurrencyField PComissaoAnalisador{
        this, QStringLiteral("pComissaoAnalisador"), QString(), TKeyField::Normal, Currency(), 3};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;

    // The daily rate: Qtde becomes the whole days from DataHora to the check-out DhFim (to now
    // while the stay is Pendente, or when it has no check-out), at least 1; VSubTotal and VTotal
    // become ValUn x Qtde. Discounts and surcharges are neither read nor changed.
    void Calcular();
};

} // namespace DtoItensVendas
