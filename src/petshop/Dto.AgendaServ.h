// One appointment of the service schedule (table agenda_serv): its time, the sale item it belongs
// to with the item's service, employee, pet, customer and statuses read through joins, and the
// text the schedule shows and reads back line by line. A booking made before any sale keeps its
// service, employee, pet and customer as lines of text in obs.
#pragma once

#include "core/uDTO.h"
#include "petshop/Dto.ItensVendas.h"
#include "registries/Dto.Produtos.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TAgendaServDto : public TDto
{
public:
    TIntegerField IdAgenda{this, QStringLiteral("idAgenda"), QStringLiteral("Id"), TKeyField::AutoInc, 0};
    // 0 (or NULL) for a booking without sale item.
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::Normal, 0};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Data Hora"), TKeyField::Normal,
                            QDateTime()};
    // The sale item's status.
    TEnumField<DtoItensVendas::TStatus> Status{this,
                                               QStringLiteral("status"),
                                               QStringLiteral("Status"),
                                               TKeyField::ForeignField,
                                               DtoItensVendas::TStatus::Pendente,
                                               10,
                                               DtoItensVendas::TStatusNomes()};
    // The sale's status letter.
    TStringField StatusVenda{this, QStringLiteral("statusVenda"), QString(), TKeyField::ForeignField, QString(), 0};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::ForeignField, 0};
    TStringField Produto{this, QStringLiteral("produto"), QStringLiteral("Serviço"), TKeyField::ForeignField, QString(),
                         30};
    TEnumField<TTipoProd> TipoProd{this,
                                   QStringLiteral("tipoProd"),
                                   QStringLiteral("Tipo"),
                                   TKeyField::ForeignField,
                                   TTipoProd::Sem,
                                   10,
                                   TTipoProdNomes()};
    TIntegerField IdVendedor{this, QStringLiteral("idVendedor"), QString(), TKeyField::ForeignField, 0};
    TStringField Vendedor{
        this, QStringLiteral("vendedor"), QStringLiteral("Vendedor"), TKeyField::ForeignField, QString(), 60};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::ForeignField, 0};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QString(), TKeyField::ForeignField, 0};
    TStringField Cliente{this, QStringLiteral("cliente"), QStringLiteral("Cliente"), TKeyField::ForeignField, QString(),
                         60};
    // The customer's telephone numbers, "tel / cel".
    TStringField Concatos{
        this, QStringLiteral("concatos"), QStringLiteral("Concatos"), TKeyField::ForeignField, QString(), 33};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::ForeignField, 0};
    TStringField Pet{this, QStringLiteral("pet"), QStringLiteral("Pet"), TKeyField::ForeignField, QString(), 30};
    // The booking lines of a booking without sale item; left alone once it has one.
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), 0};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;

    // Whether the appointment belongs to a sale item (IdVendaItem 1 or more).
    bool TemItem() const;
    // The five booking lines, separated by carriage returns: "[idProduto]  Produto",
    // "[idVendedor] Vendedor", "[idPet] Pet", "[idCliente] Cliente" and Concatos, a key not set
    // written as 0. Line breaks inside the names are dropped, so the lines stay five.
    QString LinhasAgendamento() const;
    // "[idAgenda]  dd/MM/yy hh:mm", then Obs without sale item (nothing more when it is empty),
    // or the booking lines of the joined values with one; lines separated by carriage returns.
    QString ToString() const override;
};
