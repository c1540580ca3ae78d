#include "clinic/GravacaoInternacao.h"

#include "clinic/Blo.Acompanhamento.h"
#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.Internacao.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/Blo.SinaisVitais.h"
#include "core/Blo.Diferenca.h"
#include "core/Dto.Diferenca.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uBLO.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "petshop/Blo.Vendas.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <exception>
#include <initializer_list>
#include <optional>

using DtoAmostrasExames::TAmostrasExamesDto;
using DtoAplicacoes::TAplicacoesDto;
using DtoInternacao::TInternacaoDto;
using DtoInternacao::TStatus;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

bool GravacaoInternacao_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

TReturnBoolean GravacaoInternacao_Falha(const QString &aMensagem)
{
    TReturnBoolean r;
    r.Clear();
    r.Mensage = aMensagem;
    return r;
}

TReturnBoolean GravacaoInternacao_Ok()
{
    TReturnBoolean r;
    r.Clear();
    r.HasError = false;
    r.Value = true;
    return r;
}

// A stored dose's status as the database holds it now, its row locked until the commit (the
// board applies and cancels doses on other workstations); none when the row is gone.
std::optional<DtoAplicacoes::TStatus> GravacaoInternacao_StatusTravado(TConexao &aConector, qint64 aIdVendaItem)
{
    QSqlQuery q(aConector.Db());
    q.prepare(QStringLiteral("SELECT status FROM itens_vendas WHERE idVendaItem = ? FOR UPDATE"));
    q.addBindValue(aIdVendaItem);
    if (!q.exec()) {
        throw Exception(QStringLiteral("SQL Error: ") + BLO::ErrorText(q));
    }
    if (!q.next()) {
        return std::nullopt;
    }
    return DtoAplicacoes::TStatus(q.value(0).toInt());
}

const QString &GravacaoInternacao_SemCaixa()
{
    static const QString texto =
        QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão.");
    return texto;
}

} // namespace

TGravacaoInternacao::TGravacaoInternacao(TConexao *aConector, TDM1 *aDM) : TGravacaoRegistroClinico(aConector), fDM(aDM)
{
}

QString TGravacaoInternacao::RecusaApagar(TConexao &aConector, qint64 aIdVendaItem)
{
    QSqlQuery item(aConector.Db());
    item.prepare(QStringLiteral("SELECT idConta FROM itens_vendas WHERE idVendaItem = ? FOR UPDATE"));
    item.addBindValue(aIdVendaItem);
    if (!item.exec()) {
        throw Exception(QStringLiteral("SQL Error: ") + BLO::ErrorText(item));
    }
    if (!item.next()) {
        return QString();
    }
    QSqlQuery dinheiro(aConector.Db());
    dinheiro.prepare(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM contas WHERE idConta = ? AND `status` <> 'C') + "
        "(SELECT COUNT(*) FROM itens_vendas a JOIN receituario_pet r ON (r.idReceituarioPet = a.idReceituarioPet) "
        "WHERE r.idVendaItem = ? AND a.status = ?)"));
    dinheiro.addBindValue(item.value(0).isNull() ? qint64(0) : item.value(0).toLongLong());
    dinheiro.addBindValue(aIdVendaItem);
    dinheiro.addBindValue(qint32(DtoAplicacoes::TStatus::Concluida));
    if (!dinheiro.exec() || !dinheiro.next()) {
        throw Exception(QStringLiteral("SQL Error: ") + BLO::ErrorText(dinheiro));
    }
    if (dinheiro.value(0).toInt() == 0) {
        return QString();
    }
    return QStringLiteral("A internação possui caução ou aplicações concluídas e não pode ser apagada. "
                          "Cancele a internação na ficha para estornar o caução.");
}

QString TGravacaoInternacao::HistoricoCalcao(qint64 aIdVendaItem)
{
    return QStringLiteral("Calção de internação: ") + QString::number(aIdVendaItem);
}

QString TGravacaoInternacao::HistoricoCredito(qint64 aIdVendaItem)
{
    return QStringLiteral("Crédito restante da internação: ") + QString::number(aIdVendaItem);
}

Currency TGravacaoInternacao::Total() const
{
    Currency total = TotalItens();
    if (Internacao) {
        total = Internacao->VTotal.Value() + total;
    }
    return total;
}

void TGravacaoInternacao::Recalcular(const QDateTime &aAgora)
{
    if (!Internacao) {
        return;
    }
    TInternacaoDto &i = *Internacao;
    i.Calcular(aAgora);
    switch (i.Status.Value()) {
    case TStatus::Concluida: {
        const Currency subtotal = i.VSubTotal.Value();
        const Currency calcao = i.VCalcao.Value();
        if (subtotal <= Currency()) {
            // Nothing to settle: no discount, and no share of a zero subtotal to divide.
            i.VDesconto.SetValue(Currency());
            i.PDesconto.SetValue(Currency());
        } else if (calcao > subtotal) {
            i.VDesconto.SetValue(subtotal);
            i.PDesconto.SetValue(Currency(100));
        } else {
            i.VDesconto.SetValue(calcao);
            i.PDesconto.SetValue((calcao * Currency(100) / subtotal).rounded(4));
        }
        i.VTotal.SetValue(subtotal - i.VDesconto.Value());
        break;
    }
    case TStatus::Cancelada:
        i.VSubTotal.SetValue(Currency());
        i.VTotal.SetValue(Currency());
        break;
    default:
        i.PDesconto.SetValue(Currency());
        i.VDesconto.SetValue(Currency());
        i.VTotal.SetValue(i.VSubTotal.Value());
        break;
    }
    if (Venda) {
        const Currency total = Total();
        Venda->Subtotal.SetValue(total);
        Venda->VTotal.SetValue(total);
    }
}

TReturnInteger TGravacaoInternacao::SalvarVenda()
{
    TReturnInteger result;
    result.Clear();
    if (GravacaoInternacao_Novo(*Venda)) {
        Venda->IdCliente.SetValue(Internacao->IdCliente.Value());
        Venda->RazaoSocial.SetValue(Internacao->Cliente.Value());
        Venda->Tipo.SetValue(QStringLiteral("PET"));
        Venda->Status.SetValue(QStringLiteral("A"));
        Venda->DtVenda.SetValue(Internacao->DataHora.Value().date());
        Venda->HrVenda.SetValue(Internacao->DataHora.Value().time());
    }
    BloVendas::TVendasBlo blo(fConector);
    blo.SetDto(Venda);
    const TReturnBoolean post = blo.Post();
    if (post.HasError) {
        result.Mensage = post.Mensage;
        return result;
    }
    // Under the sale's row lock until the save ends: another workstation numbering items of
    // this sale waits for it.
    return blo.GetMaxIdItem(Venda->IdVenda.Value());
}

TReturnInteger TGravacaoInternacao::SalvarInternacao(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    if (GravacaoInternacao_Novo(*Internacao)) {
        Internacao->IdVenda.SetValue(Venda->IdVenda.Value());
        Internacao->IdItem.SetValue(++aContador);
    }
    BloInternacao::TInternacaoBlo blo(fConector);
    blo.SetDto(Internacao);
    const TReturnBoolean post = blo.Post();
    if (post.HasError) {
        result.Mensage = post.Mensage;
        return result;
    }
    try {
        SetCfgDecimal(*fConector, Cfg::internacao_valor_calcao, Internacao->VCalcao.Value(), false);
    } catch (const std::exception &) {
        result.Mensage = BLO::ExceptionText(std::current_exception());
        return result;
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

TReturnBoolean TGravacaoInternacao::LancarCalcao()
{
    // A refusal has shown its warning: the step fails without a text of its own.
    if (!TControleCaixa::GetInstance(fConector)->VerificarCaixa(IdCaixaAtual, -1, true)) {
        return GravacaoInternacao_Falha(QString());
    }
    if (Internacao->IdConta.Value() > 0) {
        return GravacaoInternacao_Ok();
    }
    // Again under the register's lock inside the save: another workstation may be closing it.
    if (const QString recusa = TControleCaixa::GetInstance(fConector)->RecusaCaixaTravado(IdCaixaAtual);
        !recusa.isEmpty()) {
        return GravacaoInternacao_Falha(recusa);
    }
    const QString codVenda = CfgCode(*fConector, Cfg::InfoGeral_codContasCaixaVenda);
    if (codVenda.trimmed().isEmpty()) {
        return GravacaoInternacao_Falha(QStringLiteral(
            "Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> Vendas >> Conta Caixa "
            "padrão."));
    }
    if (IdCaixaAtual == 0) {
        return GravacaoInternacao_Falha(GravacaoInternacao_SemCaixa());
    }
    try {
        bool numero = false;
        const qint32 operador = IdOperadorLogado.toInt(&numero);
        if (!numero) {
            return GravacaoInternacao_Falha(QStringLiteral("TGravacaoInternacao.LancarCalcao: operador inválido: ") +
                                            IdOperadorLogado);
        }
        TLancamento lanc(fDM);
        lanc.SetIdOperador(operador);
        lanc.SetIdCaixa(IdCaixaAtual);
        lanc.SetCodContasCaixa(codVenda);
        lanc.SetCodContasCaixaTaxa(CfgCode(*fConector, Cfg::InfoGeral_codContasCaixaTaxaCartao));
        lanc.SetOrigem(toVenda);
        lanc.SetTipo(tcCredito);
        lanc.SetIdOrigem(Internacao->IdVenda.Value());
        lanc.SetIdPessoa(Internacao->IdCliente.Value());
        lanc.SetHistorico(HistoricoCalcao(Internacao->IdVendaItem.Value()));
        lanc.SetDtLancamento(QDateTime::currentDateTime());
        lanc.SetValor(Internacao->VCalcao.Value());
        lanc.SetCodTipoPg(Internacao->CodTipoPg.Value());
        lanc.SetDtVencimento(QDate::currentDate());
        lanc.SetQtdeParcelas(0);
        lanc.SetParcela(0);
        lanc.Lancar(scPago, false);
        Internacao->IdConta.SetValue(lanc.IdConta());
    } catch (const std::exception &) {
        return GravacaoInternacao_Falha(BLO::ExceptionText(std::current_exception()));
    }
    return GravacaoInternacao_Ok();
}

TReturnBoolean TGravacaoInternacao::LancarCreditoRestante()
{
    const Currency sobra = (Internacao->VCalcao.Value() - Internacao->VSubTotal.Value()).rounded(4);
    if (sobra <= Currency()) {
        return GravacaoInternacao_Ok();
    }
    TDiferencaDto credito;
    credito.IdPessoa.SetValue(Venda->IdCliente.Value());
    credito.DtBase.SetValue(QDate::currentDate());
    credito.Tipo.SetValue(QStringLiteral("C"));
    credito.VValor.SetValue(sobra);
    credito.Historico.SetValue(HistoricoCredito(Internacao->IdVendaItem.Value()));
    TDiferencaBlo blo(fConector);
    blo.SetDto(&credito);
    return blo.Post();
}

TReturnBoolean TGravacaoInternacao::EstornarCalcao()
{
    if (Internacao->IdConta.Value() < 1) {
        return GravacaoInternacao_Ok();
    }
    if (!TControleCaixa::GetInstance(fConector)->VerificarCaixa(IdCaixaAtual, -1, true)) {
        return GravacaoInternacao_Falha(QString());
    }
    if (const QString recusa = TControleCaixa::GetInstance(fConector)->RecusaCaixaTravado(IdCaixaAtual);
        !recusa.isEmpty()) {
        return GravacaoInternacao_Falha(recusa);
    }
    const QString codEstorno = CfgCode(*fConector, Cfg::InfoGeral_codContaCaixaEstorno);
    if (IdCaixaAtual == 0) {
        return GravacaoInternacao_Falha(GravacaoInternacao_SemCaixa());
    }
    if (codEstorno.trimmed().isEmpty()) {
        return GravacaoInternacao_Falha(QStringLiteral("Defina uma conta de caixa padrão para o estorno."));
    }
    try {
        TEstorno estorno(fDM);
        estorno.IdConta = Internacao->IdConta.Value();
        estorno.Motivo = QStringLiteral("Estorno da Conta.");
        estorno.DtEstorno = QDateTime::currentDateTime();
        bool numero = false;
        estorno.IdOperador = IdOperadorLogado.toInt(&numero);
        if (!numero) {
            estorno.IdOperador = 0;
        }
        estorno.IdCaixa = IdCaixaAtual;
        estorno.CodContasCaixa = codEstorno;
        // A refusal has shown its reason.
        if (!estorno.Estornar()) {
            return GravacaoInternacao_Falha(QString());
        }
        if (!CancelarConta(QStringLiteral("Item cancelado."), Internacao->IdConta.Value())) {
            return GravacaoInternacao_Falha(QString());
        }
    } catch (const std::exception &) {
        QString texto = BLO::ExceptionText(std::current_exception());
        const QString prefixo = QStringLiteral("Erro ao Cancelar Conta");
        if (!texto.startsWith(prefixo)) {
            texto = prefixo + QLatin1Char('\r') + texto;
        }
        return GravacaoInternacao_Falha(texto);
    }
    return GravacaoInternacao_Ok();
}

TReturnBoolean TGravacaoInternacao::ApagarDiferencas()
{
    TDiferencaBlo blo(fConector);
    return blo.DeleteByHistorico(HistoricoCredito(Internacao->IdVendaItem.Value()));
}

TReturnBoolean TGravacaoInternacao::SalvarAcompanhamentos()
{
    if (!Acompanhamentos) {
        return GravacaoInternacao_Ok();
    }
    BloAcompanhamento::TAcompanhamentoBlo blo(fConector);
    BloSinaisVitais::TSinaisVitaisBlo sinais(fConector);
    for (DtoAcompanhamento::TAcompanhamentoDto *a : *Acompanhamentos) {
        if (DtoSinaisVitais::TSinaisVitaisDto *s = SinaisVitais.value(a, nullptr)) {
            sinais.SetDto(s);
            const TReturnBoolean post = sinais.Post();
            if (post.HasError) {
                return post;
            }
            a->IdSinalVital.SetValue(s->IdSinalVital.Value());
        }
        if (a->IdVendaItem.Value() == 0) {
            a->IdVendaItem.SetValue(Internacao->IdVendaItem.Value());
        }
        blo.SetDto(a);
        const TReturnBoolean post = blo.Post();
        if (post.HasError) {
            return post;
        }
    }
    return GravacaoInternacao_Ok();
}

TReturnInteger TGravacaoInternacao::SalvarExames(qint32 aContador)
{
    return SalvarExamesDo(aContador, Internacao->IdVendaItem.Value(), QDate::currentDate(),
                          Internacao->DataHora.Value());
}

TReturnBoolean TGravacaoInternacao::ApagarRemovidos()
{
    return ApagarRemovidosDo(true);
}

TReturnBoolean TGravacaoInternacao::SalvarReceituario()
{
    return SalvarReceituarioDo(Internacao->IdVendaItem.Value());
}

TReturnInteger TGravacaoInternacao::SalvarAplicacoes(qint32 aContador)
{
    TReturnInteger result;
    result.Clear();
    BloAplicacoes::TAplicacoesBlo blo(fConector);
    auto postar = [&](TAplicacoesDto *a) {
        blo.SetDto(a);
        const TReturnBoolean post = blo.Post();
        if (post.HasError) {
            result.Mensage = post.Mensage;
        }
        return !post.HasError;
    };
    // A stored dose whose status this save would change is read again under its lock: when
    // another workstation changed it since the record was opened (applied or cancelled it on the
    // board), what it wrote stands and this copy takes it.
    const auto statusAlheio = [this](const TAplicacoesDto &a) -> std::optional<DtoAplicacoes::TStatus> {
        if (GravacaoInternacao_Novo(a) || a.IdVendaItem.Value() < 1 || a.Status.Value() == a.Status.RecordedValue()) {
            return std::nullopt;
        }
        const std::optional<DtoAplicacoes::TStatus> gravado =
            GravacaoInternacao_StatusTravado(*fConector, a.IdVendaItem.Value());
        if (gravado && *gravado != a.Status.RecordedValue()) {
            return gravado;
        }
        return std::nullopt;
    };
    QList<TDto *> novas;
    if (Aplicacoes) {
        for (TAplicacoesDto *a : *Aplicacoes) {
            if (Apagado(a)) {
                continue;
            }
            if (const auto alheio = statusAlheio(*a)) {
                a->Status.SetValue(*alheio);
            }
            if (a->IdItem.Value() < 1) {
                a->IdItem.SetValue(++aContador);
            }
            VincularReceita(*a);
            a->IdVenda.SetValue(Venda->IdVenda.Value());
            if (GravacaoInternacao_Novo(*a)) {
                novas << a;
                continue;
            }
            if (!postar(a)) {
                return result;
            }
        }
    }
    // The new exams and the new doses, in one statement.
    if (const TReturnBoolean inseridos = InserirItens(novas); inseridos.HasError) {
        result.Mensage = inseridos.Mensage;
        return result;
    }
    if (AplicacoesDescartadas) {
        for (TAplicacoesDto *a : *AplicacoesDescartadas) {
            if (a->Status.Value() == DtoAplicacoes::TStatus::Concluida) {
                continue;
            }
            // An applied dose is never cancelled by a shorter schedule, also when it was applied
            // after this record was opened; one changed elsewhere in any way is left as it is.
            const std::optional<DtoAplicacoes::TStatus> gravado =
                GravacaoInternacao_StatusTravado(*fConector, a->IdVendaItem.Value());
            if (!gravado || *gravado != a->Status.RecordedValue() || *gravado == DtoAplicacoes::TStatus::Concluida) {
                continue;
            }
            a->Status.SetValue(DtoAplicacoes::TStatus::Cancelada);
            if (!postar(a)) {
                return result;
            }
        }
    }
    result.HasError = false;
    result.Value = aContador;
    return result;
}

void TGravacaoInternacao::FotografarProprios()
{
    Guardar(Internacao);
    if (AplicacoesDescartadas) {
        for (TAplicacoesDto *a : *AplicacoesDescartadas) {
            Guardar(a);
        }
    }
    if (Acompanhamentos) {
        for (DtoAcompanhamento::TAcompanhamentoDto *a : *Acompanhamentos) {
            Guardar(a);
            Guardar(SinaisVitais.value(a, nullptr));
        }
    }
}

TReturnBoolean TGravacaoInternacao::Salvar()
{
    TReturnBoolean result;
    result.Clear();
    if (!Venda || !Internacao) {
        result.Mensage = QStringLiteral("Internação sem venda para salvar");
        return result;
    }
    // A follow-up's signs obey the consultation's ranges, checked before anything is written.
    if (Acompanhamentos) {
        for (const DtoAcompanhamento::TAcompanhamentoDto *a : *Acompanhamentos) {
            const DtoSinaisVitais::TSinaisVitaisDto *s = SinaisVitais.value(a, nullptr);
            if (const auto v = s ? BloSinaisVitais::ConferirSinaisVitais(*s) : BloSinaisVitais::TConferenciaSinais();
                !v.Aceita()) {
                result.Mensage = QStringLiteral("Acompanhamento de ") +
                                 a->DataHora.Value().toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                                 QStringLiteral(": ") + v.Mensagem;
                return result;
            }
        }
    }
    return Gravar([this](TPassos &p) {
        // What another workstation deleted is left out; the sale's total then counts what stays.
        ConferirItensGravados();
        if (HaApagados()) {
            const Currency total = Total();
            Venda->Subtotal.SetValue(total);
            Venda->VTotal.SetValue(total);
        }
        // Each step runs only while the ones before it succeeded. The item is posted before
        // the deposit (whose history names the item) and again after it (to keep its account).
        p.Contar(SalvarVenda()) && p.Contar(SalvarInternacao(p.Contador)) && p.Passo(LancarCalcao()) &&
            p.Contar(SalvarInternacao(p.Contador));
        if (!p.Falhou) {
            switch (Internacao->Status.Value()) {
            case TStatus::Concluida:
                p.Passo(LancarCreditoRestante());
                break;
            case TStatus::Cancelada:
                p.Passo(EstornarCalcao()) && p.Passo(ApagarDiferencas());
                break;
            default:
                p.Passo(ApagarDiferencas());
                break;
            }
        }
        if (!p.Falhou) {
            p.Passo(SalvarAcompanhamentos()) && p.Contar(SalvarExames(p.Contador)) && p.Passo(ApagarRemovidos()) &&
                p.Passo(SalvarReceituario()) && p.Contar(SalvarAplicacoes(p.Contador));
        }
    });
}
