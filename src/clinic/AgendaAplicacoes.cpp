#include "clinic/AgendaAplicacoes.h"

#include "core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QtGlobal>
#include <memory>

using DtoAplicacoes::TAplicacoesDto;
using DtoAplicacoes::TStatus;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

qint32 AgendaAplicacoes_Chave(const TIntegerField &aCampo)
{
    return aCampo.IsNull() ? 0 : qMax(0, aCampo.Value());
}

bool AgendaAplicacoes_Gravada(const TDto &aDto)
{
    return aDto.State() != TState::New && aDto.State() != TState::Insert;
}

} // namespace

bool PertenceReceita(const TAplicacoesDto &aAplicacao, const TReceituarioPetDto &aReceita)
{
    return AgendaAplicacoes_Chave(aAplicacao.IdReceituarioPet) == AgendaAplicacoes_Chave(aReceita.IdReceituarioPet);
}

void GerarAplicacoes(TObjLst<TAplicacoesDto> &aAplicacoes, const TReceituarioPetDto &aReceita,
                     const DtoInternacao::TInternacaoDto &aInternacao, TObjLst<TAplicacoesDto> &aDescartadas)
{
    QList<TAplicacoesDto *> proprias;
    for (TAplicacoesDto *a : aAplicacoes) {
        if (PertenceReceita(*a, aReceita) && a->Status.Value() != TStatus::Cancelada) {
            proprias << a;
        }
    }
    const qint32 esperadas = aReceita.GetQtdeAplicacoes();
    // The missing doses count on from the live ones, skipping a time a live dose already holds
    // (a dose cancelled by hand earlier in the schedule frees its turn, not the last one's);
    // what is still missing then takes the earlier times left free. So no two live doses of
    // one prescription fall at one time.
    QSet<QDateTime> ocupadas;
    for (const TAplicacoesDto *a : std::as_const(proprias)) {
        ocupadas.insert(a->DataHora.Value());
    }
    const qint32 contadas = qint32(proprias.size());
    qint32 vivas = contadas;
    QList<qint32> turnos;
    for (qint32 k = contadas; k < esperadas; ++k) {
        turnos << k;
    }
    for (qint32 k = 0; k < contadas && k < esperadas; ++k) {
        turnos << k;
    }
    for (const qint32 k : std::as_const(turnos)) {
        if (vivas >= esperadas) {
            break;
        }
        const QDateTime quando =
            aReceita.DhInicio.Value().addSecs(qint64(k) * aReceita.IntervaloHoras.Value() * 3600);
        if (ocupadas.contains(quando)) {
            continue;
        }
        ocupadas.insert(quando);
        ++vivas;
        auto a = std::make_unique<TAplicacoesDto>();
        a->IdReceituarioPet.SetValue(AgendaAplicacoes_Chave(aReceita.IdReceituarioPet));
        a->IdProduto.SetValue(aReceita.IdProduto.Value());
        a->Nome.SetValue(aReceita.Nome.Value());
        a->IdCliente.SetValue(aInternacao.IdCliente.Value());
        a->Cliente.SetValue(aInternacao.Cliente.Value());
        a->IdPet.SetValue(aInternacao.IdPet.Value());
        a->Pet.SetValue(aInternacao.Pet.Value());
        a->DataHora.SetValue(quando);
        a->Status.SetValue(TStatus::Pendente);
        a->Qtde.SetValue(Currency(1));
        a->Dosagem.SetValue(aReceita.Dosagem.Value());
        a->ValUn.SetValue(aReceita.ValUn.Value());
        a->VSubTotal.SetValue(aReceita.ValUn.Value());
        aAplicacoes.Add(a.release());
    }
    // The surplus from the end; applied doses stay whatever the new duration.
    qsizetype sobra = proprias.size() - esperadas;
    for (qsizetype i = proprias.size() - 1; i >= 0 && sobra > 0; --i) {
        TAplicacoesDto *a = proprias.at(i);
        if (a->Status.Value() == TStatus::Concluida) {
            continue;
        }
        --sobra;
        std::unique_ptr<TAplicacoesDto> fora(aAplicacoes.Extract(a));
        if (AgendaAplicacoes_Gravada(*fora)) {
            aDescartadas.Add(fora.release());
        }
    }
}

TUrgenciaAplicacao UrgenciaAplicacao(TStatus aStatus, const QDateTime &aDataHora, const QDateTime &aAgora)
{
    if (aStatus == TStatus::Sem || !aDataHora.isValid()) {
        return TUrgenciaAplicacao::Normal;
    }
    switch (aStatus) {
    case TStatus::Pendente: {
        if (aDataHora <= aAgora) {
            return TUrgenciaAplicacao::Atrasada;
        }
        const qint64 minutos = qAbs(aAgora.msecsTo(aDataHora)) / 60000;
        return minutos <= 10 ? TUrgenciaAplicacao::Atencao : TUrgenciaAplicacao::Normal;
    }
    case TStatus::Concluida:
        return TUrgenciaAplicacao::Concluida;
    case TStatus::Cancelada:
        return TUrgenciaAplicacao::Cancelada;
    default:
        return TUrgenciaAplicacao::Normal;
    }
}
