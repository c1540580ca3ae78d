// An exam ordered for a pet: a row of itens_vendas whose product is an exam, charged on the sale
// of a consultation, a hospitalisation or a laboratory batch, and carrying the key of its sample
// when it is analysed on one. The exam product's attributes and the names of the pet, the
// requester and the analyser come from the select's joins. Other units have a status of the same
// name, so this unit's names live in its own namespace.
#pragma once

#include "clinic/Dto.Exames.h"
#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoAmostrasExames {

// itens_vendas.status of an ordered exam, stored as its number (the column's default is 0).
enum class TStatus : qint32 { Sem = 0, Pendente = 1, Concluida = 2, Cancelada = 3 };
// The member names by number, for every TEnumField<TStatus>.
const QStringList &TStatusNomes();

// Nome is written as the item's own name but read back as the exam product's. The foreign fields
// are never written.
class TAmostrasExamesDto : public TDto
{
public:
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QStringLiteral("Item"), TKeyField::Normal, 0};
    // Null for an exam on no sample.
    TIntegerField IdAmostra{this, QStringLiteral("idAmostra"), QString(), TKeyField::Normal, 0};
    TIntegerField IdAnalisador{this, QStringLiteral("idAnalisador"), QString(), TKeyField::Normal, 0};
    TStringField Analisador{
        this, QStringLiteral("analisador"), QStringLiteral("Analisador"), TKeyField::ForeignField, QString(), 60};
    TCurrencyField PComissaoAnalisador{
        this, QStringLiteral("pComissaoAnalisador"), QString(), TKeyField::Normal, Currency(), 3};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    // The requester is kept in the item's seller column.
    TIntegerField IdSolicitante{this, QStringLiteral("idVendedor"), QString(), TKeyField::Normal, 0};
    TStringField Solicitante{
        this, QStringLiteral("solicitante"), QStringLiteral("Responsável"), TKeyField::ForeignField, QString(), 60};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TStringField Pet{this, QStringLiteral("pet"), QStringLiteral("Pet"), TKeyField::ForeignField, QString(), 50};
    TEnumField<TStatus> Status{
        this,          QStringLiteral("status"), QStringLiteral("Status"), TKeyField::Normal, TStatus::Pendente, 10,
        TStatusNomes()};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), -1};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Data Hora"), TKeyField::Normal,
                            QDateTime()};
    TEnumField<DtoExames::TTipoExame> TipoExame{this,
                                                QStringLiteral("tipoExame"),
                                                QStringLiteral("Tp. Exame"),
                                                TKeyField::ForeignField,
                                                DtoExames::TTipoExame::Sem,
                                                12,
                                                DtoExames::TTipoExameNomes()};
    TBooleanField Laudar{this, QStringLiteral("laudar"), QStringLiteral("Laudar"), TKeyField::ForeignField, false};
    TBooleanField Rapido{this, QStringLiteral("rapido"), QStringLiteral("Rápido"), TKeyField::ForeignField, false};
    TStringField TextoPadrao{this, QStringLiteral("textoPadrao"), QString(), TKeyField::ForeignField, QString(), -1};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VSubTotal{this, QStringLiteral("vSubTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PComissaoVendedor{
        this, QStringLiteral("pComissaoVendedor"), QString(), TKeyField::Normal, Currency(), 2};
    // A sample's value is the sum of these.
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QString(), TKeyField::Normal, Currency(), 2};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoAmostrasExames
