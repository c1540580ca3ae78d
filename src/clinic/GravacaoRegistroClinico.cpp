#include "clinic/GravacaoRegistroClinico.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/TravaRegistro.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uBLO.h"
#include "core/uDTO.h"

#include <QList>
#include <exception>

using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAplicacoes::TAplicacoesDto;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

bool GravacaoRegistroClinico_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

template <class T> void GravacaoRegistroClinico_Tirar(TObjLst<T> *aLista, const QSet<const TDto *> &aApagados)
{
    if (!aLista) {
        return;
    }
    for (T *d : QList<T *>(aLista->begin(), aLista->end())) {
        if (aApagados.contains(d)) {
            aLista->Remove(d);
        }
    }
}

template <class T> void GravacaoRegistroClinico_Guardar(TObjLst<T> *aLista, const std::function<void(TDto *)> &aGuardar)
{
    if (aLista) {
        for (T *d : *aLista) {
            aGuardar(d);
        }
    }
}

} // namespace

TGravacaoRegistroClinico::TGravacaoRegistroClinico(TConexao *aConector) : fConector(aConector) {}

TGravacaoRegistroClinico::~TGravacaoRegistroClinico() = default;

bool TGravacaoRegistroClinico::TPassos::Passo(const TReturnBoolean &aResultado)
{
    if (!Falhou && aResultado.HasError) {
        Falhou = true;
        Erro = aResultado.Mensage;
    }
    return !Falhou;
}

bool TGravacaoRegistroClinico::TPassos::Contar(const TReturnInteger &aResultado)
{
    if (!Falhou && aResultado.HasError) {
        Falhou = true;
        Erro = aResultado.Mensage;
    } else if (!Falhou) {
        Contador = aResultado.Value;
    }
    return !Falhou;
}

Currency TGravacaoRegistroClinico::TotalItens() const
{
    Currency total;
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            if (!Apagado(e) && e->Status.Value() != DtoAmostrasExames::TStatus::Cancelada) {
                total += e->VTotal.Value();
            }
        }
    }
    if (Aplicacoes) {
        for (const TAplicacoesDto *a : *Aplicacoes) {
            if (!Apagado(a) && a->Status.Value() != DtoAplicacoes::TStatus::Cancelada) {
                total += a->VTotal.Value();
            }
        }
    }
    if (Outros) {
        for (const DtoItensVendas::TItemVendaDto *o : *Outros) {
            if (o->Cancelado.Value() == QLatin1String("N")) {
                total += o->VTotal.Value();
            }
        }
    }
    return total;
}

void TGravacaoRegistroClinico::ConferirItensGravados()
{
    fApagados.clear();
    fApagadosNomes.clear();
    const auto conferir = [this](TDto *aDto, const QString &aNome) {
        // Locked until the commit: no other workstation deletes it between here and the posts.
        if (!GravacaoRegistroClinico_Novo(*aDto) && !TravaRegistro::Travar(fConector, *aDto)) {
            fApagados.insert(aDto);
            fApagadosNomes << aNome;
        }
    };
    if (Exames) {
        for (TAmostrasExamesDto *e : *Exames) {
            conferir(e, QStringLiteral("o exame ") + e->Nome.Value());
        }
    }
    QSet<qint32> receitasApagadas;
    if (Receituario) {
        for (TReceituarioPetDto *r : *Receituario) {
            conferir(r, QStringLiteral("a prescrição de ") + r->Nome.Value());
            if (Apagado(r)) {
                receitasApagadas.insert(r->IdReceituarioPet.Value());
            }
        }
    }
    if (Aplicacoes) {
        for (TAplicacoesDto *a : *Aplicacoes) {
            conferir(a, QStringLiteral("a aplicação de ") + a->Nome.Value());
            // A new dose of a prescription that is gone would name a row that no longer exists:
            // it takes another prescription of its medicine, or none (the stored doses went with
            // their prescription, by the schema's cascade).
            if (!Apagado(a) && receitasApagadas.contains(a->IdReceituarioPet.Value())) {
                a->IdReceituarioPet.SetValue(0);
            }
        }
    }
}

QString TGravacaoRegistroClinico::AvisoApagados() const
{
    if (Apagados.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Outra estação apagou, enquanto esta ficha estava aberta: ") +
           Apagados.join(QStringLiteral("; ")) +
           QStringLiteral(". Isso não foi gravado de novo; o restante foi gravado.");
}

TReturnInteger TGravacaoRegistroClinico::SalvarExamesDo(qint32 aContador, qint64 aIdVendaItem, const QDate &aColeta,
                                                        const QDateTime &aDataHora)
{
    TReturnInteger result;
    result.Clear();
    bool precisaAmostra = false;
    if (Exames) {
        for (const TAmostrasExamesDto *e : *Exames) {
            precisaAmostra = precisaAmostra || (!Apagado(e) && !e->Rapido.Value());
        }
    }
    if (precisaAmostra) {
        if (!Amostra) {
            result.Mensage = QStringLiteral("Amostra não informada");
            return result;
        }
        Amostra->IdVendaItem.SetValue(aIdVendaItem);
        Amostra->DtColeta.SetValue(aColeta);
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
            if (Apagado(e)) {
                continue;
            }
            if (!e->Rapido.Value()) {
                e->IdAmostra.SetValue(Amostra->IdAmostra.Value());
            }
            if (e->IdItem.Value() < 1) {
                e->IdItem.SetValue(++aContador);
            }
            e->IdVenda.SetValue(Venda->IdVenda.Value());
            e->DataHora.SetValue(aDataHora);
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

TReturnBoolean TGravacaoRegistroClinico::SalvarReceituarioDo(qint64 aIdVendaItem)
{
    if (Receituario) {
        BloReceituarioPet::TReceituarioPetBlo blo(fConector);
        for (TReceituarioPetDto *r : *Receituario) {
            if (Apagado(r)) {
                continue;
            }
            r->IdVendaItem.SetValue(aIdVendaItem);
            blo.SetDto(r);
            const TReturnBoolean post = blo.Post();
            if (post.HasError) {
                return post;
            }
        }
    }
    TReturnBoolean result;
    result.Clear();
    result.HasError = false;
    result.Value = true;
    return result;
}

void TGravacaoRegistroClinico::VincularReceita(TAplicacoesDto &aAplicacao) const
{
    if (!aAplicacao.IdReceituarioPet.IsNull() && aAplicacao.IdReceituarioPet.Value() >= 1) {
        return;
    }
    // The prescriptions have their keys by now.
    const TReceituarioPetDto *receita = nullptr;
    if (Receituario) {
        for (const TReceituarioPetDto *r : *Receituario) {
            if (!Apagado(r) && r->IdProduto.Value() == aAplicacao.IdProduto.Value()) {
                receita = r;
                break;
            }
        }
    }
    if (receita && receita->IdReceituarioPet.Value() > 0) {
        aAplicacao.IdReceituarioPet.SetValue(receita->IdReceituarioPet.Value());
    } else {
        aAplicacao.IdReceituarioPet.SetIsNull();
    }
}

void TGravacaoRegistroClinico::Guardar(TDto *aDto)
{
    if (aDto) {
        fFotos.emplace_back(aDto, aDto->Clone());
    }
}

void TGravacaoRegistroClinico::Fotografar()
{
    fFotos.clear();
    Guardar(Venda);
    Guardar(Amostra);
    const std::function<void(TDto *)> guardar = [this](TDto *d) { Guardar(d); };
    GravacaoRegistroClinico_Guardar(Exames, guardar);
    GravacaoRegistroClinico_Guardar(Receituario, guardar);
    GravacaoRegistroClinico_Guardar(Aplicacoes, guardar);
    FotografarProprios();
}

void TGravacaoRegistroClinico::Restaurar()
{
    for (auto &[dto, foto] : fFotos) {
        dto->Assign(*foto);
    }
    fFotos.clear();
    fApagados.clear();
    fApagadosNomes.clear();
}

void TGravacaoRegistroClinico::TirarApagados()
{
    GravacaoRegistroClinico_Tirar(Exames, fApagados);
    GravacaoRegistroClinico_Tirar(Receituario, fApagados);
    GravacaoRegistroClinico_Tirar(Aplicacoes, fApagados);
    fApagados.clear();
    Apagados = fApagadosNomes;
    fApagadosNomes.clear();
}

TReturnBoolean TGravacaoRegistroClinico::Gravar(const std::function<void(TPassos &)> &aPassos, const QString &aFalha)
{
    TReturnBoolean result;
    result.Clear();
    Apagados.clear();
    Fotografar();
    try {
        TUnidadeTrabalho unidade(*fConector);
        TPassos passos;
        aPassos(passos);
        if (passos.Falhou) {
            unidade.Desfazer();
            Restaurar();
            result.Mensage = passos.Erro.isEmpty() ? aFalha : passos.Erro;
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
    TirarApagados();
    result.HasError = false;
    result.Value = true;
    return result;
}
