/*
 * Reads a sale with its returnable items, works out what a return is worth and writes it. LerVenda
 * or ListarVendas gives the sale and LerItens its items; the caller fills in each QtdeDevolvida
 * and hands both to Gerar. Gerar checks the quantities against locked rows, then writes the entry
 * note, the seller's debit, the customer's credit and the new returned quantities. No transaction
 * is opened or committed here: the caller must hold one, because the row locks last only as long
 * as it does and an exception halfway needs its rollback.
 */
#include "sales/Devolucao.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uBloMovimentacao.h"
#include "registries/CalcularImpostos.h"
#include "sales/uBloComissao.h"
#include "sales/uDtoComissao.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace Devolucao {

namespace {

// Decimals read exactly.
QSqlQuery Devolucao_Executar(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    return ExecBoundQuery(conexao, sql, parametros, true);
}

// NULL reads as zero, and the value goes through its text form so that no binary floating point
// comes between the database and Currency.
Currency Devolucao_Valor(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

QString Devolucao_Texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Zero and negative quantities are both dropped, so the steps of Gerar that run over this list see
// only real returns.
QList<TItem> Devolucao_Devolvidos(const QList<TItem> &itens)
{
    QList<TItem> r;
    for (const TItem &i : itens) {
        if (i.QtdeDevolvida > Currency()) {
            r << i;
        }
    }
    return r;
}

} // namespace

Currency TItem::VTotal() const
{
    return VUn * Qtde + ValAcrecimo - ValDesconto;
}

// With 10 sold and 4 already returned, Qtde is 6 but the base stays 10: a discount of 5.00 remains
// 0.50 a unit instead of growing to 0.83.
Currency TItem::QtdeBase() const
{
    return QtdeVendida > Currency() ? QtdeVendida : Qtde;
}

namespace {

// Devolucao_Venda reads these columns by position, so a new one belongs at the end and an order
// change must be made in both places. The left joins keep a movement that has no sale or seller,
// whose ids then read as 0. The trailing space lets the callers append their WHERE directly.
const char *const Devolucao_SqlVenda =
    "SELECT m.idMovimentacao, COALESCE(m.idVenda, 0), COALESCE(m.idPessoa, 0), COALESCE(v.idVendedor, 0), "
    "v.comissao, m.totalLiquido, m.tpNota, COALESCE(m.especie, m.tpNota), m.chaveNFe, m.codCidade, m.cpfCnpj, "
    "m.serie, COALESCE(m.numNF, 0), m.dtEmissao, m.dtMovimentacao, m.nomePessoa, pv.razaoSocial, m.rgIe, m.uf, "
    "m.cidade, m.bairro, m.logradouro, m.numero, m.complemento, m.cep, m.telefone, m.emial, m.codPais "
    "FROM movimentacao m LEFT JOIN vendas v ON v.idVenda = m.idVenda "
    "LEFT JOIN pessoas pv ON pv.idPessoa = v.idVendedor ";

// The query must already stand on a row. The key is trimmed here because Referencia passes it on
// as the referenced document's key.
TVenda Devolucao_Venda(const QSqlQuery &q)
{
    TVenda v;
    v.IdMovimentacao = q.value(0).toLongLong();
    v.IdVenda = q.value(1).toLongLong();
    v.IdPessoa = q.value(2).toInt();
    v.IdVendedor = q.value(3).toInt();
    v.Comissao = Devolucao_Valor(q.value(4));
    v.TotalLiquido = Devolucao_Valor(q.value(5));
    v.TpNota = Devolucao_Texto(q.value(6));
    v.Especie = Devolucao_Texto(q.value(7));
    v.ChaveNFe = Devolucao_Texto(q.value(8)).trimmed();
    v.CodCidade = Devolucao_Texto(q.value(9));
    v.CpfCnpj = Devolucao_Texto(q.value(10));
    v.Serie = Devolucao_Texto(q.value(11));
    v.NumNF = q.value(12).toInt();
    v.DtEmissao = q.value(13).toDate();
    v.DtMovimentacao = q.value(14).toDate();
    v.NomePessoa = Devolucao_Texto(q.value(15));
    v.NomeVendedor = Devolucao_Texto(q.value(16));
    v.RgIe = Devolucao_Texto(q.value(17));
    v.Uf = Devolucao_Texto(q.value(18));
    v.Cidade = Devolucao_Texto(q.value(19));
    v.Bairro = Devolucao_Texto(q.value(20));
    v.Logradouro = Devolucao_Texto(q.value(21));
    v.Numero = Devolucao_Texto(q.value(22));
    v.Complemento = Devolucao_Texto(q.value(23));
    v.Cep = Devolucao_Texto(q.value(24));
    v.Telefone = Devolucao_Texto(q.value(25));
    v.Email = Devolucao_Texto(q.value(26));
    v.CodPais = Devolucao_Texto(q.value(27));
    return v;
}

} // namespace

// Looks up by id alone: unlike ListarVendas it does not test the movement's status or direction,
// so a caller that takes an id from elsewhere must check that itself.
std::optional<TVenda> LerVenda(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q =
        Devolucao_Executar(conexao, QLatin1String(Devolucao_SqlVenda) + QStringLiteral("WHERE m.idMovimentacao = :id"),
                           {{QStringLiteral("id"), idMovimentacao}});
    if (!q.next()) {
        return std::nullopt;
    }
    return Devolucao_Venda(q);
}

QList<TVenda> ListarVendas(TConexao &conexao, const QDate &inicio, const QDate &fim, int idCliente)
{
    // BETWEEN includes both days.
    QVariantMap p{{QStringLiteral("i"), inicio}, {QStringLiteral("f"), fim}};
    QString sql = QLatin1String(Devolucao_SqlVenda) +
                  QStringLiteral("WHERE m.stMov = 'E' AND m.modoMov = 'S' AND m.dtMovimentacao BETWEEN :i AND :f");
    // The condition and its value are added together, so the text and the bound parameters keep
    // matching.
    if (idCliente > 0) {
        sql += QStringLiteral(" AND m.idPessoa = :c");
        p.insert(QStringLiteral("c"), idCliente);
    }
    // The id settles the order of movements of the same day.
    sql += QStringLiteral(" ORDER BY m.dtMovimentacao, m.idMovimentacao");
    QSqlQuery q = Devolucao_Executar(conexao, sql, p);
    QList<TVenda> r;
    while (q.next()) {
        r << Devolucao_Venda(q);
    }
    return r;
}

// The tax codes and rates are the product's entry ones as they stand now, not those the sale item
// was issued with. The left join keeps an item whose product row is gone, with empty codes and
// zero rates. The columns are read by position, so the SELECT and the reads below change together.
QList<TItem> LerItens(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = Devolucao_Executar(
        conexao,
        QStringLiteral("SELECT i.idItem, i.tipo, i.idProduto, (i.qtde - COALESCE(i.qtdeDevolvida, 0)) AS qtde, "
                       "i.valUn, i.valAcrecimo, i.valDesconto, i.med_nLote, p.nome, p.cstICMSEnt, p.pRedICMSEnt, "
                       "p.pICMSEnt, p.pAgrICMSSTEnt, p.pRedICMSSTEnt, p.pICMSSTEnt, p.cstPISEnt, p.pPISEnt, "
                       "p.cstCOFINSEnt, p.pCOFINSEnt, p.cstIPIEnt, p.pIPIEnt, i.qtde AS qtdeVendida, p.origemEnt "
                       "FROM itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto "
                       "WHERE i.idMovimentacao = :id AND i.cancelado = 'N' ORDER BY i.idItem"),
        {{QStringLiteral("id"), idMovimentacao}});
    QList<TItem> itens;
    while (q.next()) {
        TItem i;
        i.Item = q.value(0).toInt();
        i.Tipo = Devolucao_Texto(q.value(1));
        i.IdProduto = q.value(2).toLongLong();
        i.Qtde = Devolucao_Valor(q.value(3));
        // An item sold 3 and returned 3 is left out. What passes has a remaining quantity above
        // zero, which also keeps QtdeBase above zero for the divisions in Gerar.
        if (i.Qtde <= Currency()) {
            continue;
        }
        i.VUn = Devolucao_Valor(q.value(4));
        i.ValAcrecimo = Devolucao_Valor(q.value(5));
        i.ValDesconto = Devolucao_Valor(q.value(6));
        i.MedNLote = Devolucao_Texto(q.value(7));
        i.Nome = Devolucao_Texto(q.value(8)).left(50);
        i.CstICMS = Devolucao_Texto(q.value(9));
        i.PRedICMS = Devolucao_Valor(q.value(10));
        i.PICMS = Devolucao_Valor(q.value(11));
        i.PAgrICMSST = Devolucao_Valor(q.value(12));
        i.PRedICMSST = Devolucao_Valor(q.value(13));
        i.PICMSST = Devolucao_Valor(q.value(14));
        i.CstPIS = Devolucao_Texto(q.value(15));
        i.PPIS = Devolucao_Valor(q.value(16));
        i.CstCOFINS = Devolucao_Texto(q.value(17));
        i.PCOFINS = Devolucao_Valor(q.value(18));
        i.CstIPI = Devolucao_Texto(q.value(19));
        i.PIPI = Devolucao_Valor(q.value(20));
        i.QtdeVendida = Devolucao_Valor(q.value(21));
        i.Origem = Devolucao_Texto(q.value(22)).trimmed();
        // A missing or blank origin becomes "0", so that Gerar has a digit both to compose the
        // ICMS code and to convert to a number.
        if (i.Origem.isEmpty()) {
            i.Origem = QStringLiteral("0");
        }
        itens << i;
    }
    return itens;
}

// Returning exactly what remains is accepted. This compares with the quantity LerItens read
// earlier, so it only serves early feedback; the check that decides is the one Gerar makes under
// the locks.
QString ChecarQuantidade(const TItem &item)
{
    return item.QtdeDevolvida > item.Qtde ? QStringLiteral("A quantidade devolvida excede a quantidade vendida.")
                                          : QString();
}

// Number 152 of kind "NFCe" with items 1 and 3 gives "DEVOLUÇÃO REFERENTE A NFCe: 152 ITEM(S): 1,
// 3". The numbers are the sale's item numbers, which the return note's items keep.
QString TextoReferencia(const TVenda &venda, const QList<TItem> &devolvidos)
{
    QStringList numeros;
    for (const TItem &i : devolvidos) {
        numeros << QString::number(i.Item);
    }
    return QStringLiteral("DEVOLUÇÃO REFERENTE A ") + venda.Especie + QStringLiteral(": ") +
           QString::number(venda.NumNF) + QStringLiteral(" ITEM(S): ") + numeros.join(QStringLiteral(", "));
}

// The kind decides how the sale's document is identified: the electronic ones by their key alone,
// a printer's coupon by its number, and anything else as a paper note by state, date, document,
// series and number. The kind is upper-cased first, so "NFe" and "NFE" take the same branch.
TNotasReferenciadas Referencia(const TVenda &venda)
{
    TNotasReferenciadas r;
    const QString tipo = venda.TpNota.toUpper();
    if (tipo == QLatin1String("NFE") || tipo == QLatin1String("NFCE") || tipo == QLatin1String("CFE")) {
        r.Tipo = tipo == QLatin1String("NFE") ? nfrNFe : tipo == QLatin1String("NFCE") ? nfrNFCe : nfrCFe;
        r.RefNFe = venda.ChaveNFe;
    } else if (tipo == QLatin1String("CF")) {
        // A fiscal printer's coupon: the note's builder writes it as an ECF of the layout; model 2
        // is the printer's (59 would name a CF-e, which is referenced by its key instead).
        r.Tipo = nfrCupom;
        r.Modelo = 2;
        r.NECF = 0;
        r.NCOO = venda.NumNF;
    } else {
        r.Tipo = nfrNF;
        // The first two digits of an IBGE city code are its state: "3550308" gives 35. An empty
        // code gives 0.
        r.CUF = venda.CodCidade.left(2).toInt();
        r.DtEmissao = venda.DtEmissao;
        r.CNPJ = venda.CpfCnpj;
        r.Modelo = 1;
        bool ok = false;
        const int serie = venda.Serie.trimmed().toInt(&ok);
        // A blank or non-numeric series such as "U" becomes 1, while a numeric "0" is kept as 0.
        r.Serie = ok ? serie : 1;
        // A movement without a number of its own is referenced by its id, so the number is not
        // left at 0.
        r.NNF = venda.NumNF >= 1 ? venda.NumNF : int(venda.IdMovimentacao);
    }
    return r;
}

// For 10 units sold at 20.00 with a 5.00 discount, returning 4 credits 80.00 + 4 * (0 - 5.00) / 10
// = 78.00. The share is multiplied before it is divided, so no rounded per-unit share gets
// multiplied up.
Currency Credito(const QList<TItem> &devolvidos)
{
    Currency total;
    // The surcharge and the discount are of the sold quantity: each returned unit takes its share
    // of them, whichever return it comes in.
    for (const TItem &i : devolvidos) {
        total += i.QtdeDevolvida * i.VUn;
        if (i.QtdeBase() > Currency()) {
            total += i.QtdeDevolvida * (i.ValAcrecimo - i.ValDesconto) / i.QtdeBase();
        }
    }
    return total;
}

Currency ComissaoEstornada(const TVenda &venda, const QList<TItem> &devolvidos)
{
    // Without a total there is nothing to take the share of.
    if (venda.IdVendedor == 0 || venda.TotalLiquido == Currency()) {
        return {};
    }
    Currency total;
    for (const TItem &i : devolvidos) {
        const Currency vendida = i.QtdeBase();
        // Without a base quantity there is no unit value, and the division below would be by zero.
        if (vendida <= Currency()) {
            continue;
        }
        // The unit value of the sold item, surcharge and discount included.
        const Currency unitario = (i.VUn * vendida + i.ValAcrecimo - i.ValDesconto) / vendida;
        total += i.QtdeDevolvida * unitario * venda.Comissao / venda.TotalLiquido;
    }
    return total;
}

// The quantity checks come before the first write, so a refused quantity leaves nothing to undo. A
// failure in a later step leaves the earlier writes pending in the caller's transaction, which
// must then be rolled back. The quantities in `itens` may be out of date by now; only the locked
// read is relied on.
TResultado Gerar(TConexao &conexao, const TVenda &venda, const QList<TItem> &itens, const TParametros &p)
{
    const QList<TItem> devolvidos = Devolucao_Devolvidos(itens);
    if (devolvidos.isEmpty()) {
        throw Exception(QStringLiteral("Informe a quantidade devolvida de pelo menos um item."));
    }
    // What remains, read again under the rows' locks: another workstation's return waits here.
    for (const TItem &i : devolvidos) {
        QSqlQuery q = Devolucao_Executar(conexao,
                                         QStringLiteral("SELECT qtde - COALESCE(qtdeDevolvida, 0) FROM itens WHERE "
                                                        "idMovimentacao = :m AND idItem = :i AND cancelado = 'N' "
                                                        "FOR UPDATE"),
                                         {{QStringLiteral("m"), venda.IdMovimentacao}, {QStringLiteral("i"), i.Item}});
        // No row means the item was cancelled meanwhile or does not exist; the remainder is then
        // zero and any return of it is refused.
        const Currency resta = q.next() ? Devolucao_Valor(q.value(0)) : Currency();
        if (i.QtdeDevolvida > resta) {
            throw Exception(QStringLiteral("A quantidade devolvida excede a quantidade vendida.") +
                            QStringLiteral("\rItem: ") + QString::number(i.Item));
        }
    }

    TResultado r;
    // The return note, being assembled, from the customer the sale's note was issued to: an NF-e
    // names its recipient (MOC group E), and the goods come back from that very person. A sale to
    // nobody leaves the recipient to be chosen in the note editor.
    TMovimentacao nota;
    nota.Clear();
    nota.FinNfe = TFinNFe::Devolucao;
    // Status "M" and direction "E" keep this note out of ListarVendas, which takes status "E" and
    // direction "S". The letter "E" means emitted in the one column and entry in the other.
    nota.StMov = QStringLiteral("M");
    nota.TpNota = QStringLiteral("NFe");
    nota.ModoMov = QStringLiteral("E");
    nota.Uuid = GetUUID(conexao);
    nota.DtMovimentacao = p.Hoje;
    nota.DtEmissao = p.Hoje;
    nota.HrMovimentacao = p.Agora;
    nota.HrEmissao = p.Agora;
    nota.IdNatOp = p.IdNatOp;
    nota.DocProprio = QStringLiteral("S");
    // The goods come back with no freight of the shop's to declare ("[9] Sem frete"): with "[0]"
    // the note would need a carrier it has not.
    nota.ModFrete = 9;
    nota.InfCpl = CfgInfCplNFe(conexao, p.Crt);
    nota.InfAdFisco = TextoReferencia(venda, devolvidos);
    // release() gives up the clone's ownership to the list, so nothing here may delete it.
    nota.LstNFRef.Add(Referencia(venda).Clone().release());
    // The recipient is copied from the sale's movement, not read again from the customer's record,
    // so later changes to that record do not reach the note.
    nota.IdPessoa = venda.IdPessoa;
    nota.NomePessoa = venda.NomePessoa;
    nota.CpfCnpj = venda.CpfCnpj;
    nota.Rgie = venda.RgIe;
    nota.Codcidade = venda.CodCidade;
    nota.CodPais = venda.CodPais;
    nota.Uf = venda.Uf;
    nota.Cidade = venda.Cidade;
    nota.Bairro = venda.Bairro;
    nota.Logradouro = venda.Logradouro;
    nota.Numero = venda.Numero;
    nota.Complemento = venda.Complemento;
    nota.Cep = venda.Cep;
    nota.Telefone = venda.Telefone;
    nota.Emial = venda.Email;

    // The nature's CFOP for where the goods come back from (in the state "1", from another "2"),
    // as the note editor gives it; without a recipient, or without a CFOP for its state, the
    // nature's first by code.
    QString cfop = venda.Uf.trimmed().isEmpty()
                       ? QString()
                       : RegrasEditorNota::CfopDaNatureza(conexao, p.IdNatOp, venda.Uf.trimmed().toUpper(),
                                                          Empresa.UF.trimmed().toUpper());
    if (cfop.isEmpty()) {
        QSqlQuery q = Devolucao_Executar(
            conexao, QStringLiteral("SELECT codCfop FROM cfops WHERE idNatOp = :n ORDER BY codCfop LIMIT 1"),
            {{QStringLiteral("n"), p.IdNatOp}});
        // One CFOP serves all the items. It stays empty when the nature has none registered.
        if (q.next()) {
            cfop = Devolucao_Texto(q.value(0));
        }
    }
    for (const TItem &i : devolvidos) {
        const Currency q = i.QtdeDevolvida;
        // The same proportion as in Credito: 4 units out of 10 take 2.00 of a 5.00 discount. Both
        // shares go to the calculator and to the note's item, which must agree.
        const Currency acrescimo = q * i.ValAcrecimo / i.QtdeBase();
        const Currency desconto = q * i.ValDesconto / i.QtdeBase();
        // A new calculator for each item, so no rate or result carries over. The inputs must all
        // be set before Calcular, and the tax values and subtotal read only after it.
        TcalcularImpostos calc;
        calc.SetQtde(q);
        calc.SetValorUnit(i.VUn);
        calc.SetValorDesconto(desconto);
        calc.SetValorSeguro(Currency());
        // The sale's surcharge share is an accessory cost of the goods, as the sale's own note
        // carried it (vOutro): the return note then totals what the customer is credited.
        calc.SetValorOutrasDespesas(acrescimo);
        // The same mode 9 the note's ModFrete carries; the two change together.
        calc.SetFrete(9, Currency());
        calc.ICMS().PercentRed = i.PRedICMS;
        calc.ICMS().Aliquota = i.PICMS;
        calc.ICMS().CST = i.CstICMS;
        calc.ICMSST().PercentAgr = i.PAgrICMSST;
        calc.ICMSST().PercentRed = i.PRedICMSST;
        calc.ICMSST().Aliquota = i.PICMSST;
        calc.PIS().Aliquota = i.PPIS;
        calc.PIS().CST = i.CstPIS;
        calc.COMFINS().Aliquota = i.PCOFINS;
        calc.COMFINS().CST = i.CstCOFINS;
        calc.IPI().Aliquota = i.PIPI;
        calc.IPI().CST = i.CstIPI;
        calc.Calcular();

        // Held by a unique_ptr until the list takes it, so an exception while it is being filled
        // does not leak it.
        auto item = std::make_unique<TItemMovimentacaoDto>();
        // The sale's item number is kept, so the note's numbers may have gaps: returning items 1
        // and 3 gives 1 and 3, as the reference text lists them.
        item->IdItem = i.Item;
        item->IdEstoque = p.IdEstoque;
        item->IdProduto = i.IdProduto;
        item->Tipo = i.Tipo;
        item->Nome = i.Nome;
        item->CodCfop = cfop;
        item->Qtde = q;
        item->ValUn = i.VUn;
        item->ValOutrasDespesas = acrescimo;
        item->ValDesconto = desconto;
        item->Subtotal = calc.GetSubTotal();
        item->MedNLote = i.MedNLote;
        // The product's entry code in the regime's form (under CRT 3 behind its entry origin).
        const QString icms = RegimeICMS::Compor(p.Crt, i.CstICMS, i.Origem);
        // When no code can be composed for the regime, the product's own code is written as it is.
        item->CstIcms = icms.isEmpty() ? i.CstICMS : icms;
        item->Orig = i.Origem.toInt();
        item->PRedicms = i.PRedICMS;
        item->PIcms = i.PICMS;
        item->VIcms = calc.ICMS().Valor;
        item->PAgrIcmsSt = i.PAgrICMSST;
        item->PRedicmsSt = i.PRedICMSST;
        item->PIcmsSt = i.PICMSST;
        item->VIcmsSt = calc.ICMSST().Valor;
        item->CstPis = i.CstPIS;
        item->PPis = i.PPIS;
        item->VPis = calc.PIS().Valor;
        item->CstCofins = i.CstCOFINS;
        item->PCofins = i.PCOFINS;
        item->VCofins = calc.COMFINS().Valor;
        item->CstIpi = i.CstIPI;
        item->PIpi = i.PIPI;
        item->VIpi = calc.IPI().Valor;
        nota.Itens.Add(item.release());
    }

    uBloMovimentacao::TMovimentacaoBlo blo(&conexao);
    // The writer gets the address of the local note, which must therefore outlive it; the type,
    // mode and purpose repeat what the note's own fields already say.
    blo.SetRegistro(&nota);
    blo.SetTipo(tnNFe);
    blo.SetModo(mmEntrada);
    blo.SetFinalidade(TFinNFe::Devolucao);
    // The draft takes its number and key when it is emitted from the note list: one deleted or
    // never emitted leaves no number to void.
    blo.SetNumerarNaEmissao(true);
    // Runs after the last item was added and before saving, so the saved totals cover the whole
    // list.
    blo.CalcularTotais();
    const TReturnBoolean g = blo.Gravar();
    // The writer reports failure in its result; it is raised as an exception so that the steps
    // below do not run on a note that was not saved.
    if (g.HasError) {
        throw Exception(g.Mensage);
    }
    // Read after saving, when the note has its id.
    r.IdMovimentacao = nota.IdMovimentacao;

    // The seller gives back the commission of what came back, as an open debit due in a month.
    r.Comissao = ComissaoEstornada(venda, devolvidos);
    // The test is on the seller alone: a sale with a seller but a zero total still gets a debit,
    // of value 0.
    if (venda.IdVendedor != 0) {
        TComissaoDto c;
        c.IdVendedor = venda.IdVendedor;
        // addMonths keeps within the month's end: 31 January becomes the last day of February.
        c.DtBase = p.Hoje.addMonths(1);
        c.Tipo = QStringLiteral("D");
        c.Status = QStringLiteral("A");
        c.Valor = r.Comissao;
        c.Historico = QStringLiteral("Devolução Venda: ") + QString::number(venda.IdVenda);
        TComissaoBlo cb(&conexao);
        cb.SetComissao(&c);
        const TReturnBoolean gc = cb.Gravar();
        if (gc.HasError) {
            throw Exception(gc.Mensage);
        }
    }

    // A sale to nobody has no one to credit: no row is written and r.Credito stays 0.
    if (venda.IdPessoa > 0) {
        QStringList lista;
        for (const TItem &i : devolvidos) {
            // Item 3 with one and a half units returned adds "3|1.500, " to the history.
            lista << QString::number(i.Item) + QLatin1Char('|') + i.QtdeDevolvida.toFixed(3) + QStringLiteral(", ");
        }
        r.Credito = Credito(devolvidos);
        // The history is cut to 100 characters, so a long return loses its last items there; the
        // full quantities are in itens. The amount is bound as text with four decimals, which
        // keeps it exact.
        Devolucao_Executar(
            conexao,
            QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES "
                           "(:p, :d, 'C', :v, :h)"),
            {{QStringLiteral("p"), venda.IdPessoa},
             {QStringLiteral("d"), p.Hoje},
             {QStringLiteral("v"), r.Credito.toFixed(4)},
             {QStringLiteral("h"), (QStringLiteral("Devolução MOV: ") + QString::number(venda.IdMovimentacao) +
                                    QStringLiteral("ITENS: ") + lista.join(QString()))
                                       .left(100)}});
    }

    for (const TItem &i : devolvidos) {
        // Added in SQL to what the row holds, with NULL counted as 0: 4 returned before and 2 now
        // give 6, and LerItens then shows 4 of 10 remaining. The rows are still locked since the
        // check above, so no other return can come in between.
        Devolucao_Executar(conexao,
                           QStringLiteral("UPDATE itens SET qtdeDevolvida = COALESCE(qtdeDevolvida, 0) + :q WHERE "
                                          "idMovimentacao = :m AND idItem = :i"),
                           {{QStringLiteral("q"), i.QtdeDevolvida.toFixed(4)},
                            {QStringLiteral("m"), venda.IdMovimentacao},
                            {QStringLiteral("i"), i.Item}});
    }
    return r;
}

} // namespace Devolucao
