/*
 * Builds a service document from the service items of a sale, then stores, loads and cancels it in
 * servicos and servicos_itens. SetVenda copies the sale into the record held here and passes each
 * item through AddItem, which adds the product's tax data and refreshes the totals; Gravar then
 * writes header and items under a new key. The record is shared by all these steps, so Select or
 * Clear discards a document that was not stored yet. The state in statusRps governs what may
 * change: a document in 'E' or 'R' is neither cancelled nor replaced by another for the same sale.
 */
#include "fiscal/uBloServico.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "fiscal/uSqlParametros.h"
#include "registries/CalcularImpostos.h"
#include "registries/uDtoPessoa.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <iterator>

namespace P = uSqlParametros;
using uDtoItensVenda::TItemVendaDto;

namespace {

// Each name serves as both the column and the marker of the header INSERT, so a name added here
// needs a matching bind in Gravar and, to be loaded again, a read in Select. The spelling must be
// the table's own, "codServio" included.
const char *const uBloServico_ColunasCabecalho[] = {
    "idServico",          "idVenda",      "idPessoa",      "bairro",
    "logradouro",         "numero",       "codcidade",     "modoServ",
    "dtEmissao",          "dtPrestacao",  "especie",       "serie",
    "chaveNFe",           "fContinuo",    "statusRps",     "cancelado",
    "motivoCancelamento", "vTotal",       "codServio",     "vRecTribCofins",
    "vRecTribPis",        "vRecTribCsl",  "vRecTribIrpj",  "vCofinsRetFonte",
    "vPisRetFonte",       "vCslRetFonte", "vIrpjRetFonte", "vInssRetFonte",
    "vIrrfRetFonte",      "AMIDF",        "obs",           "vSus",
    "issRetido",
};
// Catches a name dropped or added by accident. It checks the length of the list alone, not that
// Gravar binds each marker.
static_assert(std::size(uBloServico_ColunasCabecalho) == 33);

// Columns of the item INSERT, under the same rule as the header list. The row's own key,
// idServicoItem, is absent because Gravar writes it as an SQL expression instead of a bound value.
const char *const uBloServico_ColunasItem[] = {
    "idServico",
    "idItem",
    "cancelado",
    "motivoCancelamento",
    "idProduto",
    "valUn",
    "qtde",
    "vSubTotal",
    "codigoISS",
    "atividade",
    "bcISS",
    "aliquotaISS",
    "vISS",
    "cstPIS",
    "bcPIS",
    "pPIS",
    "vPIS",
    "cstCOFINS",
    "bcCOFINS",
    "pCOFINS",
    "vCOFINS",
    "obs",
    "vIRRF",
    "vINSS",
    "vCSLL",
    "numRps",
    "codVerRps",
    "numNfse",
    "codVerNfse",
    "deducoes",
    "descCondicional",
    "descIncondicional",
    "retencoesFederais",
    "outrasRetencoes",
    "vTotal",
};
static_assert(std::size(uBloServico_ColunasItem) == 35);

// Makes the assignment list of an INSERT ... SET: "idItem" becomes "  idItem = :idItem", and the
// entries are joined with a comma and a line break, with none after the last.
QString uBloServico_Set(const char *const *colunas, qsizetype n)
{
    QStringList partes;
    for (qsizetype i = 0; i < n; ++i) {
        const QString c = QLatin1String(colunas[i]);
        partes << QStringLiteral("  ") + c + QStringLiteral(" = :") + c;
    }
    return partes.join(QStringLiteral(",\n"));
}

// Turns a CST text into the number CSTUsesField takes: "01" gives 1 and " 49 " gives 49, while an
// empty or non-numeric text such as "4A" gives 0.
int uBloServico_Cst(const QString &cst)
{
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// An RPS or NFS-e number not given yet is stored as NULL: the exchange numbers only those.
QVariant uBloServico_Numero(int n)
{
    return n > 0 ? P::Inteiro(n) : P::NuloInteiro();
}

// Shared by Gravar and Cancelar, so both refusals give the same text with the key of the document
// that blocks them.
QString uBloServico_Emitido(qint64 idServico)
{
    return QStringLiteral("O Serviço ") + QString::number(idServico) +
           QStringLiteral(" não foi cancelada pois já foi Emitido.");
}

} // namespace

TServicoBlo::TServicoBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
    // The record exists from here on; the other methods dereference fRegistro without testing it.
    fRegistro = std::make_unique<TServico>();
}

TServicoBlo::TServicoBlo(TConexao *conector, const TVendaDto *venda) : TServicoBlo(conector)
{
    // A constructor has no return value, so a failure reported by SetVenda is turned into an
    // exception here. A null sale already leaves SetVenda as EParamError.
    const TReturnBoolean r = SetVenda(venda);
    if (r.HasError) {
        throw Exception(r.Mensage);
    }
}

// Takes ownership of the new record and destroys the previous one, so a pointer obtained earlier
// from Select is no longer valid. With null, the current record is kept and just cleared, which
// keeps fRegistro non-null.
void TServicoBlo::SetRegistro(std::unique_ptr<TServico> registro)
{
    fRegistro->Clear();
    if (registro) {
        fRegistro = std::move(registro);
    }
}

void TServicoBlo::Clear()
{
    fRegistro->Clear();
}

TReturnBoolean TServicoBlo::SetVenda(const TVendaDto *venda)
{
    TReturnBoolean r;
    r.Clear();
    if (!venda) {
        throw EParamError(QStringLiteral("Informe a venda"));
    }
    TServico &s = *fRegistro;
    s.IdVenda = venda->IdVenda;
    s.ModoServ = QStringLiteral("S");
    // 'A' is the state that a later Gravar for the same sale looks for when it cancels documents
    // still waiting.
    s.StatusRps = QStringLiteral("A");
    s.DtEmissao = QDate::currentDate();
    s.DtPrestacao = QDate::currentDate();
    s.Obs = venda->Obs;
    if (const TPessoaDto *c = venda->Cliente.get()) {
        s.IdPessoa = c->Idpessoa();
        s.Codcidade = c->Codcidade;
        s.Bairro = c->Bairro;
        s.Logradouro = c->Logradouro;
        s.Numero = c->Numero;
    }
    // Items of an earlier document must go first, or the new ones would be appended after them and
    // both would count in the total.
    s.Itens.Clear();
    // Set before the loop so that a sale without service items returns success with an empty item
    // list.
    r.HasError = false;
    r.Value = true;
    for (const TItemVendaDto *iv : venda->Itens) {
        // Cancelled items and those that are not services are left out. For a sale with product 1,
        // service 2 and cancelled service 3, just item 2 is added, and it keeps IdItem 2 rather
        // than being renumbered.
        if (iv->Cancelado == QLatin1String("S") || iv->Tipo != QLatin1String("S")) {
            continue;
        }
        auto item = std::make_unique<TServicoItemDto>();
        item->Cancelado = iv->Cancelado;
        item->IdItem = iv->IdItem;
        item->IdProduto = iv->IdProduto;
        item->Qtde = iv->Qtde;
        item->ValUn = iv->ValUn;
        item->VSubTotal = iv->GetSubTotal(true);
        TReturnInteger ri;
        // AddItem queries the database, so it can throw as well as return an error. In both cases
        // the record is cleared, so the caller is not left with half of a sale; here the exception
        // then goes on to the caller.
        try {
            ri = AddItem(item.get());
        } catch (...) {
            Clear();
            throw;
        }
        // The record's list holds the pointer after a successful AddItem, so the unique_ptr must
        // let go of it; otherwise the item would be deleted at the end of this pass while still
        // listed. A refused item stays with the unique_ptr and is freed.
        if (!ri.HasError) {
            item.release();
        }
        r.HasError = ri.HasError;
        r.Value = !ri.HasError;
        r.Mensage = ri.Mensage;
        if (ri.HasError) {
            break;
        }
    }
    // Clears the record but not r, which still carries the failing item's message to the caller.
    if (r.HasError) {
        Clear();
    }
    return r;
}

// Fills the tax fields of the item from its product, appends it to the record and recomputes the
// totals. The item must arrive with product, quantity, unit value and VSubTotal set, as SetVenda
// does. On success the record keeps the pointer and Value is the index returned by the list; a
// null item gives HasError and Value -1.
TReturnInteger TServicoBlo::AddItem(TServicoItemDto *item)
{
    TReturnInteger r;
    r.HasError = false;
    r.Value = -1;
    if (!item) {
        r.HasError = true;
        r.Mensage = QStringLiteral("Informe a venda");
        return r;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT codServico, idCnae, pSN, cstPIS, pPIS, cstCOFINS, pCOFINS\n"
                                  "FROM produtos\nWHERE idProduto = :idProduto"));
    q.bindValue(QStringLiteral(":idProduto"), P::Inteiro(item->IdProduto));
    P::Executar(q);
    const bool achou = q.next();
    // When the product has no row, each column is read as an empty QVariant instead of from a
    // query without a current record. The item is still appended in that case.
    const auto v = [&q, achou](const char *c) { return achou ? q.value(QLatin1String(c)) : QVariant(); };
    item->CodigoISS = P::LerTexto(v("codServico"));
    item->Atividade = P::LerTexto(v("idCnae"));

    TcalcularImpostos calc;
    calc.SetQtde(item->Qtde);
    calc.SetValorUnit(item->ValUn);
    // Discount, insurance, other expenses and freight are passed as zero, so the calculator works
    // from quantity, unit value and the two rates. ISS does not go through it and is worked out
    // below from VSubTotal.
    calc.SetValorDesconto(Currency());
    calc.SetValorSeguro(Currency());
    calc.SetValorOutrasDespesas(Currency());
    calc.SetFrete(0, Currency());
    calc.PIS().Aliquota = P::LerMoeda(v("pPIS"));
    calc.COMFINS().Aliquota = P::LerMoeda(v("pCOFINS"));
    // Must come after the quantity, values and rates are set and before any base or value is read
    // from the calculator.
    calc.Calcular();

    item->CstPIS = P::LerTexto(v("cstPIS"));
    // The base is copied when CSTUsesField accepts the CST; otherwise BcPIS keeps what the item
    // came with. Rate and value are copied in either case, and COFINS below follows the same
    // pattern.
    if (CSTUsesField(uBloServico_Cst(item->CstPIS), 21, QStringLiteral("S"), false)) {
        item->BcPIS = calc.PIS().BC;
    }
    item->PPIS = calc.PIS().Aliquota;
    item->VPIS = calc.PIS().Valor;
    item->CstCOFINS = P::LerTexto(v("cstCOFINS"));
    if (CSTUsesField(uBloServico_Cst(item->CstCOFINS), 25, QStringLiteral("S"), false)) {
        item->BcCOFINS = calc.COMFINS().BC;
    }
    item->PCOFINS = calc.COMFINS().Aliquota;
    item->VCOFINS = calc.COMFINS().Valor;

    item->BcISS = item->VSubTotal;
    item->AliquotaISS = P::LerMoeda(v("pSN"));
    // The rate is a percentage taken from the product's pSN column: with a rate of 5 and a
    // subtotal of 200.00, VISS is 10.00.
    item->VISS = item->AliquotaISS / Currency(100) * item->VSubTotal;

    r.Value = qint32(fRegistro->Itens.Add(item));
    r.Mensage.clear();
    // Run on each added item, so the header total is current whenever AddItem returns
    // successfully.
    CalcularTotais();
    return r;
}

// Rebuilds VTotal from the items that are not cancelled and sets the other header amounts to zero.
// Since AddItem calls this, a caller that fills VSus, recovered taxes or withheld taxes by hand
// must do it after the last item is added.
void TServicoBlo::CalcularTotais()
{
    TServico &s = *fRegistro;
    s.VTotal = s.VSus = s.VRecTribCofins = s.VRecTribPis = s.VRecTribCsl = s.VRecTribIrpj = s.VCofinsRetFonte =
        s.VPisRetFonte = s.VCslRetFonte = s.VIrpjRetFonte = s.VInssRetFonte = s.VIrrfRetFonte = Currency();
    for (const TServicoItemDto *i : s.Itens) {
        if (i->Cancelado != QLatin1String("S")) {
            s.VTotal += i->GetTotal();
        }
    }
}

// Stores the record as a new document even when it was loaded from the table, since a new
// IdServico replaces the one it had. Exceptions do not leave this method: they come back as a
// message with the "TServicoBlo: " prefix. It issues no commit or rollback, so what was written
// before a failure is left to the caller's transaction.
TReturnBoolean TServicoBlo::Gravar()
{
    TReturnBoolean r;
    r.Clear();
    TServico &s = *fRegistro;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        // Without a sale there are no sibling documents to look for, so the check and the
        // cancelling are both skipped.
        if (s.IdVenda > 0) {
            // A document of the sale already sent or received stays as the municipality has it,
            // and the sale is not given a second one.
            P::Preparar(q, QStringLiteral("SELECT idServico FROM servicos\n"
                                          "WHERE idVenda = :idVenda AND statusRps IN ('E', 'R')\nORDER BY idServico"));
            q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(s.IdVenda));
            P::Executar(q);
            // Returning here comes before any write, so a refused store changes nothing. With
            // several blocking documents the message names the one with the lowest key.
            if (q.next()) {
                r.Mensage = QStringLiteral("TServicoBlo: ") + uBloServico_Emitido(q.value(0).toLongLong());
                return r;
            }
            // Replaces the sale's waiting documents: with document 7 in 'A', storing again sets 7
            // to 'C' and then inserts the new one. This has to run before the INSERT, or the new
            // row, also in 'A', would be cancelled with them.
            P::Preparar(q, QStringLiteral("UPDATE servicos\nSET statusRps = :statusRps\n"
                                          "WHERE idVenda = :idVenda AND statusRps = :aguardando"));
            q.bindValue(QStringLiteral(":statusRps"), QStringLiteral("C"));
            q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(s.IdVenda));
            q.bindValue(QStringLiteral(":aguardando"), QStringLiteral("A"));
            P::Executar(q);
        }
        // The key is taken before the INSERT because each item row below must carry it as well.
        s.IdServico = int(P::NovoId(*fConector, QStringLiteral("servicos")));
        if (Datas::IsZeroDate(s.DtEmissao)) {
            s.DtEmissao = QDate::currentDate();
        }
        if (Datas::IsZeroDate(s.DtPrestacao)) {
            s.DtPrestacao = QDate::currentDate();
        }
        P::Preparar(
            q, QStringLiteral("INSERT INTO servicos\nSET\n") +
                   uBloServico_Set(uBloServico_ColunasCabecalho, qsizetype(std::size(uBloServico_ColunasCabecalho))));
        // Holds the query by reference, so the same helper binds the header and later each item
        // statement, whichever was prepared last. The name passed must match a marker built from
        // the column lists.
        const auto b = [&q](const char *c, const QVariant &valor) {
            q.bindValue(QLatin1Char(':') + QLatin1String(c), valor);
        };
        b("idServico", s.IdServico);
        b("idVenda", P::Inteiro(s.IdVenda));
        b("idPessoa", s.IdPessoa);
        b("bairro", P::Texto(s.Bairro));
        b("logradouro", P::Texto(s.Logradouro));
        b("numero", P::Texto(s.Numero));
        b("codcidade", P::Texto(s.Codcidade));
        b("modoServ", P::Texto(s.ModoServ));
        b("dtEmissao", P::Data(s.DtEmissao));
        b("dtPrestacao", P::Data(s.DtPrestacao));
        b("especie", P::Texto(s.Especie));
        b("serie", P::Texto(s.Serie));
        b("chaveNFe", P::Texto(s.ChaveNFe));
        b("fContinuo", P::Texto(s.FContinuo));
        b("statusRps", P::Texto(s.StatusRps));
        b("cancelado", P::Texto(s.Cancelado));
        b("motivoCancelamento", P::Texto(s.MotivoCancelamento));
        b("vTotal", P::Moeda(s.VTotal));
        b("codServio", P::Texto(s.CodServio));
        b("vRecTribCofins", P::Moeda(s.VRecTribCofins));
        b("vRecTribPis", P::Moeda(s.VRecTribPis));
        b("vRecTribCsl", P::Moeda(s.VRecTribCsl));
        b("vRecTribIrpj", P::Moeda(s.VRecTribIrpj));
        b("vCofinsRetFonte", P::Moeda(s.VCofinsRetFonte));
        b("vPisRetFonte", P::Moeda(s.VPisRetFonte));
        b("vCslRetFonte", P::Moeda(s.VCslRetFonte));
        b("vIrpjRetFonte", P::Moeda(s.VIrpjRetFonte));
        b("vInssRetFonte", P::Moeda(s.VInssRetFonte));
        b("vIrrfRetFonte", P::Moeda(s.VIrrfRetFonte));
        b("AMIDF", P::Texto(s.AMIDF));
        b("obs", P::Texto(s.Obs));
        b("vSus", P::Moeda(s.VSus));
        b("issRetido", P::Texto(s.IssRetido));
        P::Executar(q);

        // The item key is an expression placed inside the SQL because nothing later needs its
        // value, unlike the header key. The %1 is replaced before the column list is joined on.
        const QString sqlItem = QStringLiteral("INSERT INTO servicos_itens\nSET\n  idServicoItem = %1,\n")
                                    .arg(ExpressaoChave(*fConector, QStringLiteral("servicos_itens"))) +
                                uBloServico_Set(uBloServico_ColunasItem, qsizetype(std::size(uBloServico_ColunasItem)));
        for (TServicoItemDto *i : s.Itens) {
            // Ties the item to the key just taken, overwriting any key it had from a document
            // loaded earlier.
            i->IdServico = s.IdServico;
            P::Preparar(q, sqlItem);
            b("idServico", i->IdServico);
            b("idItem", i->IdItem);
            b("cancelado", P::Texto(i->Cancelado));
            b("motivoCancelamento", P::Texto(i->MotivoCancelamento));
            b("idProduto", P::Inteiro(i->IdProduto));
            b("valUn", P::Moeda(i->ValUn));
            b("qtde", P::Moeda(i->Qtde));
            b("vSubTotal", P::Moeda(i->VSubTotal));
            b("codigoISS", P::Texto(i->CodigoISS));
            b("atividade", P::Texto(i->Atividade));
            b("bcISS", P::Moeda(i->BcISS));
            b("aliquotaISS", P::Moeda(i->AliquotaISS));
            b("vISS", P::Moeda(i->VISS));
            b("cstPIS", P::Texto(i->CstPIS));
            b("bcPIS", P::Moeda(i->BcPIS));
            b("pPIS", P::Moeda(i->PPIS));
            b("vPIS", P::Moeda(i->VPIS));
            b("cstCOFINS", P::Texto(i->CstCOFINS));
            b("bcCOFINS", P::Moeda(i->BcCOFINS));
            b("pCOFINS", P::Moeda(i->PCOFINS));
            b("vCOFINS", P::Moeda(i->VCOFINS));
            b("obs", P::Texto(i->Obs));
            b("vIRRF", P::Moeda(i->VIRRF));
            b("vINSS", P::Moeda(i->VINSS));
            b("vCSLL", P::Moeda(i->VCSLL));
            // Goes through uBloServico_Numero so that a number of 0 is stored as NULL; numNfse
            // below does the same.
            b("numRps", uBloServico_Numero(i->NumRps));
            b("codVerRps", P::Texto(i->CodVerRps));
            b("numNfse", uBloServico_Numero(i->NumNfse));
            b("codVerNfse", P::Texto(i->CodVerNfse));
            b("deducoes", P::Moeda(i->Deducoes));
            b("descCondicional", P::Moeda(i->DescCondicional));
            b("descIncondicional", P::Moeda(i->DescIncondicional));
            b("retencoesFederais", P::Moeda(i->RetencoesFederais));
            b("outrasRetencoes", P::Moeda(i->OutrasRetencoes));
            b("vTotal", P::Moeda(i->VTotal));
            P::Executar(q);
        }
        // Success is set after the last item is written. The refusal above and the catch below
        // return r as Clear left it, with a message added.
        r.HasError = false;
        r.Value = true;
    } catch (const std::exception &e) {
        r.Mensage = QStringLiteral("TServicoBlo: ") + P::Mensagem(e);
    }
    return r;
}

// Refills the one record held here and returns a pointer that this object still owns. The pointer
// is not null even when the key has no row: the caller then gets a cleared record and can tell by
// its content.
TServico *TServicoBlo::Select(int id)
{
    if (id < 0) {
        throw EParamError(QStringLiteral("A ID da movimentacao deve ser maior ou igual a zero."));
    }
    Clear();
    TServico &s = *fRegistro;
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT * FROM servicos WHERE idServico = :idServico"));
    q.bindValue(QStringLiteral(":idServico"), id);
    P::Executar(q);
    if (q.next()) {
        const auto c = [&q](const char *n) { return q.value(QLatin1String(n)); };
        s.IdServico = int(P::LerInteiro(c("idServico")));
        s.IdVenda = P::LerInteiro(c("idVenda"));
        s.IdPessoa = int(P::LerInteiro(c("idPessoa")));
        s.Bairro = P::LerTexto(c("bairro"));
        s.Logradouro = P::LerTexto(c("logradouro"));
        s.Numero = P::LerTexto(c("numero"));
        s.Codcidade = P::LerTexto(c("codcidade"));
        s.ModoServ = P::LerTexto(c("modoServ"));
        s.DtEmissao = P::LerData(c("dtEmissao"));
        s.DtPrestacao = P::LerData(c("dtPrestacao"));
        s.Especie = P::LerTexto(c("especie"));
        s.Serie = P::LerTexto(c("serie"));
        s.ChaveNFe = P::LerTexto(c("chaveNFe"));
        s.FContinuo = P::LerTexto(c("fContinuo"));
        s.StatusRps = P::LerTexto(c("statusRps"));
        s.Cancelado = P::LerTexto(c("cancelado"));
        s.MotivoCancelamento = P::LerTexto(c("motivoCancelamento"));
        s.VTotal = P::LerMoeda(c("vTotal"));
        s.CodServio = P::LerTexto(c("codServio"));
        s.VRecTribCofins = P::LerMoeda(c("vRecTribCofins"));
        s.VRecTribPis = P::LerMoeda(c("vRecTribPis"));
        s.VRecTribCsl = P::LerMoeda(c("vRecTribCsl"));
        s.VRecTribIrpj = P::LerMoeda(c("vRecTribIrpj"));
        s.VCofinsRetFonte = P::LerMoeda(c("vCofinsRetFonte"));
        s.VPisRetFonte = P::LerMoeda(c("vPisRetFonte"));
        s.VCslRetFonte = P::LerMoeda(c("vCslRetFonte"));
        s.VIrpjRetFonte = P::LerMoeda(c("vIrpjRetFonte"));
        s.VInssRetFonte = P::LerMoeda(c("vInssRetFonte"));
        s.VIrrfRetFonte = P::LerMoeda(c("vIrrfRetFonte"));
        s.AMIDF = P::LerTexto(c("AMIDF"));
        s.Obs = P::LerTexto(c("obs"));
        s.VSus = P::LerMoeda(c("vSus"));
        s.IssRetido = P::LerTexto(c("issRetido"));
    }
    // Runs whether or not a header was found, reusing the same query object; preparing it again
    // drops the header's result, so the header fields must be read before this point.
    P::Preparar(q, QStringLiteral("SELECT i.*, p.nome AS nomeProduto, p.un AS unProduto\nFROM servicos_itens i\n"
                                  "  JOIN produtos p ON (p.idProduto = i.idProduto)\nWHERE i.idServico = :idServico"));
    q.bindValue(QStringLiteral(":idServico"), id);
    P::Executar(q);
    while (q.next()) {
        const auto c = [&q](const char *n) { return q.value(QLatin1String(n)); };
        auto *i = new TServicoItemDto();
        i->IdServico = int(P::LerInteiro(c("idServico")));
        i->IdItem = int(P::LerInteiro(c("idItem")));
        i->Cancelado = P::LerTexto(c("cancelado"));
        i->MotivoCancelamento = P::LerTexto(c("motivoCancelamento"));
        i->IdProduto = P::LerInteiro(c("idProduto"));
        i->ValUn = P::LerMoeda(c("valUn"));
        i->Qtde = P::LerMoeda(c("qtde"));
        i->VSubTotal = P::LerMoeda(c("vSubTotal"));
        i->CodigoISS = P::LerTexto(c("codigoISS"));
        i->Atividade = P::LerTexto(c("atividade"));
        i->BcISS = P::LerMoeda(c("bcISS"));
        i->AliquotaISS = P::LerMoeda(c("aliquotaISS"));
        i->VISS = P::LerMoeda(c("vISS"));
        i->CstPIS = P::LerTexto(c("cstPIS"));
        i->BcPIS = P::LerMoeda(c("bcPIS"));
        i->PPIS = P::LerMoeda(c("pPIS"));
        i->VPIS = P::LerMoeda(c("vPIS"));
        i->CstCOFINS = P::LerTexto(c("cstCOFINS"));
        i->BcCOFINS = P::LerMoeda(c("bcCOFINS"));
        i->PCOFINS = P::LerMoeda(c("pCOFINS"));
        i->VCOFINS = P::LerMoeda(c("vCOFINS"));
        i->Obs = P::LerTexto(c("obs"));
        i->VIRRF = P::LerMoeda(c("vIRRF"));
        i->VINSS = P::LerMoeda(c("vINSS"));
        i->VCSLL = P::LerMoeda(c("vCSLL"));
        i->NumRps = int(P::LerInteiro(c("numRps")));
        i->CodVerRps = P::LerTexto(c("codVerRps"));
        i->NumNfse = int(P::LerInteiro(c("numNfse")));
        i->CodVerNfse = P::LerTexto(c("codVerNfse"));
        i->Deducoes = P::LerMoeda(c("deducoes"));
        i->DescCondicional = P::LerMoeda(c("descCondicional"));
        i->DescIncondicional = P::LerMoeda(c("descIncondicional"));
        i->RetencoesFederais = P::LerMoeda(c("retencoesFederais"));
        i->OutrasRetencoes = P::LerMoeda(c("outrasRetencoes"));
        i->VTotal = P::LerMoeda(c("vTotal"));
        // The list takes over the pointer, just as it does for items added through AddItem.
        s.Itens.Add(i);
    }
    // The totals are the stored ones. Calling CalcularTotais here would wipe the recovered and
    // withheld amounts that were just loaded.
    return fRegistro.get();
}

// Cancels the stored row of the current record by setting its state to 'C'; the items are not
// touched. The record in memory keeps its old StatusRps, so a caller that goes on using it should
// load it again.
void TServicoBlo::Cancelar()
{
    const int id = fRegistro->IdServico;
    // A record that was not stored yet has no row to cancel.
    if (id <= 0) {
        return;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    P::Preparar(q, QStringLiteral("SELECT statusRps FROM servicos WHERE idServico = :idServico"));
    q.bindValue(QStringLiteral(":idServico"), id);
    P::Executar(q);
    // A key without a row gives an empty status: nothing is thrown, and the UPDATE below matches
    // no row.
    const QString status = q.next() ? P::LerTexto(q.value(0)) : QString();
    if (status == QLatin1String("E") || status == QLatin1String("R")) {
        throw Exception(uBloServico_Emitido(id));
    }
    // The state is tested again inside the UPDATE, so a document that moves to 'E' or 'R' between
    // the read above and this statement is not overwritten with 'C'.
    P::Preparar(q, QStringLiteral("UPDATE servicos\nSET statusRps = :statusRps\n"
                                  "WHERE idServico = :idServico AND statusRps NOT IN ('E', 'R')"));
    q.bindValue(QStringLiteral(":statusRps"), QStringLiteral("C"));
    q.bindValue(QStringLiteral(":idServico"), id);
    P::Executar(q);
}
