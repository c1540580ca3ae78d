#include "sales/UFinalizaVenda.h"

#include "core/Blo.Diferenca.h"
#include "core/CodedItems.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/UValidacao.h"
#include "core/uBloFormaPgto.h"
#include "core/uCalculo.h"
#include "database/UDM1.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <algorithm>
#include <vector>

using uDtoFormaPgto::TFormaPgtoDto;
using uDtoFormaPgto::TListaFormaPgto;

namespace {

Currency UFinalizaVenda_Dois(Currency v)
{
    return TCalculo::Arredondamento(v, -2);
}

QString UFinalizaVenda_Plano(Currency v)
{
    return CurrencyToText(UFinalizaVenda_Dois(v));
}

} // namespace

// What the hand-over may change on the sale, kept so that a failed hand-over can be undone.
struct TFinalizaVenda::TEstadoVenda
{
    struct TItem
    {
        uDtoItensVenda::TItemVendaDto *item;
        Currency acr, des;
    };
    std::vector<TItem> itens;
    bool taxaServico = false;
    TTipoComissao tipoComissao = TTipoComissao::Normal;
    int entregador = 0;
    Currency comissao;

    explicit TEstadoVenda(TVenda &venda)
    {
        for (uDtoItensVenda::TItemVendaDto *i : venda.GetDados()->Itens) {
            itens.push_back({i, i->VAcrRateio, i->VDesRateio});
        }
        taxaServico = venda.TaxaServico();
        tipoComissao = venda.GetTipoComissao();
        entregador = venda.GetEntregador();
        comissao = venda.GetDados()->Comissao;
    }
    void restaurar(TVenda &venda) const
    {
        for (const TItem &i : itens) {
            i.item->VAcrRateio = i.acr;
            i.item->VDesRateio = i.des;
        }
        venda.SetTaxaServico(taxaServico);
        venda.SetTipoComissao(tipoComissao);
        venda.GetDados()->Comissao = comissao;
        if (taxaServico) {
            venda.SetEntregador(entregador);
        }
    }
};

TFinalizaVenda::TFinalizaVenda(TConexao &conector) : fConector(conector), fTipos(std::make_unique<TListaFormaPgto>())
{
    LiberaOperacao = [this](const QString &titulo) { return liberaPadrao(titulo); };
    ClienteTEF = [] {
        TConfigIni *ini = TConfigIni::GetInstance();
        return ini->TEF()->AtivarTEF() ? dynamic_cast<ATEF *>(TefAtual) : nullptr;
    };
    LimpaTela();
}

TFinalizaVenda::~TFinalizaVenda() = default;

TTipoTransacao TFinalizaVenda::TipoCartao(int tipoNFCe)
{
    switch (tipoNFCe) {
    case 3:
        return ttCredito;
    case 4:
        return ttDebito;
    default:
        return ttVoucher;
    }
}

Currency TFinalizaVenda::ValorCaixa(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("*")) {
        return Currency();
    }
    return TextToCurrency(t);
}

QString TFinalizaVenda::Texto2(Currency valor)
{
    return CurrencyToTextF(valor, ffFixed, 2);
}

QString TFinalizaVenda::Moeda(Currency valor)
{
    return CurrencyToTextF(valor, ffCurrency, 2);
}

void TFinalizaVenda::LimpaTela()
{
    ValRec.fill(QStringLiteral("*"));
    for (TPrazo &p : Prazo) {
        p = TPrazo();
        p.Vencimento = QDate::currentDate();
    }
    ValCredito = QStringLiteral("0,00");
    pAcrescimo = vAcrescimo = pDesconto = vDesconto = QStringLiteral("0");
    Acrecimo = Desconto = avista = vCredito = aPrazo = Troco = Total = DescontoTEF = Currency();
    Modo = mEdicao;
}

int TFinalizaVenda::QtdeCaixasUsadas() const
{
    return int(std::min<qsizetype>(fTipos->Count(), QtdeCaixas));
}

void TFinalizaVenda::SetVenda(TVenda &venda)
{
    TVendaDto &v = *venda.GetDados();
    if (v.Cliente && v.Cliente->Razaosocial.isEmpty()) {
        const QString padrao = CfgText(fConector, Cfg::vendas_clienteVendaBalcaoPadrao);
        const int id = BracketCode(padrao).toInt();
        v.Cliente->SetIdpessoa(id);
    }
    std::unique_ptr<TListaFormaPgto> tipos = TFormaPgtoBlo(fConector).GetListaFormaPgto();
    Currency credito;
    if (v.Cliente && v.Cliente->Idpessoa() > 0) {
        credito = TDiferencaBlo(&fConector).GetSaldo(v.Cliente->Idpessoa());
    }
    Preparar(venda, std::move(tipos), credito);
}

void TFinalizaVenda::Preparar(TVenda &venda, std::unique_ptr<TListaFormaPgto> tipos, Currency creditoDisp)
{
    fVenda = &venda;
    LimpaTela();
    fTipos = tipos ? std::move(tipos) : std::make_unique<TListaFormaPgto>();
    // The dialog's own lines: copies of the types, so that the pristine types stay for new lines.
    fLstFormaPgto = std::make_shared<TListaFormaPgto>();
    TiposPrazo.clear();
    for (qsizetype i = 0; i < fTipos->Count(); ++i) {
        fLstFormaPgto->Add(fTipos->Items(i)->Clone().release());
        if (i < QtdeCaixas) {
            ValRec[size_t(i)] = QStringLiteral("0,00");
            const int nfce = fTipos->Items(i)->fTipoNFCe;
            if (nfce < 10 || nfce > 13) {
                TiposPrazo << int(i);
            }
        }
    }
    pAcrescimo = CurrencyToText(PercentTaxa);
    vAcrescimo = CurrencyToText(ValorTaxa);
    const Currency total = TotalVenda();
    if (QtdeCaixasUsadas() > 0) {
        ValRec[0] = Texto2(total + ValorTaxa);
    }
    bValRec1Informado = true;
    Prazo[0].Valor = QStringLiteral("0,00");
    Prazo[0].Habilitado = true;
    Prazo[0].Tipo = TiposPrazo.isEmpty() ? -1 : 0;
    vCreditoDisp = creditoDisp;
    AtualizaTotais(cxNenhuma);
}

Currency TFinalizaVenda::TotalVenda() const
{
    return fVenda ? fVenda->GetDados()->GetTotal(true, true, true) : Currency();
}

QString &TFinalizaVenda::caixaTexto(int caixa)
{
    if (caixa >= cxPrazo1) {
        return Prazo[size_t(caixa - cxPrazo1)].Valor;
    }
    if (caixa == cxCredito) {
        return ValCredito;
    }
    return ValRec[size_t(caixa)];
}

void TFinalizaVenda::AtualizaTotais(int sender)
{
    Acrecimo = ValorCaixa(vAcrescimo);
    if (TaxaServico && ValorTaxa > Currency()) {
        ValorTaxa = Acrecimo;
    }
    Desconto = ValorCaixa(vDesconto) + DescontoTEF;
    avista = Currency();
    for (const QString &t : ValRec) {
        avista += ValorCaixa(t);
    }
    vCredito = ValorCaixa(ValCredito);
    aPrazo = Currency();
    for (const TPrazo &p : Prazo) {
        aPrazo += ValorCaixa(p.Valor);
    }
    Total = TotalVenda() + Acrecimo - Desconto;
    Troco = TCalculo::Arredondamento(avista + vCredito + aPrazo - Total, -2);
    if (Troco > Currency() && aPrazo > Currency()) {
        aPrazo = aPrazo - Troco;
        Troco = Currency();
    }
    if (aPrazo < Currency()) {
        Troco = -aPrazo;
        aPrazo = Currency();
    }
    Currency resto = aPrazo;
    for (int n = 0; n < QtdePrazos; ++n) {
        TPrazo &p = Prazo[size_t(n)];
        if (p.Valor.trimmed() == QLatin1String("*")) {
            continue;
        }
        const bool ehSender = sender == cxPrazo1 + n;
        if (aPrazo.isZero()) {
            if (!ehSender) {
                p.Valor = QStringLiteral("0,00");
            }
        } else if (resto.isZero()) {
            p.Valor = QStringLiteral("0,00");
        } else {
            Currency v = ValorCaixa(p.Valor);
            if (resto >= v) {
                resto -= v;
            } else {
                v = resto;
                resto = Currency();
            }
            if (!ehSender) {
                p.Valor = Texto2(v);
            }
        }
    }
}

void TFinalizaVenda::AtualizaValRec1()
{
    if (bValRec1Informado || QtdeCaixasUsadas() == 0 || CaixaBloqueada(cxValRec1)) {
        return;
    }
    const Currency t = TotalVenda() + ValorCaixa(vAcrescimo) - ValorCaixa(vDesconto) - DescontoTEF;
    Currency s;
    for (int i = 1; i < QtdeCaixas; ++i) {
        s += ValorCaixa(ValRec[size_t(i)]);
    }
    s += ValorCaixa(ValCredito);
    for (const TPrazo &p : Prazo) {
        s += ValorCaixa(p.Valor);
    }
    ValRec[0] = Texto2(t - std::min(s, t));
}

void TFinalizaVenda::AlteradaCaixa(int caixa)
{
    if (caixa != cxValRec1 && caixa <= cxCredito) {
        AtualizaValRec1();
    }
    AtualizaTotais(caixa);
}

void TFinalizaVenda::DigitadoValRec1()
{
    bValRec1Informado = ValorCaixa(ValRec[0]) > Currency();
}

void TFinalizaVenda::SaiuPrazo(int n)
{
    if (n < 0 || n >= QtdePrazos - 1) {
        return;
    }
    if (ValorCaixa(Prazo[size_t(n)].Valor) > Currency()) {
        TPrazo &p = Prazo[size_t(n + 1)];
        p.Habilitado = true;
        if (p.Valor.trimmed() == QLatin1String("*")) {
            p.Valor = QStringLiteral("0,00");
        }
        if (p.Tipo < 0 && !TiposPrazo.isEmpty()) {
            p.Tipo = 0;
        }
    }
}

bool TFinalizaVenda::liberaPadrao(const QString &titulo)
{
    TSenha senha(fConector);
    senha.Titulo = titulo;
    senha.Texto = QStringLiteral("Digite a senha para liberar a operação.");
    const TReturnBoolean r = senha.ParaDesconto(true);
    if (!r.Value) {
        ShowMessageBox(r.Mensage, titulo, MsgFlags::Error);
        return false;
    }
    return true;
}

void TFinalizaVenda::SairAcrescimoDesconto(TCampoAD campo, const QString &titulo)
{
    QString *caixa = nullptr;
    const QString *oposta = nullptr;
    switch (campo) {
    case adPAcrescimo:
        caixa = &pAcrescimo;
        oposta = &pDesconto;
        break;
    case adVAcrescimo:
        caixa = &vAcrescimo;
        oposta = &pDesconto;
        break;
    case adPDesconto:
        caixa = &pDesconto;
        oposta = &pAcrescimo;
        break;
    case adVDesconto:
        caixa = &vDesconto;
        oposta = &pAcrescimo;
        break;
    }
    Currency a = ValorCaixa(*caixa);
    const Currency b = ValorCaixa(*oposta);
    if (b > Currency() && a.isZero()) {
        return;
    }
    if (a > Currency() && !(LiberaOperacao && LiberaOperacao(titulo))) {
        a = Currency();
        *caixa = QStringLiteral("0");
    }
    TCalcAcrescimoDesconto calc;
    calc.SetPrincipal(campo == adPAcrescimo ? fVenda->GetDados()->GetSubTotal(true) : TotalVenda());
    switch (campo) {
    case adPAcrescimo:
        calc.SetPercentualAcrescimo(a);
        break;
    case adVAcrescimo:
        calc.SetValorAcrescimo(a);
        break;
    case adPDesconto:
        calc.SetPercentualDesconto(a);
        break;
    case adVDesconto:
        calc.SetValorDesconto(a);
        break;
    }
    pAcrescimo = UFinalizaVenda_Plano(calc.PercentualAcrescimo());
    vAcrescimo = UFinalizaVenda_Plano(calc.ValorAcrescimo());
    pDesconto = UFinalizaVenda_Plano(calc.PercentualDesconto());
    vDesconto = UFinalizaVenda_Plano(calc.ValorDesconto());
    AtualizaTotais(cxNenhuma);
}

bool TFinalizaVenda::CaixaBloqueada(int caixa) const
{
    if (!fLstFormaPgto) {
        return false;
    }
    if (caixa >= cxValRec1 && caixa < cxCredito) {
        return fLstFormaPgto->FindIndex(caixa) && fLstFormaPgto->Items(caixa)->TrasacaoEfetuada;
    }
    if (caixa >= cxPrazo1) {
        const int p = QtdeCaixasUsadas() + (caixa - cxPrazo1);
        return fLstFormaPgto->FindIndex(p) && fLstFormaPgto->Items(p)->TrasacaoEfetuada &&
               fLstFormaPgto->Items(p)->Tipo == uDtoFormaPgto::tfpParcela;
    }
    return false;
}

bool TFinalizaVenda::PodeConfirmarComEnter()
{
    AtualizaTotais(cxNenhuma);
    return avista + vCredito + aPrazo >= TotalVenda() + Acrecimo - Desconto - Currency::fromRaw(100);
}

ATEF *TFinalizaVenda::tef() const
{
    return ClienteTEF ? ClienteTEF() : nullptr;
}

std::unique_ptr<TFormaPgtoDto> TFinalizaVenda::copiaTipo(int indice) const
{
    // A new line of the type: none of the card data of a line already charged comes with it.
    return fTipos->Items(indice)->Clone();
}

TFinalizaVenda::TFimConfirmacao TFinalizaVenda::Confirmar(const QString &titulo)
{
    std::unique_ptr<TEstadoVenda> estado;
    try {
        AtualizaTotais(cxNenhuma);
        if (ShowMessageBox(QStringLiteral("Deseja pagar?"), titulo, MsgFlags::Question) != MsgResult::Yes) {
            return fcAberto;
        }
        bool parcial = false;
        if (Troco < Currency()) {
            const QString falta = QStringLiteral("Ainda falta ") + Moeda(-Troco);
            if (!fVenda->PagamentoParcial) {
                ShowMessageBox(falta + QLatin1Char('.'), titulo, MsgFlags::Error);
                return fcAbertoFocoValRec1;
            }
            if (ShowMessageBox(falta + QStringLiteral("\rDeseja realizar um pagamento parcial da conta?"), titulo,
                               MsgFlags::Question) != MsgResult::Yes) {
                return fcAbertoFocoValRec1;
            }
            parcial = true;
        }
        if (CfgText(fConector, Cfg::InfoGeral_codContasCaixaVenda).trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione um plano de contas do caixa em Manutenção >> Configurações livres "
                                          ">> Vendas >> Conta Caixa padrão."),
                           titulo, MsgFlags::Information);
            return fcAberto;
        }
        if (IdCaixaAtual == 0) {
            ShowMessageBox(
                QStringLiteral("Selecione um caixa em: Manutenção >> Configurações livres >> Vendas >> Caixa padrão."),
                titulo, MsgFlags::Information);
            return fcAberto;
        }
        TListaFormaPgto &lst = *fLstFormaPgto;
        // Cash lines. A line whose card transaction is done keeps what it was charged.
        int r = 0;
        Currency somaCartao;
        for (int n = 0; n < QtdeCaixas; ++n) {
            if (ValRec[size_t(n)].trimmed() == QLatin1String("*")) {
                continue;
            }
            ++r;
            TFormaPgtoDto &f = *lst.Items(n);
            if (f.TrasacaoEfetuada) {
                if (f.TEF) {
                    somaCartao += f.Valor;
                }
                continue;
            }
            const Currency v = ValorCaixa(ValRec[size_t(n)]);
            if (v.isZero()) {
                f.Valor = Currency();
                continue;
            }
            if (f.TEF) {
                somaCartao += v;
            }
            f.Tipo = uDtoFormaPgto::tfpEntrada;
            f.Valor = v;
            f.SetVencimento(QDate());
        }
        // Term lines.
        for (int n = 0; n < QtdePrazos; ++n) {
            const TPrazo &pr = Prazo[size_t(n)];
            if (pr.Valor.trimmed() == QLatin1String("*")) {
                continue;
            }
            const Currency v = ValorCaixa(pr.Valor);
            const int p = r + n;
            const int tipo = pr.Tipo >= 0 && pr.Tipo < TiposPrazo.size() ? TiposPrazo[pr.Tipo] : -1;
            TFormaPgtoDto *f = nullptr;
            if (!lst.FindIndex(p)) {
                if (tipo < 0) {
                    if (v.isZero()) {
                        continue;
                    }
                    throw Exception(QStringLiteral("Selecione o tipo de pagamento a prazo."));
                }
                f = copiaTipo(tipo).release();
                lst.Add(f);
            } else {
                f = lst.Items(p);
                if (f->TrasacaoEfetuada) {
                    if (f->TEF && f->Valor > Currency()) {
                        somaCartao += f->Valor;
                    }
                    continue;
                }
                if (tipo >= 0) {
                    // The replaced line is freed by the list.
                    lst.Delete(p);
                    f = copiaTipo(tipo).release();
                    lst.Insert(p, f);
                }
            }
            f->Tipo = uDtoFormaPgto::tfpParcela;
            f->QtdeParcelas = pr.Qtde;
            f->Valor = v;
            f->SetVencimento(pr.Vencimento);
            if (v > Currency() && f->TEF) {
                somaCartao += v;
            }
        }
        // Credit line: exactly one; an amount taken off again leaves it at zero.
        TFormaPgtoDto *credito = nullptr;
        for (TFormaPgtoDto *f : lst) {
            if (f->Tipo == uDtoFormaPgto::tfpCredito) {
                credito = f;
                break;
            }
        }
        if (vCredito > Currency()) {
            if (!credito && fTipos->Count() > 0) {
                credito = copiaTipo(0).release();
                lst.Add(credito);
            }
            if (credito) {
                credito->Tipo = uDtoFormaPgto::tfpCredito;
                credito->Valor = vCredito;
                credito->SetVencimento(QDate());
            }
        } else if (credito) {
            credito->Valor = Currency();
        }
        if (parcial) {
            for (const TFormaPgtoDto *f : lst) {
                if (f->Tipo == uDtoFormaPgto::tfpParcela && f->Valor > Currency()) {
                    ShowMessageBox(QStringLiteral("Pagamento parcial só é permitido à vista."), titulo,
                                   MsgFlags::Information);
                    return fcAberto;
                }
            }
        }
        if (Total > Currency() && somaCartao > Total) {
            ShowMessageBox(QStringLiteral("Pagamento no cartão não pode ultrapassar o valor total da venda."), titulo,
                           MsgFlags::Information);
            return fcAberto;
        }
        if (vCredito > Currency() && vCredito > vCreditoDisp) {
            ShowMessageBox(QStringLiteral("Crédito informado não pode ultrapassar o crédito disponível."), titulo,
                           MsgFlags::Information);
            return fcAberto;
        }
        // Card operations, one per card line not yet charged.
        ATEF *cliente = tef();
        if (cliente) {
            cliente->SetValor(somaCartao);
        }
        for (qsizetype i = 0; i < lst.Count(); ++i) {
            TFormaPgtoDto &f = *lst.Items(i);
            if (!f.TEF || f.Valor <= Currency() || f.TrasacaoEfetuada) {
                continue;
            }
            const TResultadoCartao res = cliente ? PagaComTEF(f) : PagaComPOS(f, titulo);
            if (!res.Ok) {
                if (ShowMessageBox(QStringLiteral("Deseja tentar Novamente?"), titulo, MsgFlags::Question) ==
                    MsgResult::Yes) {
                    Modo = mSomenteRepetir;
                } else {
                    Modo = mEditarResto;
                }
                return fcAberto;
            }
            f.Valor = res.Valor - res.Desconto;
            f.TrasacaoEfetuada = true;
            DescontoTEF += res.Desconto;
            // The box shows what the line was charged, so that the sums stay whole.
            if (i < QtdeCaixas && !res.Desconto.isZero()) {
                ValRec[size_t(i)] = Texto2(f.Valor);
            } else if (i >= r && i < r + QtdePrazos && f.Tipo == uDtoFormaPgto::tfpParcela && !res.Desconto.isZero()) {
                Prazo[size_t(i - r)].Valor = Texto2(f.Valor);
            }
        }
        // A card line is paid only while the client still lists its transaction: one that undid a
        // whole document since (a later card of the sale approved without its number) took the
        // earlier cards with it, and the sale is not closed on them.
        for (qsizetype i = 0; cliente && i < lst.Count(); ++i) {
            const TFormaPgtoDto &f = *lst.Items(i);
            if (!f.TEF || !f.TrasacaoEfetuada || f.TipoIntegracao != 1) {
                continue;
            }
            const TListaTransacoesEfetuadas &feitas = cliente->GetTransacoesEfetuadas();
            bool listada = false;
            for (int k = 0; k < feitas.Count() && !listada; ++k) {
                listada = feitas.Items(k).NumeroControle() == f.NumeroControle;
            }
            if (!listada) {
                ShowMessageBox(QStringLiteral("O pagamento com cartão de %1 foi desfeito pelo TEF.\rCancele o "
                                              "fechamento e passe os cartões novamente.")
                                   .arg(Texto2(f.Valor)),
                               titulo, MsgFlags::Error);
                Modo = mSomenteRepetir;
                return fcAberto;
            }
        }
        AtualizaTotais(cxNenhuma);
        // Hand-over; undone on the sale when any step fails.
        estado = std::make_unique<TEstadoVenda>(*fVenda);
        fVenda->SetValAcrescimo(Acrecimo, false);
        fVenda->SetValDesconto(Desconto, false);
        fVenda->SetTaxaServico(TaxaServico);
        fVenda->SetTipoComissao(TipoComissao);
        fVenda->SetComissaoTaxa(ValorTaxa);
        fVenda->SetEntregador(IdEntregador);
        fVenda->SetPagamento(fLstFormaPgto);
        SetCfgBool(fConector, Cfg::vendas_habilitarPromissoria, ImprimirPromissoria);
        return fcOk;
    } catch (const Exception &e) {
        if (estado) {
            estado->restaurar(*fVenda);
        }
        ShowMessageBox(QStringLiteral("frmPagamento.\r") + e.message(), titulo, MsgFlags::Error);
        return fcCancelado;
    } catch (const std::exception &e) {
        if (estado) {
            estado->restaurar(*fVenda);
        }
        ShowMessageBox(QStringLiteral("frmPagamento.\r") + QString::fromLocal8Bit(e.what()), titulo, MsgFlags::Error);
        return fcCancelado;
    }
}

bool TFinalizaVenda::cearaCurto() const
{
    return Empresa.UF.toUpper() == QLatin1String("CE") && CfgInt(fConector, Cfg::NFe_VersaoNFe) == 0 &&
           CfgBool(fConector, Cfg::NFCe_ativado);
}

TResultadoCartao TFinalizaVenda::PagaComTEF(TFormaPgtoDto &linha)
{
    TResultadoCartao res;
    try {
        ATEF *cliente = tef();
        if (!cliente || !DialogoTEF) {
            return res;
        }
        int parcelas = 0;
        if (linha.Tipo == uDtoFormaPgto::tfpSem || linha.Tipo == uDtoFormaPgto::tfpEntrada) {
            parcelas = 1;
        } else if (linha.Tipo == uDtoFormaPgto::tfpParcela) {
            parcelas = linha.QtdeParcelas;
        }
        Currency desconto;
        if (!DialogoTEF(linha, TipoCartao(linha.fTipoNFCe), parcelas, desconto)) {
            return res;
        }
        res = {linha.Valor, desconto, true};
        const TDadosNFCe d = cliente->GetDadosNFCe();
        linha.TipoIntegracao = 1;
        linha.NumeroControle = cliente->GetNumControle();
        linha.CNPJRedeAdquirente = d.CNPJ;
        linha.CodigoBandeira = d.Bandeira;
        linha.NumeroAutorizacaoRede = d.NumeroAutorizacao;
        linha.BinCartao = d.BinCartao;
        linha.InstituicaoFinanceira = d.InstituicaoFinanceira;
        linha.DonoCartao = d.DonoCartao;
        linha.DataExpiracao = d.DataExpiracao;
        linha.UltimosQuatroDigitos = d.UltimosQuatroDigitos;
        if (linha.CodigoBandeira > 4 && cearaCurto()) {
            linha.CodigoBandeira = 99;
        }
    } catch (const Exception &e) {
        // The transaction approved stays in the client's list; the line is not marked paid.
        try {
            WriteErrorLog(QStringLiteral("TfrmFinalizaCupom.PagaComTEF: ") + e.message(), true);
        } catch (...) {
        }
        res.Ok = false;
    }
    return res;
}

TResultadoCartao TFinalizaVenda::PagaComPOS(TFormaPgtoDto &linha, const QString &titulo)
{
    TResultadoCartao res;
    try {
        if (MFe && bDeliveryVFPe &&
            ShowMessageBox(QStringLiteral("Deseja informar os dados do pagamento posteriormente?"), titulo,
                           MsgFlags::Question, false) == MsgResult::Yes) {
            res = {linha.Valor, Currency(), true};
            linha.TipoIntegracao = 2;
            return res;
        }
        if (!DialogoPOS) {
            return res;
        }
        TDadosPOS d;
        if (!DialogoPOS(linha, TipoCartao(linha.fTipoNFCe), MFe, d)) {
            return res;
        }
        res = {linha.Valor, Currency(), true};
        linha.TipoIntegracao = 2;
        linha.NumeroControle = d.NSU;
        linha.CNPJRedeAdquirente.clear();
        linha.CodigoBandeira = d.Bandeira;
        linha.NumeroAutorizacaoRede = d.CodigoAutorizacao;
        linha.InstituicaoFinanceira.clear();
        if (MFe) {
            linha.BinCartao = QStringLiteral("000000");
            linha.DonoCartao = QStringLiteral("Indefinida");
            linha.DataExpiracao = QStringLiteral("00/00");
            linha.UltimosQuatroDigitos = QStringLiteral("0000");
            linha.PosIntegrado = false;
        }
    } catch (const Exception &e) {
        try {
            WriteErrorLog(QStringLiteral("TfrmFinalizaCupom.PagaComPOS: ") + e.message(), true);
        } catch (...) {
        }
        res.Ok = false;
    }
    return res;
}

bool TFinalizaVenda::Cancelar(const QString &titulo)
{
    ATEF *cliente = tef();
    if (cliente && !cliente->GetTransacoesEfetuadas().IsEmpty() &&
        ShowMessageBox(QStringLiteral("Deseja cancelar a finalização?\rSe sim, o sistema irá cancelar qualquer "
                                      "operação TEF já realizada."),
                       titulo, MsgFlags::Question) == MsgResult::Yes) {
        CancelaTef();
        return true;
    }
    return false;
}

void TFinalizaVenda::CancelaTef()
{
    try {
        ATEF *cliente = tef();
        if (!cliente) {
            return;
        }
        TListaTransacoesEfetuadas &lista = cliente->GetTransacoesEfetuadas();
        if (!lista.IsEmpty()) {
            if (!cliente->FinalizaTransacao()) {
                // Kept, with their file, for the window to end: nothing approved is dropped.
                throw Exception(QStringLiteral("As operações TEF não foram desfeitas e continuam pendentes."));
            }
        }
        lista.ApagaArquivo();
        lista.Clear();
        Modo = mEdicao;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfrmFinalizaVendaBalcao.CancelaTef: ") + e.message());
    }
}
