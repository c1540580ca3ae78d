// A follow-up of a hospitalisation: one dated entry of the stay's chart (who attended, when, the
// pain observed, notes), one row of acompanhamento; the vital signs taken then are a row of
// sinais_vitais whose key it keeps.
#pragma once

#include "core/uDTO.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace DtoAcompanhamento {

// The pain level, stored in nivelDor as its number; a combo item's index is the stored value.
enum class TNivelDor : qint32 { Nao_informado = 0, Sem_Dor = 1, Leve = 2, Moderada = 3, Intensa = 4 };
// The names by number, as shown (with their accents and underscores).
const QStringList &TNivelDorNomes();
inline const QStringList &NomesEnum(TNivelDor)
{
    return TNivelDorNomes();
}

// The responsible's name comes from the select's join and is never written.
class TAcompanhamentoDto : public TDto
{
public:
    TIntegerField IdAcompanhamento{this, QStringLiteral("idAcompanhamento"), QStringLiteral("ID"), TKeyField::AutoInc,
                                   0};
    TInt64Field IdVendaItem{this, QStringLiteral("idVendaItem"), QString(), TKeyField::Normal, 0};
    TIntegerField IdSinalVital{this, QStringLiteral("idSinalVital"), QString(), TKeyField::Normal, 0};
    TIntegerField IdResponsavel{this, QStringLiteral("idResponsavel"), QString(), TKeyField::Normal, 0};
    TStringField Responsavel{
        this, QStringLiteral("responsavel"), QStringLiteral("Responsavel"), TKeyField::ForeignField, QString(), 60};
    TDateTimeField DataHora{this, QStringLiteral("dataHora"), QStringLiteral("Data Hora"), TKeyField::Normal,
                            QDateTime()};
    TEnumField<TNivelDor> NivelDor{this,
                                   QStringLiteral("nivelDor"),
                                   QStringLiteral("Nível de Dor"),
                                   TKeyField::Normal,
                                   TNivelDor::Nao_informado,
                                   10,
                                   TNivelDorNomes()};
    TStringField Obs{this, QStringLiteral("obs"), QString(), TKeyField::Normal, QString(), -1};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoAcompanhamento
