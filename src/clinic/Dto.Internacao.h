// A hospitalisation: one row of itens_vendas whose product is a daily rate (product kind
// Internacao), holding the check-in and check-out, the bed, the clinical state, the status, the
// days and the daily rate, with the deposit's account key; the names of the customer, the pet and
// the bed and the deposit's payment type and value come from the select's joins. Other units have
// a status of the same name, so this unit's names live in its own namespace.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoInternacao {

// itens_vendas.status of a hospitalisation; Todos is "all" in filters and is never saved.
enum class TStatus : qint32 { Todos = 0, Pendente = 1, Concluida = 2, Cancelada = 3 };
// itens_vendas.estado, the pet's clinical state; Todos is "no state" / "all".
enum class TEstado : qint32 { Todos = 0, Normal = 1, Requer_Atencao = 2, Grave = 3, Gravissimo = 4 };
// The names shown for each ordinal (with their accents and underscores).
const QStringList &TStatusNomes();
const QStringList &TEstadoNomes();

class TInternacaoDto : public TDto
{
public:
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::AutoInc, 0};
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QStringLiteral("ID"), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QString(), TKeyField::Normal, 0};
    TIntegerField IdLeito{this, QStringLiteral("idLeito"), QString(), TKeyField::Normal, 0};
    TStringField Leito{
        this, QStringLiteral("identificacao"), QStringLiteral("Leito"), TKeyField::ForeignField, QString(), 30};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    TIntegerField IdCliente{this, QStringLiteral("idCliente"), QString(), TKeyField::ForeignField, 0};
    TStringField Cliente{this, QStringLiteral("cliente"), QStringLiteral("Cliente"), TKeyField::ForeignField, QString(),
                         60};
    TIntegerField IdPet{this, QStringLiteral("idPet"), QString(), TKeyField::Normal, 0};
    TStringField Pet{this, QStringLiteral("pet"), QStringLiteral("Pet"), TKeyField::ForeignField, QString(), 50};
    TEnumField<TStatus> Status{
        this, QStringLiteral("status"), QString(), TKeyField::Normal, TStatus::Todos, 10, TStatusNomes()};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), -1};
    TEnumField<TEstado> Estado{
        this, QStringLiteral("estado"), QStringLiteral("Estado"), TKeyField::Normal, TEstado::Todos, 15, TEstadoNomes()};
    TInt64Field IdConta{this, QStringLiteral("idConta"), QString(), TKeyField::Normal, 0};
    TStringField CodTipoPg{this, QStringLiteral("codTipoPg"), QString(), TKeyField::ForeignField, QString(), -1};
    TCurrencyField VCalcao{this, QStringLiteral("vCalcao"), QString(), TKeyField::ForeignField, Currency(), 2};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Inicio"), TKeyField::Normal,
                            QDateTime()};
    // Null while the pet is in.
    TDateTimeField DhFim{this, QStringLiteral("dhFim"), QStringLiteral("Fim"), TKeyField::Normal, QDateTime()};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QStringLiteral("D Int"), TKeyField::Normal, Currency(), 0};
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VSubTotal{this, QStringLiteral("vSubTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PDesconto{this, QStringLiteral("pDesconto"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VDesconto{this, QStringLiteral("vDesconto"), QString(), TKeyField::Normal, Currency(), 3};
    TCurrencyField VTotal{this, QStringLiteral("vTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), -1};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;

    // Days (whole 24-hour periods from check-in, at least 1), subtotal and total. The days run up
    // to aAgora while the stay is pending, and also when no check-out is kept (a cancelled stay
    // then counts up to now, never from the zero date); otherwise up to the check-out. The
    // discount columns are left alone.
    void Calcular(const QDateTime &aAgora = QDateTime::currentDateTime());
};

} // namespace DtoInternacao
