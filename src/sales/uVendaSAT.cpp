#include "sales/uVendaSAT.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UValidadores.h"
#include "core/uDtoFormaPgto.h"
#include "devices/Dto.SAT.h"
#include "devices/USat.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "fiscal/uSqlParametros.h"
#include "registries/uDtoPessoa.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace P = uSqlParametros;
using uDtoItensVenda::TItemVendaDto;

namespace {

// The CF-e's payment means of a payment kind of the NFC-e table: the CF-e-SAT layout 0.08 (its
// MP/cMP list) knows 01-05, 10-13 and 99 only, so PIX (17) and the other later codes (15, 16,
// 18, 19, 20, 90) go as 99, "Outros"; their transaction ids go in the coupon's infCpl.
quint8 uVendaSAT_MeioCFe(quint8 tipo)
{
    return TSat::CodigoMPAceito(tipo) ? tipo : quint8(99);
}

// The entry of that payment kind, the first from the start; a new one of value 0 when none.
TFormaPgtoSATDto *uVendaSAT_Grupo(TListaFormaPgtoSATDto &grupos, quint8 tipo)
{
    tipo = uVendaSAT_MeioCFe(tipo);
    for (TFormaPgtoSATDto *g : grupos) {
        if (g->Codigo == qint16(tipo)) {
            return g;
        }
    }
    TFormaPgtoSATDto *novo = grupos.Add();
    novo->Codigo = qint16(tipo);
    novo->SetValor(Currency());
    return novo;
}

// The CF-e knows two regimes only (emit/cRegTrib of the CF-e-SAT layout 0.08: 1 Simples Nacional,
// 3 Regime Normal), and the device fills that field from its own activation. A company of CRT 2
// (Simples Nacional over its gross-revenue sub-limit) pays ICMS by the normal regime and writes
// CSTs, so its coupon is one of the normal regime; CRT 1 and 4 write CSOSNs as Simples Nacional.
// The ICMS groups of each: ICMS00 (CST 00, 20, 90) and ICMS40 (CST 40, 41, 50, 60) under the
// normal regime, ICMSSN102 (CSOSN 102, 300, 400, 500) and ICMSSN900 (CSOSN 900) under the
// Simples Nacional; any other code has no group to go in. Empty when the code fits; otherwise why.
QString uVendaSAT_ForaDoCFe(const RegimeICMS::TCodigo &c, bool normal)
{
    if (!c.Valido) {
        return c.Erro;
    }
    if (c.CST != normal) {
        return normal ? QStringLiteral("o regime normal informa o CST do ICMS, não o CSOSN.")
                      : QStringLiteral("o Simples Nacional informa o CSOSN, não o CST do ICMS.");
    }
    static const QStringList cst = {QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("90"),
                                    QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("50"),
                                    QStringLiteral("60")};
    static const QStringList csosn = {QStringLiteral("102"), QStringLiteral("300"), QStringLiteral("400"),
                                      QStringLiteral("500"), QStringLiteral("900")};
    if (normal && !cst.contains(c.Codigo)) {
        return QStringLiteral("o CF-e do regime normal aceita os CST 00, 20, 40, 41, 50, 60 e 90.");
    }
    if (!normal && !csosn.contains(c.Codigo)) {
        return QStringLiteral("o CF-e do Simples Nacional aceita os CSOSN 102, 300, 400, 500 e 900.");
    }
    return {};
}

} // namespace

TVendaSAT::TVendaSAT(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

TVendaSAT::TVendaSAT(TConexao *conector, TSATDto *dtoSAT, const TVendaDto *dtoVenda,
                     const uDtoFormaPgto::TListaFormaPgto *ListaPagamento, Currency ValorTroco)
    : TVendaSAT(conector)
{
    if (!dtoVenda) {
        throw EParamError(QStringLiteral("Informe a venda"));
    }
    if (!dtoSAT) {
        throw EParamError(QStringLiteral("Informe os dados do CF-e"));
    }

    // A CF-e needs an authorisation with numbers left; checked before the record changes.
    {
        const QString especie = TipoNotaToStr(tnCFe);
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Preparar(q, QStringLiteral("SELECT COUNT(*) FROM aidfs\n"
                                      "WHERE especie = :especie AND COALESCE(ultimoNumero, 0) < numFinal"));
        q.bindValue(QStringLiteral(":especie"), especie);
        P::Executar(q);
        if (!q.next() || P::LerInteiro(q.value(0)) < 1) {
            throw EPropertyError(QStringLiteral("Cadastre a AIDF '") + especie + QLatin1Char('\''));
        }
    }

    if (const TPessoaDto *c = dtoVenda->Cliente.get()) {
        TPessoaSATDto &d = dtoSAT->Destinatario;
        d.CnpjCpf = c->Cpfcnpj;
        d.Nome = c->Razaosocial;
        d.Endereco.Logradouro = c->Logradouro;
        d.Endereco.Numero = c->Numero;
        d.Endereco.Bairro = c->Bairro;
        d.Endereco.Cidade = c->Cidade;
        d.Endereco.UF = c->Uf;
    }
    dtoSAT->InfCpl = dtoVenda->Obs;

    // Services go to the service document, cancelled items nowhere.
    QString erroItem;
    int contador = 0;
    for (const TItemVendaDto *i : dtoVenda->Itens) {
        if (i->Cancelado == QLatin1String("S") || i->Tipo == QLatin1String("S")) {
            continue;
        }
        ++contador;
        const TReturnInteger r = AddItem(dtoSAT, i, contador);
        if (r.HasError) {
            erroItem = r.Mensage;
            break;
        }
    }

    TListaFormaPgtoSATDto &grupos = dtoSAT->Pagamento;
    if (ListaPagamento) {
        for (const uDtoFormaPgto::TFormaPgtoDto *f : *ListaPagamento) {
            if (f->Valor.isZero()) {
                continue;
            }
            TFormaPgtoSATDto *g = uVendaSAT_Grupo(grupos, f->TipoNFCe());
            g->SetValor(g->Valor() + f->Valor);
            // A PIX is told on the coupon by its transaction id, which the layout has no field for.
            if (f->TipoNFCe() == 17 && !f->NumeroAutorizacaoRede.trimmed().isEmpty()) {
                dtoSAT->InfCpl += (dtoSAT->InfCpl.isEmpty() ? QString() : QStringLiteral(" ")) +
                                  QStringLiteral("PIX: ") + f->NumeroAutorizacaoRede.trimmed();
            }
        }
    }
    for (const TPgtoAntecipado *a : dtoVenda->LstPgtoParcial) {
        TFormaPgtoSATDto *g = uVendaSAT_Grupo(grupos, a->TipoNFCe);
        g->SetValor(g->Valor() + a->Valor);
    }

    // The change is handed back in cash: it goes on the cash group; a sale without one puts it on
    // the first group that covers it, else on the last one.
    if (ValorTroco > Currency()) {
        TFormaPgtoSATDto *alvo = nullptr;
        for (qsizetype k = 0; k < grupos.Count() && !alvo; ++k) {
            if (grupos.GetObject(k)->Codigo == 1) {
                alvo = grupos.GetObject(k);
            }
        }
        for (qsizetype k = 0; k < grupos.Count() && !alvo; ++k) {
            TFormaPgtoSATDto *g = grupos.GetObject(k);
            if (g->Valor() > ValorTroco || k == grupos.Count() - 1) {
                alvo = g;
            }
        }
        if (alvo) {
            alvo->SetValor(alvo->Valor() + ValorTroco);
        }
    }

    if (!erroItem.isNull()) {
        throw EParamError(erroItem);
    }
}

TReturnInteger TVendaSAT::AddItem(TSATDto *dtoSAT, const TItemVendaDto *item, int idItem)
{
    TReturnInteger r;
    r.Clear();
    r.Value = -1;
    if (!item) {
        r.Mensage = QStringLiteral("Informe a venda");
        return r;
    }
    if (!dtoSAT) {
        r.Mensage = QStringLiteral("Informe os dados do CF-e");
        return r;
    }

    QSqlQuery q = P::NovaConsulta(*fConector);
    P::Preparar(q, QStringLiteral("SELECT p.codCfop, p.cstCOFINS, p.cstICMS, p.cstPIS, p.pCOFINS, p.pICMS, p.pPIS,\n"
                                  "  p.codBarras, p.ncm, p.origem, n.pNacional, n.pEstadual, n.pMunicipal\n"
                                  "FROM produtos p\nLEFT JOIN ncm n ON n.codNcm = p.ncm\n"
                                  "WHERE p.idProduto = :idProduto"));
    q.bindValue(QStringLiteral(":idProduto"), P::Inteiro(item->IdProduto));
    P::Executar(q);
    const bool achou = q.next();
    const auto coluna = [&](const char *nome) { return achou ? q.value(QLatin1String(nome)) : QVariant(); };
    const QString produto = QString::number(item->IdProduto) + QStringLiteral(" - ") + item->Nome;
    const QVariant cstICMS = coluna("cstICMS");
    const QVariant cstPIS = coluna("cstPIS");
    const QVariant cstCOFINS = coluna("cstCOFINS");
    const QVariant cfop = coluna("codCfop");
    if (cstICMS.isNull()) {
        r.Mensage = QStringLiteral("Informe o CST ICMS do produto ") + produto;
        return r;
    }
    if (cstPIS.isNull()) {
        r.Mensage = QStringLiteral("Informe o CST PIS do produto ") + produto;
        return r;
    }
    if (cstCOFINS.isNull()) {
        r.Mensage = QStringLiteral("Informe o CST COFINS do produto ") + produto;
        return r;
    }
    if (cfop.isNull()) {
        r.Mensage = QStringLiteral("Informe o CFOP para CF-e do produto ") + produto;
        return r;
    }
    // The ICMS code read as the company's regime keeps it: under CRT 2 and 3 origin and CST ("200"
    // is origin 2, CST 00), under CRT 1 and 4 the CSOSN with the origin in `origem`. A product
    // whose origin was never set is national, as its record shows it.
    const bool normal = RegimeICMS::UsaCST(Empresa.CRT);
    const QString origem = P::LerTexto(coluna("origem")).trimmed();
    const RegimeICMS::TCodigo codigo =
        RegimeICMS::Ler(Empresa.CRT, cstICMS.toString(), origem.isEmpty() ? QStringLiteral("0") : origem);
    // A code outside the regime or the coupon's groups would be refused or go out as no code at
    // all: refused here, named, before anything is sent.
    const QString foraDoCFe = uVendaSAT_ForaDoCFe(codigo, normal);
    const int icms = foraDoCFe.isEmpty()
                         ? TICMSSATDto::StringToCst(codigo.CST ? QStringLiteral("0") + codigo.Codigo : codigo.Codigo)
                         : -1;
    const int pis = TPISSATDto::StringToCst(cstPIS.toString());
    const int cofins = TCOFINSSATDto::StringToCst(cstCOFINS.toString());
    if (icms < 0 || pis < 0 || cofins < 0) {
        const QString qual = icms < 0  ? QStringLiteral("ICMS ") + cstICMS.toString()
                             : pis < 0 ? QStringLiteral("PIS ") + cstPIS.toString()
                                       : QStringLiteral("COFINS ") + cstCOFINS.toString();
        r.Mensage = QStringLiteral("O CST ") + qual + QStringLiteral(" não é aceito no CF-e: produto ") + produto;
        if (icms < 0 && !foraDoCFe.isEmpty()) {
            r.Mensage += QStringLiteral(". ") + foraDoCFe.left(1).toUpper() + foraDoCFe.mid(1);
        }
        return r;
    }

    auto prod = std::make_unique<TProdutoSATDto>();
    prod->Codigo = QString::number(item->IdProduto);
    prod->Nome = item->Nome;
    prod->Unidade = item->Un;
    prod->SetQuantidade(item->Qtde);
    prod->SetValUnitario(item->GetValUn(false));
    const QString barras = P::LerTexto(coluna("codBarras"));
    prod->EAN = IsValidGTIN(barras, true) ? barras : QString();
    prod->NCM = P::LerTexto(coluna("ncm"));
    prod->CFOP = cfop.toString();
    prod->SetValDesconto(item->VDesconto);
    prod->SetValOutro(item->VAcrescimo);
    prod->ValRatDesc = item->VDesRateio;
    prod->ValRatAcr = item->VAcrRateio;
    prod->EhCombustivel = false;

    // The coupon's item adds up to what the sale charged for it.
    const Currency t = item->GetTotal(true);
    const Currency p = prod->GetTotal();
    if (p != t) {
        if (prod->ValDesconto() > Currency() || p > t) {
            prod->SetValDesconto(prod->ValDesconto() + (p - t));
        } else {
            prod->SetValOutro(prod->ValOutro() + (t - p));
        }
    }
    const Currency base = prod->GetTotal();

    auto imp = std::make_unique<TImpostosSATDto>();
    imp->ICMS.orig = static_cast<TOrigemMercadoria>(codigo.Origem);
    imp->ICMS.CST = static_cast<TCstCsosn>(icms);
    imp->ICMS.Percentual = P::LerMoeda(coluna("pICMS"));
    imp->PIS.CST = static_cast<TCstPis>(pis);
    imp->PIS.BaseCalculo = base;
    imp->PIS.Percentual = P::LerMoeda(coluna("pPIS"));
    imp->COFINS.CST = static_cast<TCstCofins>(cofins);
    imp->COFINS.BaseCalculo = base;
    imp->COFINS.Percentual = P::LerMoeda(coluna("pCOFINS"));
    imp->Lei12741.Nacional = P::LerMoeda(coluna("pNacional"));
    imp->Lei12741.Estadual = P::LerMoeda(coluna("pEstadual"));
    imp->Lei12741.Municipal = P::LerMoeda(coluna("pMunicipal"));

    auto *novo = new TItemSATDto;
    novo->Item = idItem;
    novo->SetProduto(std::move(prod));
    novo->SetImpostos(std::move(imp));
    r.Value = qint32(dtoSAT->Itens.Add(novo));
    r.HasError = false;
    r.Mensage.clear();
    return r;
}
