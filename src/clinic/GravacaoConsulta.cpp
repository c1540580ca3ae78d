#include "clinic/GravacaoConsulta.h"

#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/Blo.SinaisVitais.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/TravaRegistro.h"
#include "core/UConexao.h"
#include "core/uBLO.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/Dto.AgendaServ.h"

#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <exception>

using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAplicacoes::TAplicacoesDto;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

bool GravacaoConsulta_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

qint32 GravacaoConsulta_Inteiro(double aValor)
{
    return qint32(std::trunc(aValor));
}

// A blood pressure keeps the one decimal typed (12,9 stays 12,9).
Currency GravacaoConsulta_Pressao(double aValor)
{
    return Currency::fromDouble(aValor).rounded(1);
}

template <class R> R GravacaoConsulta_Falha(const QString &aMensagem)
{
    R r;
    r.Clear();
    r.Mensage = aMensagem;
    return r;
}

} // namespace

QDateTime TCamposConsulta::DataHora() const
{
    return QDateTime(Data, Hora.isValid() ? Hora : QTime(0, 0));
}

bool TCamposConsulta::TemRetorno() const
{
    return Retorno.isValid() && Retorno.date() > QDate(1899, 12, 30);
}

BloSinaisVitais::TSinaisMedidos TCamposConsulta::Sinais() const
{
    return {Peso.toDouble(), Temp.toDouble(), FC, PressaoSis, PressaoDia};
}

BloSinaisVitais::TSinaisMedidos TCamposConsulta::SinaisRetorno() const
{
    return {PesoRet.toDouble(), TempRet.toDouble(), FCRet, PressaoSisRet, PressaoDiaRet};
}

QString TCamposConsulta::ConferirSinais() const
{
    if (const auto v = BloSinaisVitais::ConferirSinaisVitais(Sinais()); !v.Aceita()) {
        return v.Mensagem;
    }
    if (TemRetorno()) {
        if (const auto r = BloSinaisVitais::ConferirSinaisVitais(SinaisRetorno()); !r.Aceita()) {
            return QStringLiteral("Retorno: ") + r.Mensagem;
        }
    }
    return QString();
}

TGravacaoConsulta::TGravacaoConsulta(TConexao *aConector) : TGravacaoRegistroClinico(aConector) {}

Currency TGravacaoConsulta::Total() const
{
    Currency total = TotalItens();
    if (Consulta && DtoConsultas::TStatus(Campos.Status) != DtoConsultas::TStatus::Cancelada) {
        total = Consulta->VTotal.Value() + total;
    }
    return total;
}

TReturnBoolean TGravacaoConsulta::ConferirGravados()
{
    using TravaRegistro::TEstado;
    const QString alterada = QStringLiteral("Esta consulta foi alterada em outra estação. Nada foi gravado; feche a "
                                            "ficha e abra a consulta novamente.");
    DtoVendas::TVendasDto venda;
    const TEstado estadoVenda = TravaRegistro::Conferir<BloVendas::TVendasBlo>(fConector, *Venda, &venda);
    if (estadoVenda == TEstado::Ausente) {
        return GravacaoConsulta_Falha<TReturnBoolean>(
            QStringLiteral("A venda desta consulta foi apagada em outra estação. Nada foi gravado."));
    }
    if (!GravacaoConsulta_Novo(*Venda) && venda.Status.Value() != QLatin1String("A")) {
        return GravacaoConsulta_Falha<TReturnBoolean>(QStringLiteral("Esta venda já foi finalizada em outra estação."));
    }
    if (estadoVenda == TEstado::Alterado ||
        TravaRegistro::Conferir<BloConsultas::TConsultasBlo>(fConector, *Consulta) != TEstado::Igual) {
        return GravacaoConsulta_Falha<TReturnBoolean>(alterada);
    }
    ConferirItensGravados();
    TReturnBoolean result;
    result.Clear();
    result.HasError = false;
    result.Value = true;
    return result;
}

TReturnInteger TGravacaoConsulta::SalvarVenda()
{
    TReturnInteger result;
    result.Clear();
    if (GravacaoConsulta_Novo(*Venda)) {
        Venda->IdCliente.SetValue(Campos.IdCliente);
        Venda->RazaoSocial.SetValue(Campos.Cliente);
        Venda->Tipo.SetValue(QStringLiteral("PET"));
        Venda->IdVendedor.SetValue(Campos.IdVeterinario);
        Venda->Vendedor.SetValue(Campos.Veterinario);
        Venda->Status.SetValue(QStringLiteral("A"));
        Venda->DtVenda.SetValue(Campos.Data);
        Venda->HrVenda.SetValue(Campos.Hora.isValid() ? Campos.Hora : QTime(0, 0));
    }
    const Currency total = Total();
    Venda->Subtotal.SetValue(total);
    Venda->VTotal.SetValue(total);
    if (GravacaoConsulta_Novo(*Venda)) {
        // A sale inserted now is held by its insert to the commit and has no item yet.
        const TReturnBoolean post = InserirNovos({Venda});
        if (post.HasError) {
            result.Mensage = post.Mensage;
            return result;
        }
        result.HasError = false;
        result.Value = 0;
        return result;
    }
    BloVendas::TVendasBlo blo(fConector);
    blo.SetDto(Venda);
    const TReturnBoolean post = blo.Post();
    if (post.HasError) {
        result.Mensage = post.Mensage;
        return result;
    }
    return blo.GetMaxIdItem(Venda->IdVenda.Value());
}

TReturnBoolean TGravacaoConsulta::SalvarSinaisVitais()
{
    TReturnBoolean result;
    result.Clear();
    BloSinaisVitais::TSinaisVitaisBlo blo(fConector);
    SinaisVitais->IdPet.SetValue(Campos.IdPet);
    SinaisVitais->DataHora.SetValue(Campos.DataHora());
    SinaisVitais->Peso.SetValue(Campos.Peso);
    SinaisVitais->Temp.SetValue(Campos.Temp);
    SinaisVitais->PressaoSis.SetValue(GravacaoConsulta_Pressao(Campos.PressaoSis));
    SinaisVitais->PressaoDia.SetValue(GravacaoConsulta_Pressao(Campos.PressaoDia));
    SinaisVitais->FC.SetValue(GravacaoConsulta_Inteiro(Campos.FC));
    if (Campos.TemRetorno() && !SinaisVitaisRet) {
        return GravacaoConsulta_Falha<TReturnBoolean>(QStringLiteral("Sinais vitais do retorno não informados"));
    }
    QList<TDto *> novos;
    const auto postar = [&](DtoSinaisVitais::TSinaisVitaisDto *aSinais) {
        if (GravacaoConsulta_Novo(*aSinais)) {
            novos << aSinais;
            return TReturnBoolean{false, true, QString()};
        }
        blo.SetDto(aSinais);
        return blo.Post();
    };
    result = postar(SinaisVitais);
    if (result.HasError || !Campos.TemRetorno()) {
        return result.HasError ? result : InserirNovos(novos);
    }
    SinaisVitaisRet->IdPet.SetValue(Campos.IdPet);
    SinaisVitaisRet->DataHora.SetValue(Campos.Retorno);
    SinaisVitaisRet->Peso.SetValue(Campos.PesoRet);
    SinaisVitaisRet->Temp.SetValue(Campos.TempRet);
    SinaisVitaisRet->PressaoSis.SetValue(GravacaoConsulta_Pressao(Campos.PressaoSisRet));
    SinaisVitaisRet->PressaoDia.SetValue(GravacaoConsulta_Pressao(Campos.PressaoDiaRet));
    SinaisVitaisRet->FC.SetValue(GravacaoConsulta_Inteiro(Campos.FCRet));
    result = postar(SinaisVitaisRet);
    return result.HasError ? result : InserirNovos(novos);
}

TReturnInteger TGravacaoConsulta::SalvarConsulta(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    fConsultaNova = GravacaoConsulta_Novo(*Consulta);
    if (fConsultaNova) {
        Consulta->IdVenda.SetValue(Venda->IdVenda.Value());
        Consulta->IdItem.SetValue(++aContador);
        Consulta->IdVeterinario.SetValue(Campos.IdVeterinario);
        Consulta->Veterinario.SetValue(Campos.Veterinario);
        Consulta->IdCliente.SetValue(Campos.IdCliente);
        Consulta->Cliente.SetValue(Campos.Cliente);
        Consulta->IdPet.SetValue(Campos.IdPet);
        Consulta->Pet.SetValue(Campos.Pet);
        // The vet's commission however the vet came into the box (the operator's own person or a
        // pick), as the person's record holds it now.
        QSqlQuery q(fConector->Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral("SELECT comissaoVenda FROM pessoas WHERE idPessoa = ?"));
        q.addBindValue(Campos.IdVeterinario);
        if (!q.exec()) {
            result.Mensage = QStringLiteral("pessoas: ") + BLO::ErrorText(q);
            return result;
        }
        Consulta->PComissaoVendedor.SetValue(q.next() && !q.value(0).isNull() ? Currency::fromSql(q.value(0).toString())
                                                                              : Currency());
    }
    Consulta->IdProduto.SetValue(Campos.IdProduto);
    Consulta->Nome.SetValue(Campos.Produto);
    Consulta->IdSinalVital.SetValue(SinaisVitais->IdSinalVital.Value());
    Consulta->DataHora.SetValue(Campos.DataHora());
    Consulta->Status.SetValue(DtoConsultas::TStatus(Campos.Status));
    Consulta->Queixa.SetValue(Campos.Queixa);
    Consulta->Dieta.SetValue(Campos.Dieta);
    Consulta->Anamnese.SetValue(Campos.Anamnese);
    Consulta->ExameFisico.SetValue(Campos.ExameFisico);
    Consulta->Diagnostico.SetValue(Campos.Diagnostico);
    if (Campos.TemRetorno() && SinaisVitaisRet) {
        Consulta->IdSinalVitalRet.SetValue(SinaisVitaisRet->IdSinalVital.Value());
        Consulta->DhRetorno.SetValue(Campos.Retorno);
        Consulta->AnamneseRet.SetValue(Campos.AnamneseRet);
    }
    TReturnBoolean post;
    if (fConsultaNova) {
        post = InserirNovos({Consulta});
    } else {
        BloConsultas::TConsultasBlo blo(fConector);
        blo.SetDto(Consulta);
        post = blo.Post();
    }
    if (post.HasError) {
        result.Mensage = post.Mensage;
        return result;
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

TReturnBoolean TGravacaoConsulta::SalvarAgenda()
{
    TReturnBoolean result;
    result.Clear();
    if (fConsultaNova) {
        // An item inserted in this save has no schedule row yet.
        TAgendaServDto agenda;
        agenda.IdVendaItem.SetValue(Consulta->IdVendaItem.Value());
        agenda.DataHora.SetValue(Campos.DataHora());
        return InserirNovos({&agenda});
    }
    TAgendaServBlo blo(fConector);
    const TReturnObjLst<TAgendaServDto> lidas =
        blo.SelectBy(QStringLiteral("agenda_serv.idVendaItem"), QVariant(Consulta->IdVendaItem.Value()));
    if (lidas.HasError) {
        result.Mensage = lidas.Mensage;
        return result;
    }
    std::unique_ptr<TAgendaServDto> nova;
    TAgendaServDto *agenda = lidas.Value ? lidas.Value->First() : nullptr;
    if (!agenda) {
        nova = std::make_unique<TAgendaServDto>();
        agenda = nova.get();
    }
    agenda->IdVendaItem.SetValue(Consulta->IdVendaItem.Value());
    agenda->DataHora.SetValue(Campos.DataHora());
    blo.SetDto(agenda);
    return blo.Post();
}

TReturnInteger TGravacaoConsulta::SalvarExames(qint32 aContador)
{
    return SalvarExamesDo(aContador, Consulta->IdVendaItem.Value(), Campos.Data, Consulta->DataHora.Value());
}

TReturnBoolean TGravacaoConsulta::ApagarRemovidos()
{
    return ApagarRemovidosDo(false);
}

TReturnBoolean TGravacaoConsulta::SalvarReceituario()
{
    return SalvarReceituarioDo(Consulta->IdVendaItem.Value());
}

TReturnInteger TGravacaoConsulta::SalvarAplicacoes(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    QList<TDto *> novas;
    if (Aplicacoes) {
        BloAplicacoes::TAplicacoesBlo blo(fConector);
        for (TAplicacoesDto *a : *Aplicacoes) {
            if (Apagado(a)) {
                continue;
            }
            if (a->IdItem.Value() == 0) {
                a->IdItem.SetValue(++aContador);
            }
            VincularReceita(*a);
            a->IdVenda.SetValue(Consulta->IdVenda.Value());
            if (GravacaoConsulta_Novo(*a)) {
                novas << a;
                continue;
            }
            blo.SetDto(a);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                result.Mensage = post.Mensage;
                return result;
            }
        }
    }
    // The new exams and the new doses, in one statement.
    const TReturnBoolean inseridos = InserirItens(novas);
    if (inseridos.HasError) {
        result.Mensage = inseridos.Mensage;
        return result;
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

TReturnBoolean TGravacaoConsulta::ReservarChavesConsulta()
{
    const bool consultaNova = GravacaoConsulta_Novo(*Consulta);
    int sinais = GravacaoConsulta_Novo(*SinaisVitais) ? 1 : 0;
    if (Campos.TemRetorno() && SinaisVitaisRet && GravacaoConsulta_Novo(*SinaisVitaisRet)) {
        ++sinais;
    }
    ReservarChaves({{Venda->GetTableName(), GravacaoConsulta_Novo(*Venda) ? 1 : 0},
                    {SinaisVitais->GetTableName(), sinais},
                    {Consulta->GetTableName(), consultaNova ? 1 : 0},
                    {TAgendaServDto().GetTableName(), consultaNova ? 1 : 0}});
    TReturnBoolean result;
    result.Clear();
    result.HasError = false;
    result.Value = true;
    return result;
}

void TGravacaoConsulta::FotografarProprios()
{
    Guardar(Consulta);
    Guardar(SinaisVitais);
    Guardar(SinaisVitaisRet);
}

TReturnBoolean TGravacaoConsulta::Salvar()
{
    TReturnBoolean result;
    result.Clear();
    if (!Venda || !Consulta || !SinaisVitais) {
        result.Mensage = QStringLiteral("Consulta sem venda ou sinais vitais para salvar");
        return result;
    }
    if (const QString sinais = Campos.ConferirSinais(); !sinais.isEmpty()) {
        result.Mensage = sinais;
        return result;
    }
    return Gravar(
        [this](TPassos &p) {
            fConsultaNova = false;
            p.Passo(ConferirGravados()) && p.Passo(ReservarChavesConsulta()) && p.Contar(SalvarVenda()) &&
                p.Passo(SalvarSinaisVitais()) && p.Contar(SalvarConsulta(p.Contador)) && p.Passo(SalvarAgenda()) &&
                p.Contar(SalvarExames(p.Contador)) && p.Passo(ApagarRemovidos()) && p.Passo(SalvarReceituario()) &&
                p.Contar(SalvarAplicacoes(p.Contador));
        },
        QStringLiteral("Erro ao salvar a consulta"));
}
