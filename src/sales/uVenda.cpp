#include "sales/uVenda.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/URelogio.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uBloFormaPgto.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "devices/Dto.SAT.h"
#include "finance/UFinanceiro.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uBloServico.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoServico.h"
#include "registries/uDtoPessoa.h"
#include "sales/Blo.Pontuacao.h"
#include "sales/uBloComissao.h"
#include "sales/uBloVenda.h"
#include "sales/uDtoComissao.h"
#include "sales/uVendaSAT.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <algorithm>

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;
using uDtoItensVenda::TItemVendaDto;

namespace {

// Shares of `valor` over `bases`, in order, that always add up to the value (or, with
// percentual, to `valor` per cent of the bases' sum): each share is the ratio (held to four
// decimals) or the percentage times its base, rounded by the ABNT rule to `decimais`. Once the
// shares given out pass the value, the bases after that point get 0, and the first of the
// largest bases that took a share carries the difference, upwards or downwards; since that
// base's share is at least the one that passed the value, no share ends below 0. A value above
// 0 over bases that add up to 0 is refused with `semBase` (EParamError) before anything is
// computed; a value of 0 gives every base 0.
QList<Currency> uVenda_Ratear(const QList<Currency> &bases, Currency valor, int decimais, bool percentual,
                              const QString &semBase)
{
    QList<Currency> partes(bases.size(), Currency());
    Currency total;
    for (const Currency &b : bases) {
        total += b;
    }
    Currency alvo = valor;
    Currency razao;
    if (percentual) {
        alvo = TCalculo::ArredondamentoProduto(valor, total / Currency(100), decimais);
    } else {
        if (total <= Currency()) {
            if (valor > Currency()) {
                throw EParamError(semBase);
            }
            return partes;
        }
        razao = valor / total;
    }
    Currency dado;
    Currency maior;
    qsizetype portador = -1;
    for (qsizetype i = 0; i < bases.size(); ++i) {
        if (dado > alvo) {
            break; // the rest keep the 0 they start with
        }
        const Currency parte = percentual ? TCalculo::ArredondamentoProduto(valor, bases[i] / Currency(100), decimais)
                                          : TCalculo::ArredondamentoProduto(razao, bases[i], decimais);
        partes[i] = parte;
        if (bases[i] > maior) {
            maior = bases[i];
            portador = i;
        }
        dado += parte;
    }
    if (dado != alvo && portador >= 0) {
        partes[portador] += alvo - dado;
    }
    return partes;
}

// The live items of the sale and their subtotals with commission-3, the bases of a spread.
void uVenda_Vivos(const TVendaDto &v, QList<TItemVendaDto *> &vivos, QList<Currency> &bases)
{
    for (TItemVendaDto *i : v.Itens) {
        if (i->EmVigor()) {
            vivos << i;
            bases << i->GetSubTotal(true);
        }
    }
}

// An amount in n instalments of whole cents, the remainder on the first: 100.00 in 3 gives
// 33.34, 33.33 and 33.33.
QList<Currency> uVenda_Parcelas(Currency total, int n)
{
    QList<Currency> valores;
    if (n < 1) {
        return valores;
    }
    total = TCalculo::Arredondamento(total, -2);
    const Currency base = Currency::fromRaw(total.raw() / n).truncated(2);
    for (int i = 0; i < n; ++i) {
        valores << base;
    }
    valores[0] += total - base * n;
    return valores;
}

// A percentage of an amount, held at four decimals.
Currency uVenda_Percentual(Currency valor, Currency percentual)
{
    return (valor * percentual) / Currency(100);
}

// An item's commission at percentage p: of its subtotal with commission-3, to 2 decimals.
Currency uVenda_ComissaoItem(const TItemVendaDto &item, Currency p)
{
    return TCalculo::Arredondamento(uVenda_Percentual(item.GetSubTotal(true), p), -2);
}

// A setting code that is missing: empty, or the catalogue's "0" for none.
bool uVenda_SemCodigo(const QString &codigo)
{
    const QString c = codigo.trimmed();
    return c.isEmpty() || c == QLatin1String("0");
}

// What the customer paid before leaving, written off at the sale under the write-off switch:
// cash and others (1, 99), and the instant transfers that are in the shop's account when the
// customer leaves: PIX (17 dynamic, 20 static) and a bank transfer or digital wallet (18), by the
// tPag table of the NF-e/NFC-e (NT 2020.006, NT 2023.004).
bool uVenda_RecebidoNaVenda(int codigo)
{
    return codigo == 1 || codigo == 99 || codigo == 17 || codigo == 18 || codigo == 20;
}

// A line the customer pays later to the shop itself, so an open receivable in the customer's
// name: a boleto (15), a bank deposit (16), store credit (5, 21), and the instalments of any
// kind but the cards' (owed by the card network).
bool uVenda_DevidoPeloCliente(const TFormaPgtoDto &f)
{
    const int codigo = f.TipoNFCe();
    if (f.Tipo == uDtoFormaPgto::tfpParcela) {
        return codigo != 3 && codigo != 4;
    }
    return f.Tipo == uDtoFormaPgto::tfpEntrada && (codigo == 5 || codigo == 15 || codigo == 16 || codigo == 21);
}

// A payment line as its messages name it: "15 - BOLETO".
QString uVenda_NomeForma(const TFormaPgtoDto &f)
{
    return f.Descricao().isEmpty() ? f.CodTipoPg() : f.CodTipoPg() + QStringLiteral(" - ") + f.Descricao();
}

// The payment kinds (the consumer invoice's tPag) that the receivables know how to post.
// 15, 16, 19, 21 and 22 (boleto, deposit, loyalty credit, store credit, an electronic payment not
// identified; NT 2020.006 and NT 2023.004) are posted open, due today: the money the shop
// receives later, the account a boleto is issued from.
bool uVenda_CodigoLancavel(int codigo)
{
    return codigo == 1 || codigo == 2 || codigo == 3 || codigo == 4 || codigo == 5 || (codigo >= 10 && codigo <= 13) ||
           (codigo >= 15 && codigo <= 22) || codigo == 99;
}

const QString &uVenda_MsgSemCaixa()
{
    static const QString m =
        QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão.");
    return m;
}

QDateTime uVenda_Dia(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

TVenda::TVenda(TConexao *conector, TModoVenda pTipoVenda)
    : TipoVenda(pTipoVenda), fConector(conector), fVendaBlo(std::make_unique<TVendaBlo>(conector)),
      fMovimentacaoBlo(std::make_unique<uBloMovimentacao::TMovimentacaoBlo>(conector)),
      fServicoBlo(std::make_unique<TServicoBlo>(conector)), fSatDto(std::make_unique<TSATDto>())
{
    TVenda::Clear();
}

TVenda::~TVenda() = default;

void TVenda::Clear()
{
    if (fVendaBlo && fVendaBlo->Registro()) {
        // A plan shared with a screen or the plan store is let go, not emptied under them.
        fVendaBlo->Registro()->PlanoVenda.reset();
        fVendaBlo->Clear();
    }
    fSatDto->Clear();
    fMovimentacaoBlo->Clear();
    fServicoBlo->Clear();
    fVTroco = Currency();
    fIdMov = 0;
    fIdServ = 0;
    fIdEntregador = 0;
    bTaxaServico = false;
    fTipoComissao = TTipoComissao::Normal;
    AcrescimoMaior = false;
    DescontoMaior = false;
    EntradaMenor = false;
    PagamentoParcial = false;
    fRegistroAlterado = false;
    if (fLstFormaPgto) {
        fLstFormaPgto->Clear();
    }
}

bool TVenda::NewVenda()
{
    Clear();
    fLstFormaPgto = std::make_shared<TListaFormaPgto>();
    return true;
}

TVendaDto &TVenda::dados() const
{
    if (!fVendaBlo || !fVendaBlo->Registro()) {
        throw EPropertyError(QStringLiteral("Selecione uma venda."));
    }
    return *fVendaBlo->Registro();
}

TVendaDto *TVenda::GetDados() const
{
    return fVendaBlo ? fVendaBlo->Registro() : nullptr;
}

bool TVenda::GetVFPe() const
{
    if (!fLstFormaPgto) {
        return false;
    }
    for (const TFormaPgtoDto *f : *fLstFormaPgto) {
        if (!f->Valor.isZero() && !f->IdPagamento.isEmpty()) {
            return true;
        }
    }
    return false;
}

void TVenda::alterado()
{
    if (TipoVenda == TModoVenda::Pedidos) {
        CalcularPlanoVenda(true);
    }
    fRegistroAlterado = true;
}

// ---------------------------------------------------------------- parties

void TVenda::SetCliente(int id)
{
    TVendaDto &v = dados();
    if (id < 0) {
        throw EParamError(QStringLiteral("A ID do cliente deve ser maior ou igual a zero."));
    }
    if (!v.Cliente) {
        throw EPropertyError(QStringLiteral("Selecione uma venda."));
    }
    v.Cliente->SetIdpessoa(id);
    fRegistroAlterado = true;
}

void TVenda::SetVendedor(int id)
{
    TVendaDto &v = dados();
    if (id < 0) {
        throw EParamError(QStringLiteral("A ID do vendedor deve ser maior ou igual a zero."));
    }
    if (!v.Vendedor) {
        throw EPropertyError(QStringLiteral("Selecione uma venda."));
    }
    v.Vendedor->SetIdpessoa(id);
    fRegistroAlterado = true;
}

void TVenda::SetComissaoTaxa(Currency valor)
{
    if (bTaxaServico) {
        dados().Comissao = valor;
    }
}

void TVenda::SetEntregador(int id)
{
    if (bTaxaServico) {
        fIdEntregador = id;
    }
}

// ---------------------------------------------------------------- items

TReturnInteger TVenda::AddItem(TItemVendaDto *item)
{
    TReturnInteger r;
    r.Clear();
    TVendaDto &v = dados();
    if (!item) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    if (v.Itens.Contains(item)) {
        throw EParamError(QStringLiteral("O item já está na venda."));
    }
    int maior = 0;
    for (const TItemVendaDto *i : v.Itens) {
        maior = std::max(maior, i->IdItem);
    }
    item->IdItem = maior + 1;
    item->DtInclusao = QDate::currentDate();
    r.Value = qint32(v.Itens.Add(item));
    r.HasError = false;
    alterado();
    return r;
}

int TVenda::DeletarItem(TItemVendaDto *item)
{
    TVendaDto &v = dados();
    if (!item) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    const qsizetype pos = v.Itens.IndexOf(item);
    if (pos >= 0) {
        if (v.IdVenda > 0 && item->IdItem > 0) {
            v.DeleteItems << item->IdItem;
        }
        v.Itens.Delete(pos);
    }
    alterado();
    return int(pos);
}

void TVenda::EditarItem(TItemVendaDto *item)
{
    TVendaDto &v = dados();
    if (!item) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    TItemVendaDto *atual = v.Itens.Find(item->IdItem);
    if (!atual || (atual != item && v.Itens.Contains(item))) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    // The list's own item edited in place stays where it is: removing it would free it.
    if (atual != item) {
        const qsizetype pos = v.Itens.IndexOf(atual);
        if (v.IdVenda > 0 && atual->IdItem > 0) {
            v.DeleteItems << atual->IdItem;
        }
        v.Itens.Delete(pos);
        v.Itens.Insert(pos, item);
    }
    alterado();
}

void TVenda::CancelItem(TItemVendaDto *item)
{
    TVendaDto &v = dados();
    if (!item) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    TItemVendaDto *atual = v.Itens.Find(item->IdItem);
    if (!atual) {
        throw EParamError(QStringLiteral("O items está em branco."));
    }
    atual->Cancelado = QStringLiteral("S");
    alterado();
}

void TVenda::LimparItensDeletados()
{
    dados().DeleteItems.clear();
}

bool TVenda::CriarMovimentacao() const
{
    for (const TItemVendaDto *i : dados().Itens) {
        if (i->EmVigor() && i->Tipo != QLatin1String("S")) {
            return true;
        }
    }
    return false;
}

bool TVenda::CriarServico() const
{
    for (const TItemVendaDto *i : dados().Itens) {
        if (i->EmVigor() && i->Tipo == QLatin1String("S")) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- sale-level discount and surcharge

void TVenda::ratear(Currency valor, bool Zerar, TCampoRateio campo, bool percentual)
{
    TVendaDto &v = dados();
    const bool desconto = campo == TCampoRateio::Desconto;
    if (valor < Currency()) {
        if (desconto) {
            throw EParamError(percentual ? QStringLiteral("A porcentagem do Desconto deve ser maior ou igual a zero.")
                                         : QStringLiteral("O valor do Desconto deve ser maior ou igual a zero."));
        }
        throw EParamError(percentual ? QStringLiteral("A porcentagem do Acréscimo deve ser maior ou igual a zero.")
                                     : QStringLiteral("O valor do Acréscimo deve ser maior ou igual a zero."));
    }
    if (desconto && !percentual && valor > v.GetSubTotal(true)) {
        throw EParamError(QStringLiteral("O valor do desconto é maior que o valor da venda."));
    }
    if (desconto && percentual && valor > Currency::fromRaw(999900)) {
        throw EParamError(QStringLiteral("A porcentagem desconto é maior que o valor da venda."));
    }
    if (!Zerar && valor.isZero()) {
        return;
    }
    QList<TItemVendaDto *> vivos;
    QList<Currency> bases;
    uVenda_Vivos(v, vivos, bases);
    // Shares in cents, whatever Zerar says: a share of three decimals leaves item totals whose
    // rounded sum differs from the sale's by a cent (10.00 over three items of 10.00 gave items
    // of 6.666/6.667/6.667, a sale of 20.01 against a movement and receivable of 20.00 and a note
    // whose vDesc and vNF disagreed with both). In cents, with the remainder on one item, the
    // items, the sale, the movement, the receivable and the note's vDesc/vNF are the same money.
    const QList<Currency> partes =
        uVenda_Ratear(bases, valor, 2, percentual,
                      desconto ? QStringLiteral("Não há itens com valor para ratear o desconto.")
                               : QStringLiteral("Não há itens com valor para ratear o acréscimo."));
    for (qsizetype k = 0; k < vivos.size(); ++k) {
        TItemVendaDto &i = *vivos[k];
        if (Zerar) {
            i.PAcrescimo = Currency();
            i.VAcrescimo = Currency();
            i.PDesconto = Currency();
            i.VDesconto = Currency();
        }
        if (desconto) {
            i.VDesRateio = partes[k];
            i.VAcrRateio = Currency();
        } else {
            i.VAcrRateio = partes[k];
            i.VDesRateio = Currency();
        }
    }
    alterado();
}

void TVenda::SetValDesconto(Currency valor, bool Zerar)
{
    ratear(valor, Zerar, TCampoRateio::Desconto, false);
}

void TVenda::SetPerDesconto(Currency valor, bool Zerar)
{
    ratear(valor, Zerar, TCampoRateio::Desconto, true);
}

void TVenda::SetValAcrescimo(Currency valor, bool Zerar)
{
    ratear(valor, Zerar, TCampoRateio::Acrescimo, false);
}

void TVenda::SetPerAcrescimo(Currency valor, bool Zerar)
{
    ratear(valor, Zerar, TCampoRateio::Acrescimo, true);
}

void TVenda::RatearJuros(Currency valor)
{
    TVendaDto &v = dados();
    if (valor < Currency()) {
        throw EParamError(QStringLiteral("O valor do juros deve ser maior ou igual a zero."));
    }
    QList<TItemVendaDto *> vivos;
    QList<Currency> bases;
    uVenda_Vivos(v, vivos, bases);
    const QList<Currency> partes =
        uVenda_Ratear(bases, valor, 2, false, QStringLiteral("Não há itens com valor para ratear os juros."));
    for (qsizetype k = 0; k < vivos.size(); ++k) {
        vivos[k]->VJuros = partes[k];
    }
}

// ---------------------------------------------------------------- plans and payments

void TVenda::SetPlanoVenda(std::shared_ptr<TPlanoVendasDto> plano)
{
    if (!plano) {
        throw EParamError(QStringLiteral("Informe o plano de vendas"));
    }
    TVendaDto &v = dados();
    v.PlanoVenda = std::move(plano);
    const TPlanoVendasDto &p = *v.PlanoVenda;
    v.VEntrada = Currency();
    v.VParcela = Currency();
    v.QtdeParcelas = p.GetQtdeParcelas();
    v.PJuros = p.Juros;
    v.VJuros = Currency();
    v.Intervalo = p.Intervalo;
    v.Entrada = p.EntradaMin > Currency() ? QStringLiteral("S") : QStringLiteral("N");
    if (TipoVenda == TModoVenda::Pedidos && !fLstFormaPgto) {
        fLstFormaPgto = std::make_shared<TListaFormaPgto>();
    }
    DescontoMaior = false;
    AcrescimoMaior = false;
    EntradaMenor = false;
    CalcularPlanoVenda(true);
    fRegistroAlterado = true;
}

void TVenda::CalcularPlanoVenda(bool RecalcularEntrada)
{
    TVendaDto &v = dados();
    if (!v.PlanoVenda || v.PlanoVenda->IdPlanoVenda < 1) {
        return;
    }
    const TPlanoVendasDto &p = *v.PlanoVenda;
    bool recalcular = RecalcularEntrada;
    if (v.QtdeParcelas == 0) {
        // Nothing in instalments: the whole sale is paid up front.
        v.Entrada = QStringLiteral("S");
        recalcular = true;
    }
    TCalcularParcelamento calc;
    calc.SetComEntrada(v.Entrada == QLatin1String("S"));
    const Currency total = v.GetTotal(true, false, false);
    if (v.Entrada == QLatin1String("S") && recalcular) {
        const Currency minima = TCalculo::Arredondamento(uVenda_Percentual(total, p.EntradaMin), -2);
        if (!EntradaMenor || v.VEntrada > total) {
            v.VEntrada = minima;
        }
    }
    calc.SetQuantidade(int(v.QtdeParcelas));
    calc.SetPerJuros(v.PJuros);
    calc.SetCapital(total);
    calc.SetEntrada(v.VEntrada);
    calc.CalcularComJurosComposto();
    v.VJuros = calc.ValJuros();
    if (v.QtdeParcelas > 0) {
        v.VParcela = (v.GetTotal(true, true, false) - v.VEntrada) / Currency(v.QtdeParcelas);
    }
    if (v.PRT > Currency()) {
        v.VRT = uVenda_Percentual(v.GetTotal(false, false, false), v.PRT);
    }
}

void TVenda::SetEntrada(Currency valor)
{
    TVendaDto &v = dados();
    if (valor < Currency()) {
        throw EParamError(QStringLiteral("O valor da entrada deve ser maior ou igual a zero."));
    }
    v.VEntrada = TCalculo::Arredondamento(valor, -2);
    v.Entrada = valor.isZero() ? QStringLiteral("N") : QStringLiteral("S");
    if (TipoVenda == TModoVenda::Pedidos) {
        CalcularPlanoVenda(false);
    }
}

void TVenda::GerarLstFormaPgto()
{
    TVendaDto &v = dados();
    auto nova = std::make_shared<TListaFormaPgto>();
    const std::unique_ptr<TListaFormaPgto> tipos = TFormaPgtoBlo(*fConector).GetListaFormaPgto();
    const auto tipoDoPlano = [&](const QString &codigo, const char *parte) -> const TFormaPgtoDto & {
        if (!v.PlanoVenda) {
            throw EParamError(QStringLiteral("Informe o plano de vendas"));
        }
        const TFormaPgtoDto *t = tipos->Find(codigo);
        if (!t) {
            throw EParamError(QStringLiteral("O tipo de pagamento \"%1\" %2 do plano de vendas não está cadastrado.")
                                  .arg(codigo, QLatin1String(parte)));
        }
        return *t;
    };
    if (v.VEntrada > Currency() || v.Frete > Currency()) {
        std::unique_ptr<TFormaPgtoDto> l =
            tipoDoPlano(v.PlanoVenda ? v.PlanoVenda->CodTipoPgEnt : QString(), "da entrada").Clone();
        l->Tipo = uDtoFormaPgto::tfpEntrada;
        l->Valor = v.VEntrada + v.Frete;
        // A line that carries only the freight takes no share of the commission.
        l->RatearComissao = v.VEntrada > Currency();
        nova->Add(l.release());
    }
    if (v.VParcela > Currency()) {
        std::unique_ptr<TFormaPgtoDto> l =
            tipoDoPlano(v.PlanoVenda ? v.PlanoVenda->CodTipoPgPar : QString(), "das parcelas").Clone();
        l->Tipo = uDtoFormaPgto::tfpParcela;
        l->Valor = v.VParcela;
        l->QtdeParcelas = int(v.QtdeParcelas);
        l->SetVencimento(QDate::currentDate());
        nova->Add(l.release());
    }
    fLstFormaPgto = std::move(nova);
}

void TVenda::SetPagamento(std::shared_ptr<TListaFormaPgto> lst)
{
    const Currency total = dados().GetTotal(true, true, true);
    fVTroco = Currency();
    if (!lst) {
        throw EParamError(QStringLiteral("Forma de pagamento em branco"));
    }
    Currency pago;
    Currency adiantado;
    for (const TFormaPgtoDto *f : *lst) {
        pago += f->Valor;
        if (f->Tipo == uDtoFormaPgto::tfpEntrada || f->Tipo == uDtoFormaPgto::tfpCredito) {
            adiantado += f->Valor;
        }
    }
    if (!PagamentoParcial && total - pago > Currency::fromRaw(100)) {
        throw EParamError(QStringLiteral("A soma das formas de pagamento é MENOR que o valor total da venda."));
    }
    const Currency troco = pago > total ? pago - total : Currency();
    fVTroco = troco;
    if (troco > adiantado) {
        throw EPropertyError(QStringLiteral(
            "O valor do troco é maior que o valor da entrada, por favor reduza o valor do parcelamento."));
    }
    // The change is given back from what was paid up front: cash first, then the other
    // down-payment lines, then customer credit; an instalment line is never reduced.
    QList<TFormaPgtoDto *> ordem;
    for (TFormaPgtoDto *f : *lst) {
        if (f->Tipo == uDtoFormaPgto::tfpEntrada && f->TipoNFCe() == 1) {
            ordem << f;
        }
    }
    for (TFormaPgtoDto *f : *lst) {
        if (f->Tipo == uDtoFormaPgto::tfpEntrada && f->TipoNFCe() != 1) {
            ordem << f;
        }
    }
    for (TFormaPgtoDto *f : *lst) {
        if (f->Tipo == uDtoFormaPgto::tfpCredito) {
            ordem << f;
        }
    }
    Currency resta = troco;
    for (TFormaPgtoDto *f : ordem) {
        if (resta <= Currency()) {
            break;
        }
        if (f->Valor <= Currency()) {
            continue;
        }
        const Currency tira = std::min(f->Valor, resta);
        f->Valor -= tira;
        resta -= tira;
    }
    fLstFormaPgto = std::move(lst);
}

// ---------------------------------------------------------------- commissions

void TVenda::CalcularComissaoVenda()
{
    TVendaDto &v = dados();
    const bool porGrupo = fTipoComissao == TTipoComissao::Normal || fTipoComissao == TTipoComissao::ParcelaUnica;
    const bool porVendedorItem = fTipoComissao == TTipoComissao::Item || fTipoComissao == TTipoComissao::Compartilhada;
    Currency grupo;
    Currency tabela;
    Currency vendedorItens;
    for (const TItemVendaDto *i : v.Itens) {
        if (!i->EmVigor()) {
            continue;
        }
        if (porGrupo) {
            grupo += i->GetVComissaoGrupoProdutos();
            tabela += i->GetVComissaoTabelaPreco();
        }
        if (porVendedorItem) {
            vendedorItens += i->GetVComissaoVendedor();
        }
    }
    const Currency total = v.GetTotal(false, false, false);
    Currency plano;
    if (porGrupo && v.PlanoVenda) {
        plano = uVenda_Percentual(total, v.PlanoVenda->Comissao);
    }
    Currency vendedor;
    if (!porVendedorItem && v.Vendedor) {
        vendedor = uVenda_Percentual(total, v.Vendedor->Comissaovenda);
    }
    v.Comissao = grupo + plano + vendedor + tabela + vendedorItens;
}

void TVenda::RatearComissaoFormasPgto()
{
    TVendaDto &v = dados();
    if (v.Comissao <= Currency() || !fLstFormaPgto) {
        return;
    }
    if (fTipoComissao == TTipoComissao::ParcelaUnica) {
        for (TFormaPgtoDto *f : *fLstFormaPgto) {
            if (f->Valor > Currency() && f->RatearComissao) {
                f->Comissao = v.Comissao;
                return;
            }
        }
    }
    QList<TFormaPgtoDto *> linhas;
    QList<Currency> bases;
    for (TFormaPgtoDto *f : *fLstFormaPgto) {
        if (f->RatearComissao) {
            linhas << f;
            bases << f->Valor;
        }
    }
    if (linhas.isEmpty()) {
        return;
    }
    const QList<Currency> partes = uVenda_Ratear(
        bases, v.Comissao, 2, false, QStringLiteral("Não há formas de pagamento com valor para ratear a comissão."));
    for (qsizetype k = 0; k < linhas.size(); ++k) {
        linhas[k]->Comissao = partes[k];
    }
}

Currency TVenda::GetValorFormasPgto() const
{
    Currency soma;
    if (fLstFormaPgto) {
        for (const TFormaPgtoDto *f : *fLstFormaPgto) {
            soma += f->Valor;
        }
    }
    return soma;
}

// ---------------------------------------------------------------- receivables and payables

QString TVenda::checarFormaPgto(const TFormaPgtoDto &f) const
{
    const QString nome = uVenda_NomeForma(f);
    if (!uVenda_CodigoLancavel(f.TipoNFCe())) {
        return QStringLiteral("O tipo de pagamento \"%1\" não tem um lançamento de contas para a venda "
                              "(código de pagamento %2).")
            .arg(nome)
            .arg(int(f.TipoNFCe()));
    }
    if (f.Tipo == uDtoFormaPgto::tfpParcela && f.QtdeParcelas < 1) {
        return QStringLiteral("Informe a quantidade de parcelas do tipo de pagamento \"%1\".").arg(nome);
    }
    return QString();
}

void TVenda::prepararCartao(TLancamento &l, const TFormaPgtoDto &f) const
{
    // Card data go to the account only: never into a log or a message.
    l.SetTipoIntegracao(f.TipoIntegracao);
    l.SetNumeroControle(f.NumeroControle);
    l.SetCNPJRedeAdquirente(f.CNPJRedeAdquirente);
    l.SetCodigoBandeira(f.CodigoBandeira);
    l.SetNumeroAutorizacaoRede(f.NumeroAutorizacaoRede);
    l.SetIdFila(f.IdPagamento);
    l.SetBinCartao(f.BinCartao);
    l.SetDonoCartao(f.DonoCartao);
    l.SetDataExpiracao(f.DataExpiracao);
    l.SetInstituicaoFinanceira(f.InstituicaoFinanceira);
    l.SetUltimosQuatroDigitos(f.UltimosQuatroDigitos);
}

TReturnInt64 TVenda::LancarContasVenda(TTipoOrigem origem, qint64 idOrigem)
{
    TReturnInt64 r;
    r.Clear();
    TVendaDto &v = dados();
    TConexao &c = *fConector;
    const QString contaVenda = CfgCode(c, Cfg::InfoGeral_codContasCaixaVenda);
    if (uVenda_SemCodigo(contaVenda)) {
        r.Mensage = QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações livres >> "
                                   "Vendas >> Conta Caixa padrão.");
        return r;
    }
    if (IdCaixaAtual <= 0) {
        r.Mensage = uVenda_MsgSemCaixa();
        return r;
    }
    // Every line is checked before the first posting, so a refused line leaves nothing posted.
    if (fLstFormaPgto) {
        for (const TFormaPgtoDto *f : *fLstFormaPgto) {
            if (f->Valor.isZero()) {
                continue;
            }
            const QString erro = checarFormaPgto(*f);
            if (!erro.isEmpty()) {
                r.Mensage = erro;
                return r;
            }
            // An account owed later by nobody could never be collected: a counter sale on such
            // terms names its customer first.
            if (TipoVenda == TModoVenda::VendaBalcao && uVenda_DevidoPeloCliente(*f) &&
                (!v.Cliente || v.Cliente->Idpessoa() <= 0)) {
                r.Mensage = QStringLiteral("O pagamento em \"%1\" fica em aberto no nome do cliente: escolha o "
                                           "cliente da venda (\"Clientes\", F5) antes de finalizar.")
                                .arg(uVenda_NomeForma(*f));
                return r;
            }
        }
    }
    // The customer's credit is read again with the customer's row locked until the close
    // commits, and the debits below are written under that lock: a second register paying from
    // the same credit waits here and then sees what this sale used.
    Currency doCredito;
    if (fLstFormaPgto) {
        for (const TFormaPgtoDto *f : *fLstFormaPgto) {
            if (f->Tipo == uDtoFormaPgto::tfpCredito && f->Valor > Currency()) {
                doCredito += f->Valor;
            }
        }
    }
    if (doCredito > Currency()) {
        const qint32 cliente = v.Cliente ? v.Cliente->Idpessoa() : 0;
        const Currency saldo = SaldoCreditoTravado(c, cliente);
        if (doCredito > saldo) {
            r.Mensage = MensagemSaldoCredito(saldo);
            return r;
        }
    }
    const QString contaTaxa = CfgCode(c, Cfg::InfoGeral_codContasCaixaTaxaCartao);
    const QString historico =
        (PagamentoParcial && v.GetTotal(true, true, true) > GetValorFormasPgto() ? QStringLiteral("Pgto Parcial Venda ")
                                                                                 : QStringLiteral("Venda ")) +
        QString::number(v.IdVenda);
    const bool pedido = TipoVenda == TModoVenda::Pedidos;
    const bool baixar = pedido ? (v.PlanoVenda && v.PlanoVenda->BaixarEntrada == QLatin1String("S"))
                               : TConfigIni::GetInstance()->BaixaAutomatica();
    const QDate hoje = QDate::currentDate();
    const int diaCliente = v.Cliente ? v.Cliente->Diavencimento : 0;

    TLancamento l;
    l.SetIdOperador(IdOperadorLogado.toInt());
    l.SetIdVendedor(v.Vendedor ? v.Vendedor->Idpessoa() : 0);
    l.SetIdCaixa(IdCaixaAtual);
    l.SetCodContasCaixa(contaVenda);
    l.SetCodContasCaixaTaxa(uVenda_SemCodigo(contaTaxa) ? QString() : contaTaxa);
    l.SetOrigem(origem);
    l.SetTipo(tcCredito);
    l.SetIdOrigem(idOrigem);
    l.SetIdPessoa(v.Cliente ? v.Cliente->Idpessoa() : 0);
    l.SetHistorico(historico);
    l.SetDtLancamento(QDateTime::currentDateTime());
    l.SetValDesconto(Currency());
    l.SetValJuros(Currency());
    l.SetValMulta(Currency());

    const auto falhou = [&r]() {
        r.Mensage = QStringLiteral("Erro ao lançar as contas da venda.");
        return r;
    };
    if (!fLstFormaPgto) {
        r.HasError = false;
        return r;
    }

    // First pass: what is paid or owed at the sale itself.
    for (const TFormaPgtoDto *f : *fLstFormaPgto) {
        if (f->Valor.isZero() || f->Tipo == uDtoFormaPgto::tfpParcela) {
            continue;
        }
        l.SetValTaxa(Currency());
        l.SetValor(f->Valor);
        l.SetValorComissao(f->Comissao);
        l.SetCodTipoPg(f->CodTipoPg());
        l.SetDtVencimento(hoje);
        l.SetDiaVencimento(diaCliente);
        l.SetQtdeParcelas(0);
        l.SetParcela(1);
        prepararCartao(l, *f);
        const int codigo = f->TipoNFCe();
        bool ok = true;
        if (uVenda_RecebidoNaVenda(codigo)) {
            if (!baixar && f->Tipo == uDtoFormaPgto::tfpEntrada) {
                ok = l.Lancar(scAberto, false);
            } else {
                ok = l.Lancar(scPago, f->Tipo == uDtoFormaPgto::tfpCredito);
            }
        } else if (codigo == 2) {
            ok = l.Lancar(scAberto, false);
        } else if (codigo == 3) {
            l.SetDiaVencimento(0);
            l.SetQtdeParcelas(1);
            if (pedido && baixar) {
                ok = l.Lancar(scPago, false);
            } else {
                ok = l.LancarParcelas(uVenda_Dia(hoje), 30, true);
            }
        } else {
            l.SetDiaVencimento(0);
            l.SetQtdeParcelas(1);
            ok = l.Lancar(pedido && baixar ? scPago : scAberto, false);
        }
        if (!ok) {
            return falhou();
        }
    }

    // Second pass: the instalments, in whole cents with the remainder on the first.
    for (const TFormaPgtoDto *f : *fLstFormaPgto) {
        if (f->Valor.isZero() || f->Tipo != uDtoFormaPgto::tfpParcela) {
            continue;
        }
        const int n = f->QtdeParcelas;
        const QList<Currency> valores = uVenda_Parcelas(pedido ? f->Valor * n : f->Valor, n);
        l.SetValTaxa(Currency());
        l.SetQtdeParcelas(n);
        l.SetValor(valores.last());
        l.SetValorComissao(fTipoComissao == TTipoComissao::ParcelaUnica ? f->Comissao
                                                                        : f->Comissao / Currency(qint64(n)));
        l.SetCodTipoPg(f->CodTipoPg());
        l.SetDiaVencimento(diaCliente);
        l.SetDtVencimento(f->Vencimento());
        prepararCartao(l, *f);
        bool ok = true;
        if (pedido) {
            const QList<int> intervalos = v.PlanoVenda ? v.PlanoVenda->GetIntervalo() : QList<int>();
            ok = l.LancarParcelas(uVenda_Dia(hoje), intervalos, valores, true);
        } else {
            QList<int> intervalos;
            for (int i = 0; i < n; ++i) {
                intervalos << 30;
            }
            if (f->TipoNFCe() == 3) {
                ok = l.LancarParcelas(uVenda_Dia(hoje), intervalos, valores, true);
            } else {
                ok = l.LancarParcelas(uVenda_Dia(f->Vencimento()), intervalos, valores, false);
            }
        }
        if (!ok) {
            return falhou();
        }
    }
    r.HasError = false;
    r.Value = l.IdConta();
    return r;
}

namespace {

// One open payable of the sale on the cash-chart account `conta`, paid with the sale's first
// payment type; the checks of the settings and the register come first.
TReturnBoolean uVenda_LancarAPagar(const QString &conta, const QString &semConta, const TListaFormaPgto *formas,
                                   TTipoOrigem origem, qint64 idOrigem, int idPessoa, const QString &historico,
                                   const QDate &vencimento, Currency valor)
{
    TReturnBoolean r;
    r.Clear();
    if (uVenda_SemCodigo(conta)) {
        r.Mensage = semConta;
        return r;
    }
    if (IdCaixaAtual <= 0) {
        r.Mensage = uVenda_MsgSemCaixa();
        return r;
    }
    if (!formas || formas->IsEmpty()) {
        r.Mensage = QStringLiteral("Informe a forma de pagamento da venda.");
        return r;
    }
    TLancamento l;
    l.SetIdOperador(IdOperadorLogado.toInt());
    l.SetIdCaixa(IdCaixaAtual);
    l.SetCodContasCaixa(conta);
    l.SetOrigem(origem);
    l.SetTipo(tcDebito);
    l.SetIdOrigem(idOrigem);
    l.SetIdPessoa(idPessoa);
    l.SetHistorico(historico);
    l.SetDtLancamento(QDateTime::currentDateTime());
    l.SetCodTipoPg(formas->First()->CodTipoPg());
    l.SetDtVencimento(vencimento);
    l.SetValor(valor);
    r.Value = l.Lancar(scAberto, false);
    if (r.Value) {
        r.HasError = false;
    } else {
        r.Mensage = QStringLiteral("Erro ao lançar comissão terceiros.");
    }
    return r;
}

} // namespace

TReturnBoolean TVenda::LancarComissaoTerceiros(TTipoOrigem origem, qint64 idOrigem)
{
    const TVendaDto &v = dados();
    return uVenda_LancarAPagar(CfgCode(*fConector, Cfg::InfoGeral_codContaCaixaComissaoTerceiros),
                               QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações "
                                              "livres >> Vendas >> Conta Caixa Comissão Terceiros."),
                               fLstFormaPgto.get(), origem, idOrigem, 0,
                               QStringLiteral("Comissão Terceiros Venda ") + QString::number(v.IdVenda),
                               QDate::currentDate(), v.GetComissao3());
}

TReturnBoolean TVenda::LancarComissaoRT(TTipoOrigem origem, qint64 idOrigem)
{
    const TVendaDto &v = dados();
    const QString data = Datas::IsZeroDate(v.DtVenda) ? QString() : v.DtVenda.toString(QStringLiteral("dd/MM/yyyy"));
    return uVenda_LancarAPagar(CfgCode(*fConector, Cfg::InfoGeral_codContasCaixaRT),
                               QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações "
                                              "livres >> Vendas >> Conta Caixa RT."),
                               fLstFormaPgto.get(), origem, idOrigem, v.IdPessoaRT,
                               QStringLiteral("RT Venda %1 Dt. Venda: %2 - Cód. Vendedor: %3")
                                   .arg(v.IdVenda)
                                   .arg(data)
                                   .arg(v.Vendedor ? v.Vendedor->Idpessoa() : 0),
                               QDate::currentDate().addMonths(1), v.VRT);
}

// ---------------------------------------------------------------- commission rows

namespace {

TComissaoDto *uVenda_NovaComissao(TListaComissaoDto &lista, int idVendedor, qint64 idConta, qint64 idVenda)
{
    auto *c = new TComissaoDto;
    c->DtBase = QDate::currentDate();
    c->Historico = QStringLiteral("Venda ") + QString::number(idVenda);
    c->IdConta = idConta;
    c->IdVendedor = idVendedor;
    c->Status = QStringLiteral("A");
    c->Tipo = QStringLiteral("C");
    lista.Add(c);
    return c;
}

// The row of that person, created at the first contribution.
TComissaoDto *uVenda_ComissaoDe(TListaComissaoDto &lista, int idVendedor, qint64 idConta, qint64 idVenda)
{
    TComissaoDto *c = lista.Find(idVendedor);
    return c ? c : uVenda_NovaComissao(lista, idVendedor, idConta, idVenda);
}

bool uVenda_ItemComissao(const TItemVendaDto &i)
{
    return i.EmVigor() && i.CobrarTaxaServico;
}

} // namespace

TReturnBoolean TVenda::gravarComissoes(const TListaComissaoDto &lista)
{
    TReturnBoolean r;
    r.Clear();
    TComissaoBlo blo(fConector);
    for (TComissaoDto *c : lista) {
        blo.SetComissao(c);
        r = blo.Gravar();
        if (r.HasError) {
            return r;
        }
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

TReturnBoolean TVenda::LancarComissaoMesa(qint64 idConta)
{
    TVendaDto &v = dados();
    TListaComissaoDto lista;
    if (bTaxaServico && v.Comissao.isZero()) {
        return gravarComissoes(lista);
    }
    if (fIdEntregador > 0) {
        uVenda_NovaComissao(lista, fIdEntregador, idConta, v.IdVenda)->Valor = v.Comissao;
    } else {
        const Currency p = v.Vendedor ? v.Vendedor->Comissaovenda : Currency();
        Currency soma;
        for (const TItemVendaDto *i : v.Itens) {
            if (uVenda_ItemComissao(*i)) {
                soma += uVenda_ComissaoItem(*i, p);
            }
        }
        uVenda_NovaComissao(lista, v.Vendedor ? v.Vendedor->Idpessoa() : 0, idConta, v.IdVenda)->Valor = soma;
    }
    return gravarComissoes(lista);
}

TReturnBoolean TVenda::LancarComissaoItem(qint64 idConta)
{
    TVendaDto &v = dados();
    TListaComissaoDto lista;
    if (bTaxaServico && v.Comissao.isZero()) {
        return gravarComissoes(lista);
    }
    const Currency pVendedor = v.Vendedor ? v.Vendedor->Comissaovenda : Currency();
    for (const TItemVendaDto *i : v.Itens) {
        if (!uVenda_ItemComissao(*i)) {
            continue;
        }
        if (i->IdVendedor > 0) {
            const Currency p = i->PComissaoVendedor > Currency() ? i->PComissaoVendedor : pVendedor;
            uVenda_ComissaoDe(lista, i->IdVendedor, idConta, v.IdVenda)->Valor += uVenda_ComissaoItem(*i, p);
        }
        if (i->IdAnalisador > 0) {
            uVenda_ComissaoDe(lista, i->IdAnalisador, idConta, v.IdVenda)->Valor +=
                uVenda_ComissaoItem(*i, i->PComissaoAnalisador);
        }
    }
    return gravarComissoes(lista);
}

TReturnBoolean TVenda::LancarComissaoCompartilhada(qint64 idConta)
{
    TVendaDto &v = dados();
    TListaComissaoDto lista;
    if (bTaxaServico && v.Comissao.isZero()) {
        return gravarComissoes(lista);
    }
    const Currency pVendedor = v.Vendedor ? v.Vendedor->Comissaovenda : Currency();
    Currency pool;
    for (const TItemVendaDto *i : v.Itens) {
        if (!uVenda_ItemComissao(*i) || i->IdVendedor < 1) {
            continue;
        }
        const Currency p = i->PComissaoVendedor > Currency() ? i->PComissaoVendedor : pVendedor;
        pool += uVenda_ComissaoItem(*i, p);
        uVenda_ComissaoDe(lista, i->IdVendedor, idConta, v.IdVenda);
    }
    // The pool in whole cents, the remainder on the first seller, so the rows add up to it.
    const QList<Currency> partes = uVenda_Parcelas(pool, int(lista.Count()));
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        lista.GetObject(k)->Valor = partes[k];
    }
    return gravarComissoes(lista);
}

// ---------------------------------------------------------------- storing, finalising, cancelling

namespace {

// The document a finalisation writes for each emission kind, and the state it is written in:
// emitted for a sale without a fiscal document and for a CF-e the device already authorised,
// being assembled for the notes the caller still builds, signs and transmits.
TTipoNota uVenda_TipoNota(TTipoEmissaoDocumento tipo)
{
    switch (tipo) {
    case TTipoEmissaoDocumento::NFe:
        return tnNFe;
    case TTipoEmissaoDocumento::NFCe:
        return tnNFCe;
    case TTipoEmissaoDocumento::CFe:
        return tnCFe;
    case TTipoEmissaoDocumento::CF:
        return tnCF;
    case TTipoEmissaoDocumento::dNaoFiscal:
        break;
    }
    return tnVB;
}

QString uVenda_StMov(TTipoEmissaoDocumento tipo)
{
    return tipo == TTipoEmissaoDocumento::dNaoFiscal || tipo == TTipoEmissaoDocumento::CFe
               ? SituacaoMovToStr(TSituacaoMov::Emitida)
               : SituacaoMovToStr(TSituacaoMov::Montando);
}

// The accounts an earlier finalisation of this object posted for one document, cancelled
// (settled ones reversed first). False when one of them could not be cancelled.
bool uVenda_CancelarContasAnteriores(TTipoOrigem origem, qint64 id)
{
    return id <= 0 || CancelarContasPorOrigem(origem, false, id);
}

// A sale is cancelled whole or not at all: a settled account that cannot be reversed stops it.
QString uVenda_MsgContasNaoCanceladas()
{
    return QStringLiteral("As contas baixadas da venda não puderam ser estornadas; o cancelamento não foi feito.");
}

const QString &uVenda_MsgContasAnteriores()
{
    static const QString m =
        QStringLiteral("Não foi possível cancelar as contas da finalização anterior desta venda; nada foi finalizado.");
    return m;
}

} // namespace

TReturnBoolean TVenda::Gravar()
{
    TReturnBoolean r;
    r.Clear();
    CalcularComissaoVenda();
    r = fVendaBlo->Gravar();
    if (r.HasError) {
        return r;
    }
    fVendaBlo->NewVenda = false;
    r.HasError = false;
    r.Value = true;
    fRegistroAlterado = false;
    return r;
}

TReturnBoolean TVenda::PreFinalizar(TTipoEmissaoDocumento TipoEmissao)
{
    TReturnBoolean r;
    r.Clear();
    TVendaDto &v = dados();

    // The settings the finalisation reads (the movement's note fields, the cash accounts, the
    // commission, the loyalty points), in one exchange; none that the close around it keeps.
    const TCfgLote configuracoes(*fConector,
                                 {Cfg::InfoGeral_infCplNFe, Cfg::NFCe_natOp, Cfg::NFCe_cfop,
                                  Cfg::InfoGeral_codContasCaixaVenda, Cfg::InfoGeral_codContasCaixaTaxaCartao,
                                  Cfg::InfoGeral_TipoComissao, Cfg::CartaoFidelidade_Ativado,
                                  Cfg::CartaoFidelidade_PontosPorValorPago},
                                 TCfgLote::DoLoteDeFora);

    // Two workstations (or two screens) over one stored sale: the first close wins, the other is
    // refused before it writes anything.
    const QString travada = fVendaBlo->TravarParaFinalizar();
    if (!travada.isEmpty()) {
        r.Mensage = travada;
        return r;
    }

    if (TipoVenda == TModoVenda::VendaBalcao) {
        Currency entrada;
        Currency parcela;
        if (fLstFormaPgto) {
            for (const TFormaPgtoDto *f : *fLstFormaPgto) {
                if (f->Tipo == uDtoFormaPgto::tfpEntrada || f->Tipo == uDtoFormaPgto::tfpCredito) {
                    entrada += f->Valor;
                } else if (f->Tipo == uDtoFormaPgto::tfpParcela) {
                    parcela += f->Valor;
                }
            }
        }
        v.VEntrada = entrada;
        v.VParcela = parcela;
        PagamentoParcial = PagamentoParcial && GetValorFormasPgto() < v.GetTotal(true, true, true);
    } else {
        GerarLstFormaPgto();
        RatearJuros(v.VJuros);
    }

    if (PagamentoParcial) {
        // The receivables name the sale: one never stored is stored first, so no account is
        // posted with origin id 0.
        if (v.IdVenda <= 0) {
            if (v.Status == svTodos) {
                v.Status = svAberta;
            }
            const TReturnBoolean g = Gravar();
            if (g.HasError) {
                return g;
            }
        }
        const TReturnInt64 c = LancarContasVenda(toVenda, v.IdVenda);
        if (c.HasError) {
            r.Clear();
            r.Mensage = c.Mensage;
            return r;
        }
        r.HasError = false;
        r.Mensage.clear();
        r.Value = true;
        return r;
    }

    v.Status = TipoEmissao == TTipoEmissaoDocumento::CFe ? svAberta : svFinalizada;
    const QDateTime agora = Relogio::Agora();
    v.DtVenda = agora.date();
    v.HrVenda = agora.time();
    if (!bTaxaServico) {
        CalcularComissaoVenda();
    }
    if (fTipoComissao == TTipoComissao::Normal || fTipoComissao == TTipoComissao::ParcelaUnica) {
        RatearComissaoFormasPgto();
    }

    const bool inserida = fVendaBlo->NewVenda;
    const TReturnBoolean g = fVendaBlo->Gravar();
    if (g.HasError) {
        v.Status = svAberta;
        return g;
    }

    if (TipoEmissao == TTipoEmissaoDocumento::CFe) {
        fSatDto->Clear();
        try {
            TVendaSAT(fConector, fSatDto.get(), &v, fLstFormaPgto.get(), fVTroco);
        } catch (const EParamError &e) {
            TUnidadeTrabalho::DesfazerNaUnidadeAberta(*fConector);
            v.Status = svAberta;
            r.Clear();
            r.Mensage = e.message();
            return r;
        }
        // Stored: a close tried again (the device refused) updates this row, not a new one.
        fVendaBlo->NewVenda = false;
    } else {
        TReturnBoolean f;
        fVendaInseridaAgora = inserida;
        try {
            f = Finalizar(TipoEmissao);
        } catch (...) {
            fVendaInseridaAgora = false;
            v.Status = svAberta; // what raised is the caller's to show and roll back
            throw;
        }
        fVendaInseridaAgora = false;
        if (f.HasError) {
            v.Status = svAberta;
            return f;
        }
        fVendaBlo->NewVenda = false;
    }
    r.HasError = false;
    r.Mensage.clear();
    r.Value = true;
    return r;
}

TReturnBoolean TVenda::Finalizar(TTipoEmissaoDocumento TipoEmissao)
{
    TReturnBoolean r;
    r.Clear();
    TVendaDto &v = dados();
    const bool cfe = TipoEmissao == TTipoEmissaoDocumento::CFe;

    if (cfe) {
        fVendaBlo->NewVenda = false;
        // The sale is finished with its coupon only while it is still open and nobody wrote it
        // since this close stored it (held locked to the caller's commit).
        const QString travada = fVendaBlo->TravarParaFinalizar();
        if (!travada.isEmpty()) {
            r.Mensage = travada;
            return r;
        }
        v.Status = svFinalizada;
        const QDateTime agora = Relogio::Agora();
        v.DtVenda = agora.date();
        v.HrVenda = agora.time();
        const TReturnBoolean g = fVendaBlo->Gravar();
        if (g.HasError) {
            return g;
        }
    }

    TTipoOrigem origem = toSem;
    qint64 idOrigem = 0;
    bool efetivarMovimento = false;
    bool numerarNoFim = false;
    // A writer that cannot build its document from the sale leaves nothing of this
    // finalisation for the caller to commit.
    const auto naoMontou = [this, &r](const QString &mensagem) {
        TUnidadeTrabalho::DesfazerNaUnidadeAberta(*fConector);
        r.Clear();
        r.Mensage = mensagem;
        return r;
    };

    if (CriarMovimentacao()) {
        uBloMovimentacao::TMovimentacaoBlo &mov = *fMovimentacaoBlo;
        try {
            const TReturnBoolean s = mov.SetVenda(&v, uVenda_TipoNota(TipoEmissao));
            if (s.HasError) {
                return naoMontou(s.Mensage);
            }
        } catch (const EParamError &e) {
            return naoMontou(e.message());
        }
        mov.SetModo(mmSaida);
        mov.SetFinalidade(TFinNFe::Normal);
        mov.SetVendaSemMovimentos(fVendaInseridaAgora && !cfe);
        TMovimentacao &m = *mov.Registro();
        m.StMov = uVenda_StMov(TipoEmissao);
        // A movement in effect at once is stored being assembled and put in effect as the last
        // statement of this finalisation: the stock rows it changes are held only from there to
        // the caller's commit, never while the rest is written.
        efetivarMovimento = m.StMov == SituacaoMovToStr(TSituacaoMov::Emitida);
        if (efetivarMovimento) {
            m.StMov = SituacaoMovToStr(TSituacaoMov::Montando);
            mov.SetEfetivarDepois(true);
        }
        // A note's number is taken as the last statement of this finalisation, so the series row
        // is held only from there to the caller's commit.
        numerarNoFim = !cfe;
        mov.SetNumerarNoFim(numerarNoFim);
        if (cfe) {
            m.NumFabricacao = QString::number(fSatDto->NumSerie);
            m.NumNf = fSatDto->NumCFe;
            m.ChaveNfe = fSatDto->Chave;
        }
        m.Troco = fVTroco;
        if (!cfe && !uVenda_CancelarContasAnteriores(toMovimentacao, fIdMov)) {
            r.Mensage = uVenda_MsgContasAnteriores();
            return r;
        }
        const TReturnBoolean g = mov.Gravar();
        if (g.HasError) {
            return g;
        }
        fIdMov = m.IdMovimentacao;
        origem = toMovimentacao;
        idOrigem = fIdMov;
    }

    if (CriarServico()) {
        try {
            const TReturnBoolean s = fServicoBlo->SetVenda(&v);
            if (s.HasError) {
                return naoMontou(s.Mensage);
            }
        } catch (const EParamError &e) {
            return naoMontou(e.message());
        }
        if (!cfe && !uVenda_CancelarContasAnteriores(toServico, fIdServ)) {
            r.Mensage = uVenda_MsgContasAnteriores();
            return r;
        }
        const TReturnBoolean g = fServicoBlo->Gravar();
        if (g.HasError) {
            return g;
        }
        fIdServ = fServicoBlo->Registro()->IdServico;
        if (origem == toSem) {
            origem = toServico;
            idOrigem = fIdServ;
        }
    }

    if (origem == toSem) {
        r.Clear();
        r.Mensage = QStringLiteral("Nenhuma movimentação ou serviço criado.");
        return r;
    }

    const TReturnInt64 contas = LancarContasVenda(origem, idOrigem);
    if (contas.HasError) {
        r.Clear();
        r.Mensage = contas.Mensage;
        return r;
    }
    const qint64 idConta = contas.Value;

    if (v.GetComissao3() > Currency()) {
        const TReturnBoolean c = LancarComissaoTerceiros(origem, idOrigem);
        if (c.HasError) {
            return c;
        }
    }
    if (v.VRT > Currency()) {
        const TReturnBoolean c = LancarComissaoRT(origem, idOrigem);
        if (c.HasError) {
            return c;
        }
    }

    TReturnBoolean linhas;
    linhas.HasError = false;
    switch (fTipoComissao) {
    case TTipoComissao::Mesa:
        linhas = LancarComissaoMesa(idConta);
        break;
    case TTipoComissao::Item:
        linhas = LancarComissaoItem(idConta);
        break;
    case TTipoComissao::Compartilhada:
        linhas = LancarComissaoCompartilhada(idConta);
        break;
    case TTipoComissao::Normal:
    case TTipoComissao::ParcelaUnica:
        break; // their commission went with the receivables
    }
    if (linhas.HasError) {
        return linhas;
    }

    const int idCliente = v.Cliente ? v.Cliente->Idpessoa() : 0;
    if (idCliente > 0 && CfgBool(*fConector, Cfg::CartaoFidelidade_Ativado)) {
        TPontuacaoBlo pontos(fConector);
        const TReturnBoolean p =
            pontos.AddCredito(v.IdVenda, idCliente, v.GetTotal(true, true, true), fVendaInseridaAgora);
        if (p.HasError) {
            return p;
        }
    }

    if (efetivarMovimento || numerarNoFim) {
        try {
            if (efetivarMovimento) {
                fMovimentacaoBlo->Efetivar();
            }
            if (numerarNoFim) {
                fMovimentacaoBlo->TomarNumero();
            }
        } catch (const std::exception &e) {
            r.Clear();
            r.Mensage = QStringLiteral("TMovimentacaoBlo: ") + QString::fromUtf8(e.what());
            return r;
        }
    }

    r.HasError = false;
    r.Mensage.clear();
    r.Value = true;
    fRegistroAlterado = false;
    return r;
}

bool TVenda::SelectVenda(qint64 id, bool Arredondar)
{
    Clear();
    const TVendaDto *lida = fVendaBlo->SelectVenda(id, Arredondar);
    return lida && lida->IdVenda > 0;
}

void TVenda::CancelarVenda(bool devolverNumero)
{
    const TVendaDto *v = GetDados();
    if (v && v->IdVenda > 0) {
        fVendaBlo->Cancelar();
        const TMovimentacao *m = fMovimentacaoBlo->Registro();
        if (m && m->IdMovimentacao > 0) {
            const qint64 id = m->IdMovimentacao;
            fMovimentacaoBlo->Cancelar(devolverNumero);
            if (!CancelarContasPorOrigem(toMovimentacao, false, id)) {
                throw Exception(uVenda_MsgContasNaoCanceladas());
            }
        }
        const TServico *s = fServicoBlo->Registro();
        if (s && s->IdServico > 0) {
            const int id = s->IdServico;
            fServicoBlo->Cancelar();
            if (!CancelarContasPorOrigem(toServico, false, id)) {
                throw Exception(uVenda_MsgContasNaoCanceladas());
            }
        }
    }
    Clear();
}

TVenda::TChavesGravacao TVenda::ChavesGravacao() const
{
    TChavesGravacao c;
    c.IdVenda = dados().IdVenda;
    c.NovaVenda = fVendaBlo->NewVenda;
    c.IdMovimentacao = fIdMov;
    c.IdServico = fIdServ;
    return c;
}

void TVenda::RestaurarChaves(const TChavesGravacao &chaves)
{
    TVendaDto &v = dados();
    v.IdVenda = chaves.IdVenda;
    fVendaBlo->NewVenda = chaves.NovaVenda;
    fIdMov = chaves.IdMovimentacao;
    fIdServ = chaves.IdServico;
    if (chaves.NovaVenda) {
        for (TItemVendaDto *i : v.Itens) {
            i->IdVenda = chaves.IdVenda;
        }
    }
}

void TVenda::GerarOBS()
{
    TVendaDto &v = dados();
    const QChar cr(13);
    QString obs = QStringLiteral("Caixa: ") + QString::number(IdCaixaAtual) + cr + QStringLiteral("Operador: ") +
                  IdOperadorLogado + QLatin1Char(' ') + NomeOperadorLogado;
    if (v.Vendedor && v.Vendedor->Idpessoa() > 0) {
        obs += cr + QStringLiteral("Vendedor: ") + QString::number(v.Vendedor->Idpessoa()) + QLatin1Char(' ') +
               v.Vendedor->Razaosocial;
    }
    if (v.Cliente && v.Cliente->Idpessoa() == 0 && !v.Cliente->Razaosocial.trimmed().isEmpty()) {
        obs += cr + QStringLiteral("Cliente: ") + v.Cliente->Razaosocial;
    }
    v.Obs = obs;
}
