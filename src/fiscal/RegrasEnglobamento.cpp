/*
 * Turns a selection of sales coupons into one NF-e record. The selection is kept as text with one
 * marker per coupon, which the small functions test, extend, shrink and finally parse into ids,
 * while SqlCupons and SqlItensCupom build the queries that show the candidates. Gerar takes the
 * ids, locks and rechecks the coupons, nets and merges their items, writes the header, the
 * references and the taxed items, and flags the coupons as grouped. It opens no transaction of its
 * own and reports failures by exception after rows may already be written, so the caller must hold
 * a transaction and roll it back. The ICMS codes are read with the program-wide Empresa.CRT, which
 * must be set before.
 */
#include "fiscal/RegrasEnglobamento.h"

#include "core/CodeHelpers.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/uCalculo.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uSqlParametros.h"
#include "shell/UVariaveisGlobais.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <exception>

namespace RegrasEnglobamento {

namespace {

namespace P = uSqlParametros;

// The line break inside the text for the tax authority and between the prefix and the cause of a
// reference error.
const QString RegrasEnglobamento_Quebra = QStringLiteral("\r\n");

// Upper-case MM is the month in Qt's format; lower-case mm would print minutes. An invalid date
// gives an empty text.
QString RegrasEnglobamento_Data(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// ":c0, :c1, ..." for the ids, bound into `q` after prepare.
QString RegrasEnglobamento_Marcadores(int n)
{
    // For n = 0 the result is empty and "IN ()" would not be valid SQL, which is one reason why
    // Gerar refuses an empty selection first.
    QStringList m;
    for (int i = 0; i < n; ++i) {
        m << QStringLiteral(":c%1").arg(i);
    }
    return m.join(QStringLiteral(", "));
}

// The list must be as long as the n given to RegrasEnglobamento_Marcadores. Gerar binds the same
// list in the coupon read, the item read and the final update, so all three work on the same
// coupons.
void RegrasEnglobamento_LigarIds(QSqlQuery &q, const QList<qint64> &ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        q.bindValue(QStringLiteral(":c%1").arg(i), ids.at(i));
    }
}

// What is kept of a coupon row read under lock. The rows are copied out because the query object
// is prepared again for the next statement, while the text and the references still need them.
struct RegrasEnglobamento_Cupom
{
    qint64 Id = 0;
    QString TpNota;
    int NumNf = 0;
    QString Chave;
    QDate Data;
    // Same fallback as NumeroEcf.
    int Ecf = 1;
};

// One group becomes one item of the note. IdProduto and ValUn are its key; the amounts are sums
// over the coupon items, already reduced by what was returned.
struct RegrasEnglobamento_Grupo
{
    qint64 IdProduto = 0;
    Currency ValUn;
    Currency Qtde;
    Currency Acrescimo;
    Currency Outras;
    Currency Desconto;
    // A copy of the product's row, so it outlives the query that read it; products with several
    // prices carry it in each of their groups.
    QSqlRecord Produto;
};

// `pct` is in percent, not a fraction: a base of 200 at 18 gives 36. The result is left unrounded
// for further steps.
Currency RegrasEnglobamento_Pct(Currency base, Currency pct)
{
    return base * pct / Currency(100);
}

// Rounds to hundredths. It is applied to the figures that are stored, while the bases stay
// unrounded in between, so that rounding does not pile up.
Currency RegrasEnglobamento_R2(Currency v)
{
    return TCalculo::Arredondamento(v, -2);
}

} // namespace

// The leading space and the trailing comma are both part of the marker: " 12," is not found in "
// 112, 123,", whereas a bare "12" would match both. Changing this format breaks Escolhido, Remover
// and Ids together.
QString MarcaCupom(qint64 idMovimentacao)
{
    return QStringLiteral(" %1,").arg(idMovimentacao);
}

// A plain text search, so the selection must have been built by Incluir; "12,40" typed without the
// spaces would not be recognised here although Ids accepts it.
bool Escolhido(const QString &selecao, qint64 idMovimentacao)
{
    return selecao.contains(MarcaCupom(idMovimentacao));
}

// Adding a coupon twice leaves the text as it is, which keeps one marker per coupon; Remover
// relies on that. New markers go to the end.
QString Incluir(const QString &selecao, qint64 idMovimentacao)
{
    return Escolhido(selecao, idMovimentacao) ? selecao : selecao + MarcaCupom(idMovimentacao);
}

// Takes out the first occurrence only, enough because Incluir never adds a second. Removing 12
// from " 12, 40," leaves " 40,"; an id that is not there leaves the text unchanged.
QString Remover(const QString &selecao, qint64 idMovimentacao)
{
    QString s = selecao;
    const QString marca = MarcaCupom(idMovimentacao);
    const int pos = s.indexOf(marca);
    if (pos >= 0) {
        s.remove(pos, marca.size());
    }
    return s;
}

// Toggling twice restores the same set but not the same order: " 12, 40," toggled on 12 twice ends
// as " 40, 12,".
QString Alternar(const QString &selecao, qint64 idMovimentacao)
{
    return Escolhido(selecao, idMovimentacao) ? Remover(selecao, idMovimentacao) : Incluir(selecao, idMovimentacao);
}

// Parses the markers in the order they were chosen; an empty selection gives an empty list, which
// Gerar refuses.
QList<qint64> Ids(const QString &selecao)
{
    QList<qint64> ids;
    const QStringList partes = selecao.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &p : partes) {
        const QString t = p.trimmed();
        if (t.isEmpty()) {
            continue;
        }
        bool ok = false;
        const qint64 id = t.toLongLong(&ok);
        // A damaged selection stops the work instead of dropping the entry, since a silently
        // skipped coupon would be missing from the note.
        if (!ok || id <= 0) {
            throw Exception(QStringLiteral("TfrmEmglobamento: seleção de cupons inválida: %1").arg(t));
        }
        // Duplicates must go: the IN list returns a coupon once however often it is named, and
        // Gerar compares the number of rows with the number of ids.
        if (!ids.contains(id)) {
            ids << id;
        }
    }
    return ids;
}

// The WHERE conditions on type, grouping, state and direction are repeated in Gerar's check of
// each locked coupon; a change here has to be made there too. Both ends of the period are
// included.
TConsulta SqlCupons(const TFiltroCupons &filtro)
{
    TConsulta c;
    QStringList l;
    l << QStringLiteral("SELECT mo.idMovimentacao AS `ID`, mo.dtMovimentacao AS `Dt. Movimentação`, "
                        "mo.numNF AS `Núm. NF`, mo.nomePessoa AS `Cliente`, mo.totalLiquido AS `Total Líquido`, "
                        "mo.chaveNFe AS `Chave`, mo.tpNota AS `Tipo`")
      << QStringLiteral("FROM movimentacao mo")
      << QStringLiteral("WHERE mo.tpNota IN ('CF', 'CFe', 'NFCe') AND mo.englobamento = 'N' AND mo.stMov = 'E' "
                        "AND mo.modoMov = 'S'")
      << QStringLiteral("  AND mo.dtMovimentacao BETWEEN :inicio AND :fim");
    c.Parametros.insert(QStringLiteral("inicio"), filtro.Inicio);
    c.Parametros.insert(QStringLiteral("fim"), filtro.Fim);
    // No customer chosen does not mean all customers: the list then holds only coupons without
    // one, stored as either NULL or 0.
    if (filtro.IdPessoa > 0) {
        l << QStringLiteral("  AND mo.idPessoa = :idPessoa");
        c.Parametros.insert(QStringLiteral("idPessoa"), filtro.IdPessoa);
    } else {
        l << QStringLiteral("  AND (mo.idPessoa IS NULL OR mo.idPessoa = 0)");
    }
    if (filtro.IdProduto > 0) {
        // EXISTS rather than a join, so a coupon carrying the product on several items is still
        // listed once.
        l << QStringLiteral("  AND EXISTS (SELECT 1 FROM itens i WHERE i.idMovimentacao = mo.idMovimentacao "
                            "AND i.idProduto = :idProduto)");
        c.Parametros.insert(QStringLiteral("idProduto"), filtro.IdProduto);
    }
    l << QStringLiteral("ORDER BY mo.dtMovimentacao, mo.idMovimentacao");
    c.Sql = l.join(QLatin1Char('\n'));
    return c;
}

// The LEFT JOIN keeps items whose product is no longer registered, with an empty name. The
// quantity shown is the one sold; returns are deducted only in Gerar.
TConsulta SqlItensCupom(qint64 idMovimentacao)
{
    TConsulta c;
    c.Sql = QStringLiteral("SELECT i.idItem, i.idProduto, p.nome, i.qtde AS qtdeTotal, i.valUn, i.subTotal AS vTotal\n"
                           "FROM itens i LEFT JOIN produtos p ON p.idProduto = i.idProduto\n"
                           "WHERE i.idMovimentacao = :id AND i.cancelado = 'N'\n"
                           "ORDER BY i.idItem");
    c.Parametros.insert(QStringLiteral("id"), idMovimentacao);
    return c;
}

// Gerar does not call this: it stores whatever text arrives in `dados.InfCpl`.
QString TextoComplementar(TConexao &conexao, int crt)
{
    return CfgInfCplNFe(conexao, crt);
}

// "0003" gives 3; an empty, non-numeric, zero or negative series gives 1, so a reference to an ECF
// coupon always has a positive number.
int NumeroEcf(const QString &serie)
{
    bool ok = false;
    const int n = serie.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// Each step depends on the former: lock before reading items, totals before the text, text before
// the header, the header's id before references and items. `dados.Cupons` must hold no duplicates,
// as Ids delivers it.
TNotaEnglobada Gerar(TConexao &conexao, const TEnglobamento &dados)
{
    // Both refusals come before the first statement, so they leave no locks and no rows behind.
    if (dados.Cupons.isEmpty()) {
        throw Exception(QStringLiteral("Selecione pelo menos um cupom para gerar a nota."));
    }
    if (dados.IdNatOp <= 0) {
        throw Exception(QStringLiteral("Selecione uma Natureza de Operação"));
    }
    TNotaEnglobada nota;
    // One query object serves all the statements. Preparing the next one discards the current
    // result, which is why each result is copied into a list before going on.
    QSqlQuery q = P::NovaConsulta(conexao);
    // Decimal columns are fetched as text instead of double, so amounts do not pick up binary
    // rounding before they are read as Currency.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);

    // 1. The coupons again, locked until the end of the caller's transaction: a coupon grouped
    // on another workstation since the list was read is refused here, not grouped twice.
    P::Preparar(q, QStringLiteral("SELECT idMovimentacao, tpNota, numNF, chaveNFe, dtMovimentacao, serie, "
                                  "englobamento, stMov, modoMov FROM movimentacao WHERE idMovimentacao IN (") +
                       RegrasEnglobamento_Marcadores(dados.Cupons.size()) +
                       QStringLiteral(") ORDER BY dtMovimentacao, idMovimentacao FOR UPDATE"));
    RegrasEnglobamento_LigarIds(q, dados.Cupons);
    P::Executar(q);
    QList<RegrasEnglobamento_Cupom> cupons;
    while (q.next()) {
        RegrasEnglobamento_Cupom c;
        c.Id = q.value(0).toLongLong();
        c.TpNota = q.value(1).toString();
        c.NumNf = q.value(2).toInt();
        c.Chave = q.value(3).toString().trimmed();
        c.Data = q.value(4).toDate();
        c.Ecf = NumeroEcf(q.value(5).toString());
        // The same conditions as in SqlCupons, checked again on the locked row because the list
        // may be out of date by now.
        const bool disponivel = (c.TpNota == QLatin1String("CF") || c.TpNota == QLatin1String("CFe") ||
                                 c.TpNota == QLatin1String("NFCe")) &&
                                q.value(6).toString() == QLatin1String("N") &&
                                q.value(7).toString() == QLatin1String("E") &&
                                q.value(8).toString() == QLatin1String("S");
        if (!disponivel) {
            throw Exception(
                QStringLiteral("O cupom %1 não está mais disponível para englobamento (já foi englobado ou alterado).")
                    .arg(c.Id));
        }
        cupons << c;
    }
    // Fewer rows than ids means that a coupon was deleted since it was chosen.
    if (cupons.size() != dados.Cupons.size()) {
        throw Exception(QStringLiteral("Um dos cupons selecionados não existe mais."));
    }

    // 2. The text for the tax authority: the period and the coupons' numbers.
    QDate primeira;
    QDate ultima;
    QStringList coos;
    QStringList cfes;
    QStringList nfces;
    for (const RegrasEnglobamento_Cupom &c : cupons) {
        if (c.TpNota == QLatin1String("CFe")) {
            cfes << QString::number(c.NumNf);
        } else if (c.TpNota == QLatin1String("NFCe")) {
            nfces << QString::number(c.NumNf);
        } else {
            // Only CF can arrive here, as the availability check has let through no more than
            // three types.
            coos << QString::number(c.NumNf);
        }
        // An invalid date marks "none yet". The period in the text is that of the coupons
        // themselves, not the one searched.
        if (!primeira.isValid() || c.Data < primeira) {
            primeira = c.Data;
        }
        if (!ultima.isValid() || c.Data > ultima) {
            ultima = c.Data;
        }
    }
    QString fisco = QStringLiteral("NFe referente ao período de %1 a %2:")
                        .arg(RegrasEnglobamento_Data(primeira), RegrasEnglobamento_Data(ultima));
    if (!coos.isEmpty()) {
        fisco += RegrasEnglobamento_Quebra + QStringLiteral(" com os COOs: ") + coos.join(QStringLiteral(", "));
    }
    if (!cfes.isEmpty()) {
        fisco += RegrasEnglobamento_Quebra + QStringLiteral(" com os CFes: ") + cfes.join(QStringLiteral(", "));
    }
    if (!nfces.isEmpty()) {
        fisco += RegrasEnglobamento_Quebra + QStringLiteral(" com os NFCes: ") + nfces.join(QStringLiteral(", "));
    }

    // 3. The items, grouped by product and unit value, returned quantities netted.
    P::Preparar(q, QStringLiteral("SELECT i.idProduto, i.valUn, i.qtde, i.qtdeDevolvida, i.valAcrecimo, "
                                  "i.valOutrasDespesas, i.valDesconto FROM itens i WHERE i.cancelado = 'N' AND "
                                  "i.idMovimentacao IN (") +
                       RegrasEnglobamento_Marcadores(dados.Cupons.size()) +
                       QStringLiteral(") ORDER BY i.idProduto, i.valUn, i.idMovimentacao, i.idItem"));
    RegrasEnglobamento_LigarIds(q, dados.Cupons);
    P::Executar(q);
    QList<RegrasEnglobamento_Grupo> grupos;
    while (q.next()) {
        const qint64 idProduto = q.value(0).toLongLong();
        const Currency valUn = P::LerMoeda(q.value(1));
        const Currency qtde = P::LerMoeda(q.value(2));
        // Sold less returned: 10 sold and 2 returned count as 8.
        const Currency liquida = qtde - P::LerMoeda(q.value(3));
        // Comparing with the last group alone is enough only because the query is ordered by
        // product and unit value. Product 7 at 5.00, 5.00 and 5.50 gives two groups; without that
        // order the same key could open a second one.
        if (grupos.isEmpty() || grupos.last().IdProduto != idProduto || grupos.last().ValUn != valUn) {
            RegrasEnglobamento_Grupo g;
            g.IdProduto = idProduto;
            g.ValUn = valUn;
            grupos << g;
        }
        RegrasEnglobamento_Grupo &g = grupos.last();
        g.Qtde += liquida;
        // The amounts follow the quantity kept: a discount of 5.00 on 10 units with 2 returned
        // counts as 5.00 * 8 / 10 = 4.00. The test also prevents a division by zero.
        if (qtde > Currency()) {
            g.Acrescimo += P::LerMoeda(q.value(4)) * liquida / qtde;
            g.Outras += P::LerMoeda(q.value(5)) * liquida / qtde;
            g.Desconto += P::LerMoeda(q.value(6)) * liquida / qtde;
        }
    }
    // Groups returned in full make no item and must not count as a price in step 5. Walking
    // backwards keeps the indexes still to be visited valid after a removal.
    for (int i = grupos.size() - 1; i >= 0; --i) {
        if (grupos.at(i).Qtde <= Currency()) {
            grupos.removeAt(i);
        }
    }

    // 4. The products' tax profile, and the nature's first CFOP.
    P::Preparar(
        q, QStringLiteral("SELECT g.tipo, p.nome, p.un, p.ncm, p.origem, p.cstICMS, p.pRedICMS, p.pICMS, p.pAgrICMSST, "
                          "p.pRedICMSST, p.pICMSST, p.cstPIS, p.pPIS, p.cstCOFINS, p.pCOFINS, p.cstIPI, p.pIPI, "
                          "p.comb_cProdANP, p.comb_CODIF FROM produtos p LEFT JOIN grupo_produtos g ON "
                          "g.idgrupoProduto = p.idgrupoProduto WHERE p.idProduto = :id"));
    QHash<qint64, QSqlRecord> produtos;
    for (RegrasEnglobamento_Grupo &g : grupos) {
        // Each product is read once even when it has several groups; the prepared statement is
        // reused with a new id.
        if (!produtos.contains(g.IdProduto)) {
            q.bindValue(QStringLiteral(":id"), g.IdProduto);
            P::Executar(q);
            if (!q.next()) {
                throw Exception(QStringLiteral("Produto %1 não encontrado.").arg(g.IdProduto));
            }
            produtos.insert(g.IdProduto, q.record());
        }
        g.Produto = produtos.value(g.IdProduto);
    }
    P::Preparar(q, QStringLiteral("SELECT codCfop FROM cfops WHERE idNatOp = :idNatOp ORDER BY codCfop LIMIT 1"));
    q.bindValue(QStringLiteral(":idNatOp"), dados.IdNatOp);
    P::Executar(q);
    // A nature without a CFOP does not stop the note: the items are then written with a NULL
    // codCfop.
    const QVariant cfop = q.next() ? q.value(0) : QVariant();

    // 5. Several unit values of one product: a line each, in the order the products appear.
    QList<qint64> ordem;
    // The hash has no usable order, so `ordem` keeps the sequence of the products beside it.
    QHash<qint64, int> precos;
    for (const RegrasEnglobamento_Grupo &g : grupos) {
        if (!precos.contains(g.IdProduto)) {
            ordem << g.IdProduto;
        }
        // A missing entry starts at 0. As each group of a product has its own unit value, the
        // count is the number of different prices: groups at 5.00 and 5.50 give 2 and therefore a
        // line.
        precos[g.IdProduto] += 1;
    }
    for (qint64 id : ordem) {
        if (precos.value(id) > 1) {
            // The period named here is the searched one (`dados.Inicio` to `dados.Fim`), unlike
            // the first line of the text, which uses the coupons' first and last dates.
            fisco += RegrasEnglobamento_Quebra + QStringLiteral(" O PRODUTO ") +
                     produtos.value(id).value(QStringLiteral("nome")).toString() + QStringLiteral(" DE CÓDIGO ") +
                     QString::number(id) + QStringLiteral(", APRESENTA ") + QString::number(precos.value(id)) +
                     QStringLiteral(" PREÇOS DIFERENTES, DEVIDO A REAJUSTES SOFRIDOS NO PERÍODO DE ") +
                     RegrasEnglobamento_Data(dados.Inicio) + QStringLiteral(" À ") +
                     RegrasEnglobamento_Data(dados.Fim) + QStringLiteral(".");
        }
    }
    // Taken only now that the price lines are in, so the caller gets the same text as the header
    // stores.
    nota.InfAdFisco = fisco;

    // 6. The header, being assembled, with the customer's data when there is one.
    nota.IdMovimentacao = P::NovoId(conexao, QStringLiteral("movimentacao"));
    P::Preparar(q, QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, modoMov, stMov, dtMovimentacao, "
                                  "hrMovimentacao, dtEmissao, hrEmissao, idNatOp, infCpl, infAdFisco) VALUES (:id, "
                                  "'NFe', 'S', 'M', :data, :hora, :data, :hora, :idNatOp, :infCpl, :infAdFisco)"));
    q.bindValue(QStringLiteral(":id"), nota.IdMovimentacao);
    // Movement and emission share the one moment given by the caller, so the two dates and times
    // cannot differ.
    q.bindValue(QStringLiteral(":data"), P::Data(dados.Agora.date()));
    q.bindValue(QStringLiteral(":hora"), P::Hora(dados.Agora.time()));
    q.bindValue(QStringLiteral(":idNatOp"), dados.IdNatOp);
    q.bindValue(QStringLiteral(":infCpl"), P::Texto(dados.InfCpl));
    q.bindValue(QStringLiteral(":infAdFisco"), P::Texto(fisco));
    P::Executar(q);
    // Without a customer the header keeps its person fields unset.
    if (dados.IdPessoa > 0) {
        P::Preparar(q, QStringLiteral("UPDATE movimentacao m JOIN pessoas p ON p.idPessoa = :idPessoa LEFT JOIN "
                                      "cidades c ON c.codCidade = p.codCidade SET m.idPessoa = p.idPessoa, "
                                      "m.nomePessoa = p.razaoSocial, m.cpfCnpj = p.cpfCnpj, m.rgIe = p.rgIe, "
                                      "m.codcidade = p.codCidade, m.uf = c.uf, m.cidade = c.cidade, "
                                      "m.bairro = p.bairro, m.logradouro = p.logradouro, m.numero = p.numero, "
                                      "m.complemento = p.complemento, m.cep = p.cep, m.telefone = p.tel, "
                                      "m.emial = p.email WHERE m.idMovimentacao = :id"));
        q.bindValue(QStringLiteral(":idPessoa"), dados.IdPessoa);
        q.bindValue(QStringLiteral(":id"), nota.IdMovimentacao);
        P::Executar(q);
        // The header was inserted without a person, so a customer that exists always changes the
        // row; no row affected means the inner join on `pessoas` found none. The city is a LEFT
        // JOIN, so a customer without one still passes.
        if (q.numRowsAffected() < 1) {
            throw Exception(QStringLiteral("Cliente %1 não encontrado.").arg(dados.IdPessoa));
        }
    }

    // 7. One reference per coupon, by its kind.
    P::Preparar(q, QStringLiteral("INSERT INTO notas_referenciadas (idMovimentacao, tipo, modelo, refNFe, nECF, nCOO) "
                                  "VALUES (:id, :tipo, :modelo, :refNFe, :nECF, :nCOO)"));
    for (const RegrasEnglobamento_Cupom &c : cupons) {
        const bool ecf = c.TpNota == QLatin1String("CF");
        // CF gives tipo 3 with modelo 2, NFCe tipo 4 with modelo 65, and CFe tipo 5 with modelo
        // 59.
        const int tipo = ecf ? 3 : (c.TpNota == QLatin1String("NFCe") ? 4 : 5);
        q.bindValue(QStringLiteral(":id"), nota.IdMovimentacao);
        q.bindValue(QStringLiteral(":tipo"), tipo);
        q.bindValue(QStringLiteral(":modelo"), tipo == 3 ? 2 : (tipo == 4 ? 65 : 59));
        // A CF is referred to by ECF and coupon number, the other two by their key. The unused
        // fields are bound as NULL on each pass, so nothing of the previous coupon stays in the
        // reused statement.
        q.bindValue(QStringLiteral(":refNFe"), ecf ? QVariant() : QVariant(c.Chave));
        q.bindValue(QStringLiteral(":nECF"), ecf ? QVariant(c.Ecf) : QVariant());
        q.bindValue(QStringLiteral(":nCOO"), ecf ? QVariant(c.NumNf) : QVariant());
        try {
            P::Executar(q);
        } catch (const std::exception &e) {
            // The cause is kept after the prefix; the exception still leaves Gerar, so the note is
            // not completed without its references.
            throw Exception(QStringLiteral("TfrmEmglobamento.GerarNFReferenciadas: Erro ao Gerar Referências da NFe.") +
                            RegrasEnglobamento_Quebra + P::Mensagem(e));
        }
    }

    // 8. The items with their taxes.
    P::Preparar(q, QStringLiteral(
                       "INSERT INTO itens (idMovimentacao, idItem, tipo, idProduto, codCfop, qtde, valUn, subTotal, "
                       "valOutrasDespesas, valDesconto, orig, cstICMS, pRedICMS, bcICMS, pICMS, vICMS, pAgrICMSST, "
                       "pRedICMSST, bcICMSST, pICMSST, vICMSST, cstIPI, pIPI, cstPIS, bcPIS, pPIS, vPIS, cstCOFINS, "
                       "bcCOFINS, pCOFINS, vCOFINS, comb_cProdANP, comb_CODIF, cancelado) VALUES (:id, :idItem, "
                       ":tipo, :idProduto, :codCfop, :qtde, :valUn, :subTotal, :outras, :desconto, :orig, :cstICMS, "
                       ":pRedICMS, :bcICMS, :pICMS, :vICMS, :pAgrICMSST, :pRedICMSST, :bcICMSST, :pICMSST, :vICMSST, "
                       ":cstIPI, :pIPI, :cstPIS, :bcPIS, :pPIS, :vPIS, :cstCOFINS, :bcCOFINS, :pCOFINS, :vCOFINS, "
                       ":anp, :codif, 'N')"));
    int idItem = 0;
    for (const RegrasEnglobamento_Grupo &g : grupos) {
        const QSqlRecord &p = g.Produto;
        // Reads a column of the current product as an amount; the name must be one selected in
        // step 4.
        auto moeda = [&p](const char *c) { return P::LerMoeda(p.value(QLatin1String(c))); };
        // Computed from the merged quantity, not by adding up the coupons' own subtotals, so it
        // matches the quantity and unit value stored beside it.
        const Currency subTotal = TCalculo::ArredondamentoProduto(g.Qtde, g.ValUn, -2);
        // Example: subTotal 100, discount 10 and no extras give 90; a reduction of 10 % leaves 81,
        // and at 18 % the ICMS is 14.58.
        Currency base = subTotal + g.Acrescimo + g.Outras - g.Desconto;
        base = base - RegrasEnglobamento_Pct(base, moeda("pRedICMS"));
        const Currency bcIcms = RegrasEnglobamento_R2(base);
        // Taken from the unrounded base, not from bcIcms.
        const Currency vIcms = RegrasEnglobamento_R2(RegrasEnglobamento_Pct(base, moeda("pICMS")));
        // The ST base starts from the subtotal alone. Continuing the example with 40 % added and
        // no reduction: 140 at 18 % is 25.20, less the 14.58 of the item's own ICMS, gives 10.62.
        Currency baseSt = subTotal + RegrasEnglobamento_Pct(subTotal, moeda("pAgrICMSST"));
        baseSt = baseSt - RegrasEnglobamento_Pct(baseSt, moeda("pRedICMSST"));
        Currency vSt = RegrasEnglobamento_Pct(baseSt, moeda("pICMSST")) - vIcms;
        // Without an ST rate the subtraction would give a negative tax (0 - 14.58), so it stops at
        // zero.
        if (vSt < Currency()) {
            vSt = Currency();
        }
        const Currency bcSt = RegrasEnglobamento_R2(baseSt);
        vSt = RegrasEnglobamento_R2(vSt);
        const Currency vPis = RegrasEnglobamento_R2(RegrasEnglobamento_Pct(subTotal, moeda("pPIS")));
        const Currency vCofins = RegrasEnglobamento_R2(RegrasEnglobamento_Pct(subTotal, moeda("pCOFINS")));

        // The ICMS, PIS and COFINS fields the item's codes do not use go as zero.
        struct Campo
        {
            const char *nome;
            int indice;
            Currency valor;
            int cst;
        };
        // Read as the company's regime keeps it: under CRT 3 "100" is origin 1 with CST 00, and that
        // digit is the item's origin; a bare code takes the product's own.
        const QString origemProduto = p.value(QStringLiteral("origem")).toString().trimmed();
        const RegimeICMS::TCodigo codigoIcms =
            RegimeICMS::Ler(Empresa.CRT, p.value(QStringLiteral("cstICMS")).toString(), origemProduto);
        const int cstIcms = RegimeICMS::Numero(Empresa.CRT, p.value(QStringLiteral("cstICMS")).toString());
        // The origin in the code wins, then the product's own if valid; with neither, the column
        // is NULL.
        const QVariant orig = codigoIcms.Origem >= 0                    ? QVariant(codigoIcms.Origem)
                              : RegimeICMS::OrigemValida(origemProduto) ? QVariant(origemProduto.toInt())
                                                                        : QVariant();
        // An empty or non-numeric code becomes 0 here; this number only decides which fields are
        // used.
        const int cstPis = p.value(QStringLiteral("cstPIS")).toString().trimmed().toInt();
        const int cstCofins = p.value(QStringLiteral("cstCOFINS")).toString().trimmed().toInt();
        // Each row ties a placeholder to its field index for CSTUsesField, its value and the code
        // of the tax it belongs to. A placeholder must match the INSERT exactly. The IPI rate is
        // not in the table and is bound further down whatever its code.
        const Campo campos[] = {
            {":pRedICMS", 0, moeda("pRedICMS"), cstIcms},
            {":bcICMS", 1, bcIcms, cstIcms},
            {":pICMS", 2, moeda("pICMS"), cstIcms},
            {":vICMS", 3, vIcms, cstIcms},
            {":pRedICMSST", 4, moeda("pRedICMSST"), cstIcms},
            {":pAgrICMSST", 5, moeda("pAgrICMSST"), cstIcms},
            {":bcICMSST", 6, bcSt, cstIcms},
            {":pICMSST", 7, moeda("pICMSST"), cstIcms},
            {":vICMSST", 8, vSt, cstIcms},
            {":bcPIS", 21, subTotal, cstPis},
            {":pPIS", 22, moeda("pPIS"), cstPis},
            {":vPIS", 23, vPis, cstPis},
            {":bcCOFINS", 25, subTotal, cstCofins},
            {":pCOFINS", 26, moeda("pCOFINS"), cstCofins},
            {":vCOFINS", 27, vCofins, cstCofins},
        };
        for (const Campo &c : campos) {
            const bool usa = CSTUsesField(c.cst, c.indice, QStringLiteral("S"), false);
            // Zero is bound explicitly instead of skipping the field, since the statement is
            // reused and would otherwise carry the previous item's value.
            q.bindValue(QLatin1String(c.nome), P::Moeda(usa ? c.valor : Currency()));
        }
        q.bindValue(QStringLiteral(":id"), nota.IdMovimentacao);
        // Items are numbered from 1 without gaps, in the order of the groups.
        q.bindValue(QStringLiteral(":idItem"), ++idItem);
        q.bindValue(QStringLiteral(":tipo"), p.value(QStringLiteral("tipo")));
        q.bindValue(QStringLiteral(":idProduto"), g.IdProduto);
        q.bindValue(QStringLiteral(":codCfop"), cfop);
        q.bindValue(QStringLiteral(":qtde"), P::Moeda(g.Qtde));
        q.bindValue(QStringLiteral(":valUn"), P::Moeda(g.ValUn));
        q.bindValue(QStringLiteral(":subTotal"), P::Moeda(subTotal));
        // The INSERT has no column for the surcharge, so it is added to the other expenses: 2.00
        // and 3.00 are stored as 5.00. The ICMS base above already counts both.
        q.bindValue(QStringLiteral(":outras"), P::Moeda(g.Outras + g.Acrescimo));
        q.bindValue(QStringLiteral(":desconto"), P::Moeda(g.Desconto));
        q.bindValue(QStringLiteral(":orig"), orig);
        // The code is stored as the product has it; the number read from it serves only for
        // choosing the fields.
        q.bindValue(QStringLiteral(":cstICMS"), p.value(QStringLiteral("cstICMS")));
        q.bindValue(QStringLiteral(":cstIPI"), p.value(QStringLiteral("cstIPI")));
        q.bindValue(QStringLiteral(":pIPI"), P::Moeda(moeda("pIPI")));
        q.bindValue(QStringLiteral(":cstPIS"), p.value(QStringLiteral("cstPIS")));
        q.bindValue(QStringLiteral(":cstCOFINS"), p.value(QStringLiteral("cstCOFINS")));
        q.bindValue(QStringLiteral(":anp"), p.value(QStringLiteral("comb_cProdANP")));
        q.bindValue(QStringLiteral(":codif"), p.value(QStringLiteral("comb_CODIF")));
        P::Executar(q);
    }
    // The last number given is also the count of items written.
    nota.Itens = idItem;

    // 9. The coupons grouped.
    P::Preparar(q, QStringLiteral("UPDATE movimentacao SET englobamento = 'S' WHERE idMovimentacao IN (") +
                       RegrasEnglobamento_Marcadores(dados.Cupons.size()) + QStringLiteral(")"));
    // From here on SqlCupons no longer lists these coupons and another Gerar refuses them. The
    // flag belongs in the same transaction as the note: a rollback must free the coupons again.
    RegrasEnglobamento_LigarIds(q, dados.Cupons);
    P::Executar(q);
    return nota;
}

} // namespace RegrasEnglobamento
