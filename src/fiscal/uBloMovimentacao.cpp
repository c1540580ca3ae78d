#include "fiscal/uBloMovimentacao.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "fiscal/uSqlParametros.h"
#include "registries/CalcularImpostos.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>

namespace P = uSqlParametros;
using uDtoItensVenda::TItemVendaDto;

namespace uBloMovimentacao {

namespace {

// The CST of a product as the base rule reads it: not a number counts as 0.
int uBloMovimentacao_Cst(const QString &cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool uBloMovimentacao_UsaBase(const QString &cst, int campo)
{
    return CSTUsesField(uBloMovimentacao_Cst(cst), campo, QStringLiteral("S"), false);
}

// The product x quantity of a weight, four decimals with halves to the even digit.
Currency uBloMovimentacao_Peso(Currency qtde, Currency peso)
{
    return qtde * peso;
}

} // namespace

TMovimentacaoBlo::TMovimentacaoBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
    fProprio = std::make_unique<TMovimentacao>();
    fRegistro = fProprio.get();
}

TMovimentacaoBlo::TMovimentacaoBlo(TConexao *conector, TTipoNota tipo, const TVendaDto *venda)
    : TMovimentacaoBlo(conector)
{
    const TReturnBoolean r = SetVenda(venda, tipo);
    if (r.HasError) {
        throw Exception(r.Mensage);
    }
}

void TMovimentacaoBlo::SetRegistro(TMovimentacao *registro)
{
    fRegistro->Clear();
    fRegistro = registro ? registro : fProprio.get();
}

void TMovimentacaoBlo::Clear()
{
    fRegistro->Clear();
}

std::optional<TTipoNota> TMovimentacaoBlo::Tipo() const
{
    return StrToTipoNota(fRegistro->TpNota);
}

void TMovimentacaoBlo::SetTipo(TTipoNota tipo)
{
    fRegistro->TpNota = TipoNotaToStr(tipo);
}

std::optional<TModoMov> TMovimentacaoBlo::Modo() const
{
    return StrToModoMov(fRegistro->ModoMov);
}

void TMovimentacaoBlo::SetModo(TModoMov modo)
{
    fRegistro->ModoMov = ModoMovToStr(modo);
}

void TMovimentacaoBlo::SetFinalidade(TFinNFe finalidade)
{
    fRegistro->FinNfe = finalidade;
}

TReturnBoolean TMovimentacaoBlo::SetVenda(const TVendaDto *venda, TTipoNota tipo)
{
    if (!venda) {
        throw EParamError(QStringLiteral("Informe a venda"));
    }
    TMovimentacao &m = *fRegistro;
    SetTipo(tipo);
    m.IdOperador = IdOperadorLogado.toInt();
    m.IdVenda = venda->IdVenda;
    m.DocProprio = QStringLiteral("S");
    m.DtEmissao = QDate::currentDate();
    m.HrEmissao = QTime::currentTime();
    m.InfCpl = !venda->Obs.isEmpty() ? venda->Obs : CfgInfCplNFe(*fConector, Empresa.CRT);
    m.ModFrete = 0;
    m.Uuid = GetUUID(*fConector);
    if (const TPessoaDto *c = venda->Cliente.get()) {
        m.IdPessoa = c->Idpessoa();
        m.CpfCnpj = c->Cpfcnpj;
        m.NomePessoa = c->Razaosocial;
        m.Emial = c->Email;
        m.Telefone = c->Tel;
        m.CodPais = c->Codpais;
        m.Uf = c->Uf;
        m.Codcidade = c->Codcidade;
        m.Cidade = c->Cidade;
        m.Bairro = c->Bairro;
        m.Logradouro = c->Logradouro;
        m.Numero = c->Numero;
        m.Complemento = c->Complemento;
        m.Cep = c->Cep;
        // Only a legal person's state registration goes on the document.
        m.Rgie = c->Tipo == QLatin1String("J") ? c->Rgie : QString();
    }
    m.IdNatOp = CfgInt(*fConector, Cfg::NFCe_natOp);
    const QString cfop = CfgCode(*fConector, Cfg::NFCe_cfop);

    m.Itens.Clear();
    TReturnBoolean r;
    r.HasError = false;
    r.Value = true;
    for (const TItemVendaDto *iv : venda->Itens) {
        if (iv->Cancelado == QLatin1String("S") || iv->Tipo == QLatin1String("S")) {
            continue;
        }
        auto item = std::make_unique<TItemMovimentacaoDto>();
        item->Cancelado = iv->Cancelado;
        item->IdEstoque = iv->IdEstoque;
        item->IdItem = iv->IdItem;
        item->IdProduto = iv->IdProduto;
        item->Nome = iv->Nome;
        item->PesoBruto = iv->PesoBruto;
        item->PesoLiquido = iv->PesoLiquido;
        item->Qtde = iv->Qtde;
        item->Tipo = iv->Tipo;
        item->ValUn = iv->ValUn;
        item->Orig = 0;
        item->MedNLote = iv->Lote;
        item->ValDesconto = iv->GetVDescontoTotal();
        item->ValOutrasDespesas = iv->GetVAcrescimoTotal() + iv->VJuros;
        item->CodCfop = cfop;
        TReturnInteger ri;
        try {
            ri = AddItem(item.get());
        } catch (...) {
            Clear();
            throw;
        }
        if (!ri.HasError) {
            item.release(); // the header owns it now
        }
        r.HasError = ri.HasError;
        r.Value = !ri.HasError;
        r.Mensage = ri.Mensage;
        if (ri.HasError) {
            break;
        }
    }
    if (r.HasError) {
        Clear();
    }
    return r;
}

TReturnInteger TMovimentacaoBlo::AddItem(TItemMovimentacaoDto *item)
{
    TReturnInteger r;
    r.HasError = false;
    r.Value = -1;
    if (!item) {
        r.HasError = true;
        r.Mensage = QStringLiteral("Informe a venda");
        return r;
    }
    const std::optional<TTipoNota> tipo = Tipo();
    const bool cupom = tipo == tnNFCe || tipo == tnCFe;

    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT cstICMS, cstPIS, cstCOFINS, cstIPI, pRedICMS, pICMS, pAgrICMSST, pRedICMSST,\n"
                                  "  pICMSST, pPIS, pCOFINS, pIPI, comb_cProdANP, comb_CODIF") +
                       (cupom ? QStringLiteral(", codCFOP") : QString()) +
                       QStringLiteral("\nFROM produtos\nWHERE idProduto = :idProduto"));
    q.bindValue(QStringLiteral(":idProduto"), P::Inteiro(item->IdProduto));
    P::Executar(q);
    const bool achou = q.next();
    const auto v = [&q, achou](const char *c) { return achou ? q.value(QLatin1String(c)) : QVariant(); };
    const QString cauda = QString::number(item->IdProduto) + QStringLiteral(" - ") + item->Nome;
    const auto falha = [&r, &cauda](const char *texto) {
        r.HasError = true;
        r.Mensage = QString::fromUtf8(texto) + cauda;
        return r;
    };

    if (tipo != tnVB) {
        if (v("cstICMS").isNull()) {
            return falha("Informe o CST ICMS do produto ");
        }
        if (v("cstPIS").isNull()) {
            return falha("Informe o CST PIS do produto ");
        }
        if (v("cstCOFINS").isNull()) {
            return falha("Informe o CST COFINS do produto ");
        }
    }
    if (v("cstIPI").isNull() && CfgBool(*fConector, Cfg::InfoGeral_ObrigadoSPEDA)) {
        return falha("Informe o CST IPI do produto ");
    }
    if (cupom) {
        if (v("codCFOP").isNull()) {
            return falha("Informe o CFOP para NFC-e/CF-e do produto ");
        }
        item->CodCfop = P::LerTexto(v("codCFOP"));
    }
    item->Comb_cProdANP = P::LerTexto(v("comb_cProdANP"));
    item->Comb_CODIF = P::LerTexto(v("comb_CODIF"));

    TcalcularImpostos calc;
    calc.SetQtde(item->Qtde);
    calc.SetValorUnit(item->ValUn);
    calc.SetValorDesconto(item->ValDesconto);
    calc.SetValorSeguro(Currency());
    calc.SetValorOutrasDespesas(item->ValOutrasDespesas);
    calc.SetFrete(0, Currency());
    calc.ICMS().PercentRed = P::LerMoeda(v("pRedICMS"));
    calc.ICMS().Aliquota = P::LerMoeda(v("pICMS"));
    calc.ICMSST().PercentAgr = P::LerMoeda(v("pAgrICMSST"));
    calc.ICMSST().PercentRed = P::LerMoeda(v("pRedICMSST"));
    calc.ICMSST().Aliquota = P::LerMoeda(v("pICMSST"));
    calc.PIS().Aliquota = P::LerMoeda(v("pPIS"));
    calc.COMFINS().Aliquota = P::LerMoeda(v("pCOFINS"));
    calc.IPI().Aliquota = P::LerMoeda(v("pIPI"));
    calc.Calcular();

    item->Subtotal = calc.GetSubTotal();
    item->CstIcms = P::LerTexto(v("cstICMS"));
    if (uBloMovimentacao_UsaBase(item->CstIcms, 1)) {
        item->BcIcms = calc.ICMS().BC;
    }
    item->PRedicms = calc.ICMS().PercentRed;
    item->PIcms = calc.ICMS().Aliquota;
    item->VIcms = calc.ICMS().Valor;
    if (uBloMovimentacao_UsaBase(item->CstIcms, 6)) {
        item->BcIcmsSt = calc.ICMSST().BC;
    }
    item->PRedicmsSt = calc.ICMSST().PercentRed;
    item->PAgrIcmsSt = calc.ICMSST().PercentAgr;
    item->PIcmsSt = calc.ICMSST().Aliquota;
    item->VIcmsSt = calc.ICMSST().Valor;
    item->CstPis = P::LerTexto(v("cstPIS"));
    if (uBloMovimentacao_UsaBase(item->CstPis, 21)) {
        item->BcPis = calc.PIS().BC;
    }
    item->PPis = calc.PIS().Aliquota;
    item->VPis = calc.PIS().Valor;
    item->CstCofins = P::LerTexto(v("cstCOFINS"));
    if (uBloMovimentacao_UsaBase(item->CstCofins, 25)) {
        item->BcCofins = calc.COMFINS().BC;
    }
    item->PCofins = calc.COMFINS().Aliquota;
    item->VCofins = calc.COMFINS().Valor;
    item->CstIpi = P::LerTexto(v("cstIPI"));
    if (uBloMovimentacao_UsaBase(item->CstIpi, 18)) {
        item->BcIpi = calc.IPI().BC;
    }
    item->PIpi = calc.IPI().Aliquota;
    item->VIpi = calc.IPI().Valor;

    r.Value = qint32(fRegistro->Itens.Add(item));
    CalcularTotais();
    return r;
}

void TMovimentacaoBlo::CalcularTotais()
{
    TMovimentacao &m = *fRegistro;
    m.PesoBruto = m.PesoLiquido = m.BcIcms = m.BcIcmsSt = m.ValIcms = m.ValIcmsSt = m.ValIpi = m.ValPis = m.ValCofins =
        m.ValOutrasDespesas = m.ValDesconto = m.TotalBruto = m.TotalLiquido = Currency();
    for (const TItemMovimentacaoDto *i : m.Itens) {
        if (i->Cancelado == QLatin1String("S")) {
            continue;
        }
        m.PesoBruto += uBloMovimentacao_Peso(i->Qtde, i->PesoBruto);
        m.PesoLiquido += uBloMovimentacao_Peso(i->Qtde, i->PesoLiquido);
        m.BcIcms += i->BcIcms;
        m.BcIcmsSt += i->BcIcmsSt;
        m.ValIcms += i->VIcms;
        m.ValIcmsSt += i->VIcmsSt;
        m.ValIpi += i->VIpi;
        m.ValPis += i->VPis;
        m.ValCofins += i->VCofins;
        m.ValOutrasDespesas += i->ValOutrasDespesas;
        m.ValDesconto += i->ValDesconto;
        m.TotalBruto += i->Subtotal;
        m.TotalLiquido += i->Subtotal - i->ValDesconto + i->ValOutrasDespesas + i->VIcmsSt + i->VIpi;
    }
}

} // namespace uBloMovimentacao
