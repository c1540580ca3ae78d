#include "clinic/GravacaoConsulta.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Consultas.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/Blo.SinaisVitais.h"
#include "clinic/TravaRegistro.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uBLO.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/Dto.AgendaServ.h"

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

TGravacaoConsulta::TGravacaoConsulta(TConexao *aConector) : fConector(aConector) {}

Currency TGravacaoConsulta::Total() const
{
    Currency total;
    if (Consulta && DtoConsultas::TStatus(Campos.Status) != DtoConsultas::TStatus::Cancelada) {
        total = Consulta->VTotal.Value();
    }
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            if (e->Status.Value() != DtoAmostrasExames::TStatus::Cancelada) {
                total = total + e->VTotal.Value();
            }
        }
    }
    if (Aplicacoes) {
        for (const TAplicacoesDto *a : *Aplicacoes) {
            if (a->Status.Value() != DtoAplicacoes::TStatus::Cancelada) {
                total = total + a->VTotal.Value();
            }
        }
    }
    if (Outros) {
        for (const DtoItensVendas::TItemVendaDto *o : *Outros) {
            if (o->Cancelado.Value() == QLatin1String("N")) {
                total = total + o->VTotal.Value();
            }
        }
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
    blo.SetDto(SinaisVitais);
    result = blo.Post();
    if (result.HasError || !Campos.TemRetorno()) {
        return result;
    }
    if (!SinaisVitaisRet) {
        return GravacaoConsulta_Falha<TReturnBoolean>(QStringLiteral("Sinais vitais do retorno não informados"));
    }
    SinaisVitaisRet->IdPet.SetValue(Campos.IdPet);
    SinaisVitaisRet->DataHora.SetValue(Campos.Retorno);
    SinaisVitaisRet->Peso.SetValue(Campos.PesoRet);
    SinaisVitaisRet->Temp.SetValue(Campos.TempRet);
    SinaisVitaisRet->PressaoSis.SetValue(GravacaoConsulta_Pressao(Campos.PressaoSisRet));
    SinaisVitaisRet->PressaoDia.SetValue(GravacaoConsulta_Pressao(Campos.PressaoDiaRet));
    SinaisVitaisRet->FC.SetValue(GravacaoConsulta_Inteiro(Campos.FCRet));
    blo.SetDto(SinaisVitaisRet);
    return blo.Post();
}

TReturnInteger TGravacaoConsulta::SalvarConsulta(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    if (GravacaoConsulta_Novo(*Consulta)) {
        Consulta->IdVenda.SetValue(Venda->IdVenda.Value());
        Consulta->IdItem.SetValue(++aContador);
        Consulta->IdVeterinario.SetValue(Campos.IdVeterinario);
        Consulta->Veterinario.SetValue(Campos.Veterinario);
        Consulta->IdCliente.SetValue(Campos.IdCliente);
        Consulta->Cliente.SetValue(Campos.Cliente);
        Consulta->IdPet.SetValue(Campos.IdPet);
        Consulta->Pet.SetValue(Campos.Pet);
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
    BloConsultas::TConsultasBlo blo(fConector);
    blo.SetDto(Consulta);
    const TReturnBoolean post = blo.Post();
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
    TReturnInteger result;
    result.Clear();
    bool precisaAmostra = false;
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            precisaAmostra = precisaAmostra || !e->Rapido.Value();
        }
    }
    if (precisaAmostra) {
        if (!Amostra) {
            result.Mensage = QStringLiteral("Amostra não informada");
            return result;
        }
        Amostra->IdVendaItem.SetValue(Consulta->IdVendaItem.Value());
        Amostra->DtColeta.SetValue(Campos.Data);
        BloAmostras::TAmostrasBlo blo(fConector);
        blo.SetDto(Amostra);
        const TReturnBoolean post = blo.Post();
        if (post.HasError) {
            result.Mensage = post.Mensage;
            return result;
        }
    }
    if (Exames) {
        BloAmostrasExames::TAmostrasExamesBlo blo(fConector);
        for (TAmostrasExamesDto *e : *Exames) {
            if (!e->Rapido.Value()) {
                e->IdAmostra.SetValue(Amostra->IdAmostra.Value());
            }
            if (e->IdItem.Value() < 1) {
                e->IdItem.SetValue(++aContador);
            }
            e->IdVenda.SetValue(Consulta->IdVenda.Value());
            e->DataHora.SetValue(Consulta->DataHora.Value());
            blo.SetDto(e);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                result.Mensage = post.Mensage;
                return result;
            }
        }
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

TReturnBoolean TGravacaoConsulta::SalvarReceituario()
{
    TReturnBoolean result;
    result.Clear();
    if (Receituario) {
        BloReceituarioPet::TReceituarioPetBlo blo(fConector);
        for (TReceituarioPetDto *r : *Receituario) {
            r->IdVendaItem.SetValue(Consulta->IdVendaItem.Value());
            blo.SetDto(r);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                return post;
            }
        }
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

TReturnInteger TGravacaoConsulta::SalvarAplicacoes(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    if (Aplicacoes) {
        BloAplicacoes::TAplicacoesBlo blo(fConector);
        for (TAplicacoesDto *a : *Aplicacoes) {
            if (a->IdItem.Value() == 0) {
                a->IdItem.SetValue(++aContador);
            }
            if (a->IdReceituarioPet.Value() < 1) {
                const TReceituarioPetDto *receita = nullptr;
                if (Receituario) {
                    for (const TReceituarioPetDto *r : *Receituario) {
                        if (r->IdProduto.Value() == a->IdProduto.Value()) {
                            receita = r;
                            break;
                        }
                    }
                }
                if (receita) {
                    a->IdReceituarioPet.SetValue(receita->IdReceituarioPet.Value());
                } else {
                    a->IdReceituarioPet.SetIsNull();
                }
            }
            a->IdVenda.SetValue(Consulta->IdVenda.Value());
            blo.SetDto(a);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                result.Mensage = post.Mensage;
                return result;
            }
        }
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

void TGravacaoConsulta::Fotografar()
{
    fFotos.clear();
    auto guardar = [this](TDto *aDto) {
        if (aDto) {
            fFotos.emplace_back(aDto, aDto->Clone());
        }
    };
    guardar(Venda);
    guardar(Consulta);
    guardar(SinaisVitais);
    guardar(SinaisVitaisRet);
    guardar(Amostra);
    if (Exames) {
        for (TAmostrasExamesDto *e : *Exames) {
            guardar(e);
        }
    }
    if (Receituario) {
        for (TReceituarioPetDto *r : *Receituario) {
            guardar(r);
        }
    }
    if (Aplicacoes) {
        for (TAplicacoesDto *a : *Aplicacoes) {
            guardar(a);
        }
    }
}

void TGravacaoConsulta::Restaurar()
{
    for (auto &[dto, foto] : fFotos) {
        dto->Assign(*foto);
    }
    fFotos.clear();
}

TReturnBoolean TGravacaoConsulta::Salvar()
{
    TReturnBoolean result;
    result.Clear();
    if (!Venda || !Consulta || !SinaisVitais) {
        result.Mensage = QStringLiteral("Consulta sem venda ou sinais vitais para salvar");
        return result;
    }
    QString pressao = BloSinaisVitais::ConferirPressoes(Campos.PressaoSis, Campos.PressaoDia);
    if (pressao.isEmpty() && Campos.TemRetorno()) {
        pressao = BloSinaisVitais::ConferirPressoes(Campos.PressaoSisRet, Campos.PressaoDiaRet);
        if (!pressao.isEmpty()) {
            pressao = QStringLiteral("Retorno: ") + pressao;
        }
    }
    if (!pressao.isEmpty()) {
        result.Mensage = pressao;
        return result;
    }
    Fotografar();
    try {
        TUnidadeTrabalho unidade(*fConector);
        bool falhou = false;
        QString erro;
        auto passo = [&](const auto &aResultado) {
            if (!falhou && aResultado.HasError) {
                falhou = true;
                erro = aResultado.Mensage;
            }
            return !falhou;
        };
        qint32 contador = 0;
        auto contar = [&](const TReturnInteger &aResultado) {
            if (passo(aResultado)) {
                contador = aResultado.Value;
            }
            return !falhou;
        };
        // Each step runs only while the ones before it succeeded.
        passo(ConferirGravados()) && contar(SalvarVenda()) && passo(SalvarSinaisVitais()) && contar(SalvarConsulta(contador)) &&
            passo(SalvarAgenda()) && contar(SalvarExames(contador)) && passo(SalvarReceituario()) &&
            contar(SalvarAplicacoes(contador));
        if (falhou) {
            unidade.Desfazer();
            Restaurar();
            result.Mensage = erro.isEmpty() ? QStringLiteral("Erro ao salvar a consulta") : erro;
            return result;
        }
        unidade.Confirmar();
    } catch (...) {
        // The unit's destructor has undone what it wrote.
        Restaurar();
        result.Mensage = BLO::ExceptionText(std::current_exception());
        return result;
    }
    fFotos.clear();
    result.HasError = false;
    result.Value = true;
    return result;
}
