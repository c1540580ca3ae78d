// A veterinary consultation: one row of itens_vendas whose product is of the kind Consulta, with
// the clinical record of the visit in columns of the same row, and the names of the veterinarian,
// the customer and the pet read through the select's joins. Other units have a status of the same
// name, so this unit's names live in its own namespace.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoConsultas {

// itens_vendas.status of a consultation, stored as its number; as a filter Sem means any status.
enum class TStatus : qint32 { Sem = 0, Pendente = 1, Concluida = 2, Cancelada = 3 };
// The member names by number, for every TEnumField<TStatus>.
const QStringList &TStatusNomes();

// The four foreign fields come from the joins of the consultations' select and are never
// written; texts of no limit are kept whole (tipo's column holds one letter).
class TConsultasDto : public TDto
{
public:
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QStringLiteral("ID"), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QString(), TKeyField::Normal, 0};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    // The veterinarian is stored as the item's seller.
    TIntegerField IdVeterinario{this, QStringLiteral("idVendedor"), QString(), TKeyField::Normal, 0};
    TStringField Veterinario{
        this, QStringLiteral("veterinario"), QStringLiteral("Veterinario"), TKeyField::ForeignField, QString(), 60};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QString(), TKeyField::ForeignField, 0};
    TStringField Cliente{this, QStringLiteral("cliente"), QStringLiteral("Cliente"), TKeyField::ForeignField, QString(),
                         60};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TStringField Pet{this, QStringLiteral("pet"), QStringLiteral("Pet"), TKeyField::ForeignField, QString(), 50};
    TIntegerField IdSinalVital{this, QStringLiteral("idSinalVital"), QString(), TKeyField::Normal, 0};
    TIntegerField IdSinalVitalRet{this, QStringLiteral("idSinalVitalRet"), QString(), TKeyField::Normal, 0};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Data Hora"), TKeyField::Normal,
                            QDateTime()};
    TEnumField<TStatus> Status{
        this, QStringLiteral("status"), QStringLiteral("Status"), TKeyField::Normal, TStatus::Sem, 10, TStatusNomes()};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Queixa{this, QStringLiteral("queixa"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Dieta{this, QStringLiteral("dieta"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Anamnese{this, QStringLiteral("anamnese"), QString(), TKeyField::Normal, QString(), -1};
    TStringField ExameFisico{this, QStringLiteral("exameFisico"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Diagnostico{this, QStringLiteral("diagnostico"), QString(), TKeyField::Normal, QString(), -1};
    TDateTimeField DhRetorno{this, QStringLiteral("dhRetorno"), QString(), TKeyField::Normal, QDateTime()};
    TStringField AnamneseRet{this, QStringLiteral("anamneseRet"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VSubTotal{this, QStringLiteral("vSubTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PComissaoVendedor{
        this, QStringLiteral("pComissaoVendedor"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QString(), TKeyField::Normal, Currency(), 2};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoConsultas
