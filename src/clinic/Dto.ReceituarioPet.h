// A prescription: one medicine prescribed to a pet on the sale item of a consultation or a
// hospitalisation (one row of receituario_pet), the route it is given by, and the number of doses
// and the value of the whole treatment that follow from it.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoReceituarioPet {

// The route of administration, stored in modoAdministracao as its number and shown by these
// names as they stand (no accents).
enum class TModoAdmin : qint32 {
    Sem = 0,
    Auricular = 1,
    Endovenosa = 2,
    Intradermica = 3,
    Intramuscular = 4,
    Intranasal = 5,
    Ocular = 6,
    Oral = 7,
    Parenteral = 8,
    Respiratoria = 9,
    Retal = 10,
    Subcutanea = 11,
    Sublingual = 12
};
// The member names by number, for every TEnumField<TModoAdmin>.
const QStringList &TModoAdminNomes();
inline const QStringList &NomesEnum(TModoAdmin)
{
    return TModoAdminNomes();
}

// The prescriber's and the medicine's names and the price of one dose come from the select's
// joins (the price is the product's at the time of reading) and are never written.
class TReceituarioPetDto : public TDto
{
public:
    TIntegerField IdReceituarioPet{this, QStringLiteral("idReceituarioPet"), QStringLiteral("ID"), TKeyField::AutoInc,
                                   0};
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::Normal, 0};
    TIntegerField IdPrescritor{this, QStringLiteral("idPrescritor"), QString(), TKeyField::Normal, 0};
    TStringField Prescritor{
        this, QStringLiteral("prescritor"), QStringLiteral("Prescritor"), TKeyField::ForeignField, QString(), 60};
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QString(), TKeyField::Normal, 0};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::ForeignField, QString(), 50};
    TCurrencyField ValUn{this, QStringLiteral("valVenda"), QStringLiteral("ValUn"), TKeyField::ForeignField, Currency(),
                         2};
    TEnumField<TModoAdmin> ModoAdministracao{this,
                                             QStringLiteral("modoAdministracao"),
                                             QStringLiteral("Adminnistar"),
                                             TKeyField::Normal,
                                             TModoAdmin::Sem,
                                             15,
                                             TModoAdminNomes()};
    TIntegerField IntervaloHoras{this, QStringLiteral("intervaloHoras"), QStringLiteral("Intervalo"), TKeyField::Normal,
                                 0};
    // Millilitres with the two decimals the prescription offers (2,50).
    TCurrencyField Dosagem{this, QStringLiteral("dosagem"), QStringLiteral("Dosagem"), TKeyField::Normal, Currency(),
                           2};
    TIntegerField DuracaoDias{this, QStringLiteral("duracaoDias"), QStringLiteral("Duração"), TKeyField::Normal, 0};
    TDateTimeField DhInicio{this, QStringLiteral("dhInicio"), QStringLiteral("Inicio"), TKeyField::Normal, QDateTime()};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;

    // The doses asked for: 24 / IntervaloHoras cut toward zero, times DuracaoDias; 0 for an
    // interval of 0 (and of more than 24 hours, which gives no dose a day).
    qint32 GetQtdeAplicacoes() const;
    // GetQtdeAplicacoes times ValUn, exactly in Currency; 0 for an interval of 0.
    Currency GetValorTotal() const;
};

} // namespace DtoReceituarioPet
