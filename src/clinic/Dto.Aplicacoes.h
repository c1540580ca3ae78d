// A dose application: one administration of a medicine to a pet, a row of itens_vendas whose
// product is of the kind Aplicação, under the sale of the consultation or the hospitalisation,
// linked or not to the prescription it carries out. Other units have a status of the same name,
// so this unit's names live in its own namespace.
#pragma once

#include "clinic/Dto.ReceituarioPet.h"
#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoAplicacoes {

// The application's own state, stored in itens_vendas.status as its number. A dose is due when it
// is Pendente and its item's cancelado is "N" (a flag this object does not carry: an insert leaves
// it to the column's default).
enum class TStatus : qint32 { Sem = 0, Pendente = 1, Concluida = 2, Cancelada = 3 };
// The member names by number, for every TEnumField<TStatus>.
const QStringList &TStatusNomes();
inline const QStringList &NomesEnum(TStatus)
{
    return TStatusNomes();
}

// The responsible's name, the customer, the pet and the route of the linked prescription come from
// the joins of the applications' select and are never written.
class TAplicacoesDto : public TDto
{
public:
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QStringLiteral("Item"), TKeyField::Normal, 0};
    // Null when the application belongs to no prescription.
    TIntegerField IdReceituarioPet{this, QStringLiteral("idReceituarioPet"), QString(), TKeyField::Normal, 0};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    // The person who gives the dose, stored in the item's seller column.
    TIntegerField idResponsavel{this, QStringLiteral("idVendedor"), QString(), TKeyField::Normal, 0};
    TStringField Responsavel{
        this, QStringLiteral("responsavel"), QStringLiteral("Responsável"), TKeyField::ForeignField, QString(), 60};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QString(), TKeyField::ForeignField, 0};
    TStringField Cliente{this, QStringLiteral("cliente"), QString(), TKeyField::ForeignField, QString(), 60};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TStringField Pet{this, QStringLiteral("pet"), QString(), TKeyField::ForeignField, QString(), 50};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Data Hora"), TKeyField::Normal,
                            QDateTime()};
    TEnumField<TStatus> Status{this,          QStringLiteral("status"), QString(), TKeyField::Normal, TStatus::Sem, 10,
                               TStatusNomes()};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QString(), TKeyField::Normal, Currency(), 3};
    // Whole millilitres.
    // Millilitres with two decimals, as prescribed.
    TCurrencyField Dosagem{this, QStringLiteral("dosagem"), QStringLiteral("Dosagem"), TKeyField::Normal, Currency(),
                           2};
    TEnumField<DtoReceituarioPet::TModoAdmin> ModoAdministracao{this,
                                                                QStringLiteral("modoAdministracao"),
                                                                QStringLiteral("Adminnistar"),
                                                                TKeyField::ForeignField,
                                                                DtoReceituarioPet::TModoAdmin::Sem,
                                                                15,
                                                                DtoReceituarioPet::TModoAdminNomes()};
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VSubTotal{this, QStringLiteral("vSubTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PComissaoVendedor{
        this, QStringLiteral("pComissaoVendedor"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QString(), TKeyField::Normal, Currency(), 2};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoAplicacoes
