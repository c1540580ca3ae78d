#include "clinic/AgendaAplicacoes.h"

#include "core/Currency.h"

#include <QList>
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
    for (qint32 k = qint32(proprias.size()); k < esperadas; ++k) {
        auto a = std::make_unique<TAplicacoesDto>();
        a->IdReceituarioPet.SetValue(AgendaAplicacoes_Chave(aReceita.IdReceituarioPet));
        a->IdProduto.SetValue(aReceita.IdProduto.Value());
        a->Nome.SetValue(aReceita.Nome.Value());
        a->IdCliente.SetValue(aInternacao.IdCliente.Value());
        a->Cliente.SetValue(aInternacao.Cliente.Value());
        a->IdPet.SetValue(aInternacao.IdPet.Value());
        a->Pet.SetValue(aInternacao.Pet.Value());
        a->DataHora.SetValue(aReceita.DhInicio.Value().addSecs(qint64(k) * aReceita.IntervaloHoras.Value() * 3600));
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
