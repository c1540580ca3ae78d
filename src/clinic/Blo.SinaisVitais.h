// Table access of the vital-signs records: the generic one with a select of one record by its key.
#pragma once

#include "clinic/Dto.SinaisVitais.h"
#include "core/uBLO.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace BloSinaisVitais {

// The signs a clinic measures, as typed in the boxes; 0 stands for "not measured".
struct TSinaisMedidos
{
    double Peso = 0;
    double Temp = 0;
    double FC = 0;
    double PressaoSis = 0;
    double PressaoDia = 0;
};

enum class TSinal { Nenhum, Peso, Temp, FC, PressaoSis, PressaoDia };

// The range a clinic accepts for one sign, over dogs, cats and the other pets it sees (birds,
// rodents, reptiles): a value outside it is a typing slip or a broken instrument, never a reading.
struct TFaixaSinal
{
    TSinal Sinal;
    double Minimo;
    double Maximo;
    int Decimais;
    QString Mensagem; // names the field and its range
};

// Weight 0,005 to 200,000 kg; temperature 15,0 to 45,0 °C (a cold reptile to a heat stroke); heart
// rate 5 to 1000 bpm (a tortoise to a canary); systolic 4,0 to 300,0 and diastolic 2,0 to 250,0
// (typed in mmHg or in cmHg, as the clinic reads its instrument).
const QList<TFaixaSinal> &FaixasSinaisVitais();

struct TConferenciaSinais
{
    QString Mensagem; // empty when every sign is accepted
    TSinal Sinal = TSinal::Nenhum;
    bool Aceita() const { return Mensagem.isEmpty(); }
};

// Every sign typed is inside its range (0 = not measured passes), and a diastolic is not above the
// systolic. The first sign refused names itself; nothing checked here touches the database.
TConferenciaSinais ConferirSinaisVitais(const TSinaisMedidos &aSinais);
// The same rule over a record's values (a null field is not measured).
TConferenciaSinais ConferirSinaisVitais(const DtoSinaisVitais::TSinaisVitaisDto &aSinais);

class TSinaisVitaisBlo : public TBLO<DtoSinaisVitais::TSinaisVitaisDto>
{
public:
    using TBLO<DtoSinaisVitais::TSinaisVitaisDto>::TBLO;

    // The record of the key, the caller's from then on. No row (the key 0 of a consultation
    // without return, say) is no failure: HasError false and no object; two or more rows are
    // refused with "A quantidade de registros de sinais_vitais encontrada diverge de um.".
    TReturnCustom<DtoSinaisVitais::TSinaisVitaisDto> SelectById(qint32 aId);
};

} // namespace BloSinaisVitais
