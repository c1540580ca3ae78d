// The dose schedule of a prescription: the pending applications its interval and duration ask
// for, kept in line when it changes, the link of an application to its prescription, and how
// urgent a dose is at a given moment. Works on the record screen's lists; writes nothing.
#pragma once

#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.Internacao.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "core/uObjList.h"

#include <QDateTime>

// An application belongs to a prescription when their prescription keys are equal; one without
// a key (not stored yet, or of no prescription) counts as 0, so before the first save every such
// application and every new prescription are one group.
bool PertenceReceita(const DtoAplicacoes::TAplicacoesDto &aAplicacao,
                     const DtoReceituarioPet::TReceituarioPetDto &aReceita);

// Brings the prescription's scheduled doses in aAplicacoes in line with GetQtdeAplicacoes: the
// missing ones are appended at the start plus k intervals (k counting on from the doses it
// already has, a time a live dose holds skipped, then the earlier free times), pending, one unit each, at the prescription's dose and price, with the stay's
// customer and pet; the surplus is taken away from the end of the list. An applied dose is never
// taken away, and neither counts nor goes a cancelled one. A taken-away dose that is stored moves
// to aDescartadas, for the save to cancel it (so that it leaves the doses due); one never stored
// is freed.
void GerarAplicacoes(TObjLst<DtoAplicacoes::TAplicacoesDto> &aAplicacoes,
                     const DtoReceituarioPet::TReceituarioPetDto &aReceita,
                     const DtoInternacao::TInternacaoDto &aInternacao,
                     TObjLst<DtoAplicacoes::TAplicacoesDto> &aDescartadas);

// How a dose shows at aAgora: a pending one is late from its time on and in attention when the
// whole minutes to go (truncated) are 10 or fewer; applied and cancelled ones have their own
// look; no status or no time is normal.
enum class TUrgenciaAplicacao { Normal, Atrasada, Atencao, Concluida, Cancelada };
TUrgenciaAplicacao UrgenciaAplicacao(DtoAplicacoes::TStatus aStatus, const QDateTime &aDataHora,
                                     const QDateTime &aAgora);
