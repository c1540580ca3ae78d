// The sale master as the clinic and the pet shop read and write it: one row of table vendas with
// its 37 mapped columns (vJuros is left to the sales engine), the kind of sale and the status
// letters. The kind's enumeration shares its name with the stock lookup's, so this unit's names
// live in its own namespace.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"
#include "core/uDTO.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <memory>

namespace DtoVendas {

// vendas.tipo, stored as the text of SiglaTipoVenda.
enum class TTipoVenda : quint8 { Normal = 0, ABS = 1, ESP = 2, PET = 3, LOT = 4 };
inline constexpr std::array<const char *, 5> SiglaTipoVenda = {"NOR", "ABS", "ESP", "PET", "LOT"};
QString SiglaTipo(TTipoVenda aTipo);

// vendas.status, the letters of the sale statuses from svTodos (no filter) to svAfericao.
inline constexpr std::array<const char *, 10> SiglaStatusVenda = {"", "D", "I", "M", "A", "C", "F", "T", "N", "1"};
// The letter of a status; svReservado has none here (the empty text).
QString SiglaStatus(TStatusVenda aStatus);

class TVendasDto : public TDto
{
public:
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QString(), TKeyField::Normal, 0};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), 0};
    // The customer's name at the sale, kept to the column's 45 characters.
    TStringField RazaoSocial{
        this, QStringLiteral("razaoSocial"), QStringLiteral("Cliente"), TKeyField::Normal, QString(), 60};
    TStringField CpfCnpj{this, QStringLiteral("cpfCnpj"), QString(), TKeyField::Normal, QString(), 0};
    TIntegerField IdVendedor{this, QStringLiteral("idVendedor"), QString(), TKeyField::Normal, 0};
    // The seller's name through the select's join; never written.
    TStringField Vendedor{
        this, QStringLiteral("vendedor"), QStringLiteral("Vendedor"), TKeyField::ForeignField, QString(), 60};
    TIntegerField IdPlanoVenda{this, QStringLiteral("idPlanoVenda"), QString(), TKeyField::Normal, 0};
    // One letter, as the column holds.
    TStringField Status{this, QStringLiteral("status"), QStringLiteral("Status"), TKeyField::Normal, QString(), 1};
    TDateField DtVenda{this, QStringLiteral("dtVenda"), QStringLiteral("Dt. Venda"), TKeyField::Normal, QDate()};
    TTimeField HrVenda{this, QStringLiteral("hrVenda"), QStringLiteral("Hr. Venda"), TKeyField::Normal, QTime()};
    TCurrencyField Comissao{this, QStringLiteral("comissao"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField CustoVenda{this, QStringLiteral("custoVenda"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField Subtotal{this, QStringLiteral("subtotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PDesconto{this, QStringLiteral("pDesconto"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PAcrescimo{this, QStringLiteral("pAcrescimo"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VDesconto{this, QStringLiteral("vDesconto"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VAcrescimo{this, QStringLiteral("vAcrescimo"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField TipoFrete{this, QStringLiteral("tipoFrete"), QString(), TKeyField::Normal, 0};
    TCurrencyField Frete{this, QStringLiteral("frete"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField Entrada{this, QStringLiteral("entrada"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField VEntrada{this, QStringLiteral("vEntrada"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PJuros{this, QStringLiteral("pJuros"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField QtdeParcelas{this, QStringLiteral("qtdeParcelas"), QString(), TKeyField::Normal, 0};
    TCurrencyField VParcela{this, QStringLiteral("vParcela"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QStringLiteral("Total"), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoLiquido{this, QStringLiteral("pesoLiquido"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoBruto{this, QStringLiteral("pesoBruto"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField Intervalo{this, QStringLiteral("intervalo"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), 0};
    TInt64Field IdOrdemServico{this, QStringLiteral("idOrdemServico"), QString(), TKeyField::Normal, 0};
    TStringField PlacaVeiculo{this, QStringLiteral("placaVeiculo"), QString(), TKeyField::Normal, QString(), 0};
    TStringField ChassiVeiculo{this, QStringLiteral("chassiVeiculo"), QString(), TKeyField::Normal, QString(), 0};
    TIntegerField IdPessoaRT{this, QStringLiteral("idPessoaRT"), QString(), TKeyField::Normal, 0};
    TStringField NomeRT{this, QStringLiteral("nomeRT"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PRT{this, QStringLiteral("pRT"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VRT{this, QStringLiteral("vRT"), QString(), TKeyField::Normal, Currency(), 2};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoVendas
