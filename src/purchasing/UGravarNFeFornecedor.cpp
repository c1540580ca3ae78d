/*
 * Saves a supplier's electronic invoice, or one issued by the company itself, as a stock movement
 * with its items, referenced notes and payable installments. GravarNotaFornecedor first locks the
 * numbering row, refuses a note already imported and checks that every item has a product link and
 * a quantity, and only then starts writing. The movement is posted first because its id ties the
 * items, references and installments to it. Everything runs in one unit of work confirmed at the
 * very end: expected problems come back as a message, unexpected ones as exceptions. NotaPropria
 * decides whose note it is, which changes the direction, the nature of operation and the CFOP
 * used.
 */
#include "purchasing/UGravarNFeFornecedor.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/uCalculo.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "fiscal/uBloNatOp.h"
#include "fiscal/uSqlParametros.h"
#include "purchasing/uBloCfop.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <memory>

namespace P = uSqlParametros;

namespace {

// Reduces a document number to its ASCII letters and digits in capitals, so "12.abc/01-9" becomes
// "12ABC019" and two spellings of one number compare equal. Letters are kept, not only digits; the
// test below 128 drops accented letters and digits of other scripts.
QString UGravarNFeFornecedor_Documento(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

// The note's texts and the supplier's name and address go on the movement whole; a text its
// column cannot hold stops the save, naming the column.
void UGravarNFeFornecedor_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    SetTextoInteiro(*ds.FieldByName(QLatin1String(campo)), valor, QStringLiteral("Importação da NFe"));
}

void UGravarNFeFornecedor_Valor(TDataSet &ds, const char *campo, Currency valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsCurrency(valor);
}

int UGravarNFeFornecedor_Estoque(TConexao &c, bool entrada)
{
    // The setting is stored as text. A missing, blank or non-numeric value yields stock location 0
    // instead of stopping the import.
    bool ok = false;
    const int v = GetConfig(QStringLiteral("InfoGeral"),
                            entrada ? QStringLiteral("EstoquePadraoEnt") : QStringLiteral("EstoquePadraoSaida"),
                            QStringLiteral("0"), c)
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok ? v : 0;
}

// One link of the supplier together with the product data the items need. All of them are loaded
// once, before anything is written, so the item loop runs no query per line.
struct UGravarNFeFornecedor_Vinculo
{
    qint64 idProduto = 0;
    Currency fator;
    QString origemEnt, cstICMSEnt, cstPISEnt, cstCOFINSEnt, cstIPIEnt, cProdANP, CODIF, tipo;
};

// The datasets without the import's filters, whatever happens.
class UGravarNFeFornecedor_Devolver
{
public:
    explicit UGravarNFeFornecedor_Devolver(TDM1 &dm) : m_dm(dm) {}
    // Runs on every exit, including the early returns that only set a message, so the shared
    // datasets do not keep the import's filter for the next user of them.
    ~UGravarNFeFornecedor_Devolver()
    {
        // Nothing may be thrown out of a destructor, hence the catch around the condition's
        // removal; the closing below then still takes place.
        try {
            SQLRemoveWhere(*m_dm.zqMovimentacao, false);
        } catch (...) {
            // closed before: nothing to undo
        }
        m_dm.zqItens->Close();
        m_dm.zqNotasReferenciadas->Close();
        m_dm.zqMovimentacao->Close();
    }

private:
    TDM1 &m_dm;
};

} // namespace

bool NotaPropria(const TNFeFornecedor &nota, const QString &cnpjEmpresa)
{
    // Without a company document no note counts as own; otherwise an emitter without a document
    // would equal it, both being empty.
    const QString empresa = UGravarNFeFornecedor_Documento(cnpjEmpresa);
    return !empresa.isEmpty() && UGravarNFeFornecedor_Documento(nota.CnpjEmitente) == empresa;
}

TReturnBoolean GravarNotaFornecedor(TDM1 &dm, const TNFeFornecedor &nota, const TEscolhasImportacaoNFe &escolhas)
{
    TReturnBoolean r;
    // Starts out as a failure, so each early return needs to set only its message; the flags are
    // turned around after the commit.
    r.HasError = true;
    r.Value = false;
    TConexao &c = *dm.ZConnection;
    const bool propria = NotaPropria(nota, Empresa.CNPJ);
    const QString cnpjEmitente = UGravarNFeFornecedor_Documento(nota.CnpjEmitente);

    // Created before the guard and therefore destroyed after it: the datasets are closed while the
    // unit still exists. A return or exception before Confirmar leaves the unit unconfirmed.
    TUnidadeTrabalho unidade(c);
    UGravarNFeFornecedor_Devolver devolver(dm);

    // The numbering row is locked until the commit: two workstations importing the same note
    // take turns here, and the second finds the first's movement below.
    QSqlQuery q = P::NovaConsulta(c);
    P::Preparar(q, QStringLiteral("SELECT idAidf FROM aidfs WHERE especie = :especie ORDER BY idAidf LIMIT 1 FOR UPDATE"));
    q.bindValue(QStringLiteral(":especie"), QStringLiteral("NFE"));
    P::Executar(q);
    // Without a numbering row there is no lock to take and no idAidf for the movement, so the
    // import cannot go on.
    if (!q.next()) {
        r.Mensage = QStringLiteral("AIDF NFe não cadastrada.");
        return r;
    }
    const qint64 idAidf = P::LerInteiro(q.value(0));

    // This count has to come after the lock: taken earlier, two workstations could both read zero
    // and both import the note.
    P::Preparar(q, QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = :chave"));
    q.bindValue(QStringLiteral(":chave"), nota.Chave);
    P::Executar(q);
    if (q.next() && P::LerInteiro(q.value(0)) > 0) {
        r.Mensage = QStringLiteral("NFe já importada.");
        return r;
    }

    // Every item must have a link and a quantity before anything is written.
    QSqlQuery v = P::NovaConsulta(c);
    // The conversion factor is a decimal that gets multiplied into quantities, so it is read
    // without a detour through floating point.
    v.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Links are found through the supplier's document, not a person id, so those of several
    // registrations with the same document are pooled. The stored cpfCnpj is only capitalised
    // here, so it must be held without punctuation to match. The sort order makes the oldest link
    // id come first, which decides between repeated codes below.
    P::Preparar(v, QStringLiteral("SELECT fp.codFornecedor, fp.idProduto, fp.fatorConversao, pr.origemEnt, pr.cstICMSEnt,\n"
                                  "  pr.cstPISEnt, pr.cstCOFINSEnt, pr.cstIPIEnt, pr.comb_cProdANP, pr.comb_CODIF, g.tipo\n"
                                  "FROM fornecedor_produtos fp\n"
                                  "INNER JOIN pessoas p ON p.idPessoa = fp.idPessoa\n"
                                  "INNER JOIN produtos pr ON pr.idProduto = fp.idProduto\n"
                                  "LEFT JOIN grupo_produtos g ON g.idgrupoProduto = pr.idgrupoProduto\n"
                                  "WHERE UPPER(p.cpfCnpj) = :cnpj\n"
                                  "ORDER BY fp.idFornecedorProduto"));
    v.bindValue(QStringLiteral(":cnpj"), cnpjEmitente);
    P::Executar(v);
    QHash<QString, UGravarNFeFornecedor_Vinculo> vinculos;
    while (v.next()) {
        // Exactly as the supplier writes it, as the import lists the codes still to be linked:
        // "ab1" and "AB1" are two codes (cProd is free text in the NF-e layout), each with its
        // own product.
        const QString codigo = P::LerTexto(v.value(0));
        if (vinculos.contains(codigo)) {
            continue; // the first row found counts
        }
        UGravarNFeFornecedor_Vinculo l;
        l.idProduto = P::LerInteiro(v.value(1));
        l.fator = P::LerMoeda(v.value(2));
        l.origemEnt = P::LerTexto(v.value(3));
        l.cstICMSEnt = P::LerTexto(v.value(4));
        l.cstPISEnt = P::LerTexto(v.value(5));
        l.cstCOFINSEnt = P::LerTexto(v.value(6));
        l.cstIPIEnt = P::LerTexto(v.value(7));
        l.cProdANP = P::LerTexto(v.value(8));
        l.CODIF = P::LerTexto(v.value(9));
        l.tipo = P::LerTexto(v.value(10));
        vinculos.insert(codigo, l);
    }
    // A complete pass over the items before the first write, so the user learns of a missing link
    // without a half-built movement. The item loop further down relies on it.
    for (const TNFeFornecedorItem &it : nota.Itens) {
        const auto l = vinculos.constFind(it.cProd);
        if (l == vinculos.constEnd()) {
            r.Mensage = QStringLiteral("O produto %1 (%2) da NFe %3 não está vinculado a um produto cadastrado.")
                            .arg(it.cProd, it.xProd)
                            .arg(nota.nNF);
            return r;
        }
        // A complementary note (finNFe 2) adds a price or tax value to goods already received:
        // its lines may carry no quantity, and become value without stock.
        const bool semQuantidade = nota.finNFe == 2 && it.qCom == Currency();
        // The converted quantity is tested as well, because it later divides the line's value: 10
        // units with a factor of 0 would become 0 in stock. On a complementary note only a
        // quantity of exactly zero is let through; a negative one still stops.
        if (!semQuantidade && (it.qCom <= Currency() || (it.qCom * l->fator) <= Currency())) {
            r.Mensage = QStringLiteral("O produto %1 (%2) da NFe %3 não tem quantidade.").arg(it.cProd, it.xProd).arg(nota.nNF);
            return r;
        }
    }

    // Nature of operation.
    TNatOpBlo natOp(&c);
    // Zero means that no nature was found. For an own note one is then created below; for a
    // received note the movement is saved with 0.
    int idNatOp = 0;
    if (propria) {
        // The first item's CFOP speaks for the whole note. Without items, or with an empty code,
        // the search is skipped and a nature is created from the note's text.
        const QString cfop = nota.Itens.isEmpty() ? QString() : nota.Itens.first().CFOP;
        if (!cfop.isEmpty() && natOp.SelectByCFOP(cfop)) {
            idNatOp = natOp.Registro()->IdNatOp;
        }
        if (idNatOp == 0) {
            // The record is cleared before it is filled, since the search above used the same
            // object. Its id is read only after Gravar, when the record has one.
            natOp.Clear();
            TNatOpDto &n = *natOp.Registro();
            n.Descricao = nota.natOp;
            n.AlteraProduto = QStringLiteral("S");
            // In the NF-e layout tpNF 1 is an outgoing note and 0 an incoming one, seen from the
            // issuer, which here is the company itself.
            n.Tipo = nota.tpNF == 1 ? QStringLiteral("S") : QStringLiteral("E");
            natOp.Gravar();
            idNatOp = n.IdNatOp;
        }
        TCfopBlo cfops(&c);
        // Ties every CFOP of the note to the nature just settled, so that a later note with one of
        // these codes finds it by the search above. Codes already pointing there are not written
        // again.
        for (const TNFeFornecedorItem &it : nota.Itens) {
            if (it.CFOP.isEmpty()) {
                continue;
            }
            if (TCfopDto *dto = cfops.SelectByCFOP(it.CFOP)) {
                if (dto->fIdNatOp != idNatOp) {
                    dto->fIdNatOp = idNatOp;
                    cfops.Gravar();
                }
            } else {
                // A code the table does not know yet joins it under the note's nature.
                auto novo = std::make_unique<TCfopDto>(false);
                novo->fCodCfop = it.CFOP.left(4);
                novo->fIdNatOp = idNatOp;
                novo->fDescricao = nota.natOp;
                // Ownership passes to cfops here, so novo must not be used afterwards.
                cfops.SetDto(std::move(novo));
                cfops.Gravar();
            }
        }
    } else if (natOp.SelectById(escolhas.IdNatOp)) {
        // For a received note the nature is the user's choice. The id is taken from the record
        // found, so a choice that no longer exists leaves 0 instead of a dangling reference.
        idNatOp = natOp.Registro()->IdNatOp;
    }

    // Person: the emitter, also for an own note.
    QSqlQuery pq = P::NovaConsulta(c);
    P::Preparar(pq, QStringLiteral("SELECT p.idPessoa, p.cpfCnpj, p.rgIe, p.razaoSocial, p.codCidade, c.uf, c.cidade,\n"
                                   "  p.bairro, p.logradouro, p.numero, p.complemento, p.cep, p.tel\n"
                                   "FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade\n"
                                   "WHERE UPPER(p.cpfCnpj) = :cnpj ORDER BY p.idPessoa LIMIT 1"));
    pq.bindValue(QStringLiteral(":cnpj"), cnpjEmitente);
    P::Executar(pq);
    // The query stays positioned on this row, and the lambda reads from it by column number in the
    // order of the SELECT list. For an unregistered emitter every text is empty and the person's
    // id is 0.
    const bool temPessoa = pq.next();
    auto pessoa = [&](int i) { return temPessoa ? P::LerTexto(pq.value(i)) : QString(); };
    const qint64 idPessoa = temPessoa ? P::LerInteiro(pq.value(0)) : 0;

    // Mode and stock location.
    const bool entrada = propria ? nota.tpNF == 0 : nota.tpNF == 1;
    const int idEstoque = UGravarNFeFornecedor_Estoque(c, entrada);

    TDataSet &m = *dm.zqMovimentacao;
    // The false condition opens the table without loading any movement, since this code only
    // appends.
    if (!AddSQLCondition(m, QStringLiteral("(1=2)"))) {
        throw Exception(QStringLiteral("Não foi possível abrir as movimentações."));
    }
    m.Append();
    AplicarPadroesColunas(m, c, QStringLiteral("movimentacao"));
    UGravarNFeFornecedor_Texto(m, "stMov", QStringLiteral("M"));
    UGravarNFeFornecedor_Texto(m, "modoMov", entrada ? QStringLiteral("E") : QStringLiteral("S"));
    UGravarNFeFornecedor_Texto(m, "tpNota", QStringLiteral("NFe"));
    m.FieldByName(QStringLiteral("numNF"))->SetAsInteger(nota.nNF);
    UGravarNFeFornecedor_Texto(m, "docProprio", propria ? QStringLiteral("S") : QStringLiteral("N"));
    UGravarNFeFornecedor_Texto(m, "especie", QStringLiteral("NFE"));
    m.FieldByName(QStringLiteral("idAidf"))->SetAsInt64(idAidf);
    UGravarNFeFornecedor_Texto(m, "aidf", QStringLiteral("NFE"));
    m.FieldByName(QStringLiteral("idOperador"))->SetAsInteger(IdOperadorLogado.toInt());
    m.FieldByName(QStringLiteral("idPessoa"))->SetAsInt64(idPessoa);
    m.FieldByName(QStringLiteral("idNatOp"))->SetAsInteger(idNatOp);
    UGravarNFeFornecedor_Texto(m, "chaveNFe", nota.Chave);
    // The times as the note gives them: dhSaiEnt and dhEmi carry theirs since layout 3.10 (the
    // issuer's local time, as its dates), and midnight for them lost the supplier's 09:30. The
    // older layout's only time is hSaiEnt, which both take as before.
    const QDateTime movimento = nota.DataHoraMovimentacao();
    m.FieldByName(QStringLiteral("dtMovimentacao"))->SetValue(movimento.date());
    m.FieldByName(QStringLiteral("hrMovimentacao"))->SetValue(movimento.time());
    m.FieldByName(QStringLiteral("dtEmissao"))->SetValue(nota.DataEmissao());
    m.FieldByName(QStringLiteral("hrEmissao"))
        ->SetValue(nota.HoraSaidaEntrada.isValid() ? nota.HoraSaidaEntrada : nota.DataHoraEmissao.time());
    UGravarNFeFornecedor_Texto(m, "serie", QString::number(nota.serie));
    m.FieldByName(QStringLiteral("finNFe"))->SetAsInteger(nota.finNFe);
    // Name, document and address come from the person's registration found above, not from the
    // emitter data in the note, and are copied into the movement as they are at this moment.
    UGravarNFeFornecedor_Texto(m, "cpfCnpj", pessoa(1));
    UGravarNFeFornecedor_Texto(m, "rgIe", pessoa(2));
    UGravarNFeFornecedor_Texto(m, "nomePessoa", pessoa(3));
    UGravarNFeFornecedor_Texto(m, "codcidade", pessoa(4));
    UGravarNFeFornecedor_Texto(m, "uf", pessoa(5));
    UGravarNFeFornecedor_Texto(m, "cidade", pessoa(6));
    UGravarNFeFornecedor_Texto(m, "bairro", pessoa(7));
    UGravarNFeFornecedor_Texto(m, "logradouro", pessoa(8));
    UGravarNFeFornecedor_Texto(m, "numero", pessoa(9));
    UGravarNFeFornecedor_Texto(m, "complemento", pessoa(10));
    UGravarNFeFornecedor_Texto(m, "cep", pessoa(11));
    UGravarNFeFornecedor_Texto(m, "telefone", pessoa(12));
    // The totals are taken as the note states them and are not summed again from the items, so
    // they stay equal to the fiscal document even where line roundings differ.
    UGravarNFeFornecedor_Valor(m, "totalBruto", nota.vProd);
    UGravarNFeFornecedor_Valor(m, "valDesconto", nota.vDesc);
    UGravarNFeFornecedor_Valor(m, "totalLiquido", nota.vNF);
    UGravarNFeFornecedor_Valor(m, "valOutrasDespesas", nota.vOutro);
    UGravarNFeFornecedor_Valor(m, "valFrete", nota.vFrete);
    UGravarNFeFornecedor_Valor(m, "valSeguro", nota.vSeg);
    UGravarNFeFornecedor_Valor(m, "bcICMS", nota.vBC);
    UGravarNFeFornecedor_Valor(m, "valICMS", nota.vICMS);
    UGravarNFeFornecedor_Valor(m, "bcICMSST", nota.vBCST);
    UGravarNFeFornecedor_Valor(m, "valICMSST", nota.vST);
    UGravarNFeFornecedor_Valor(m, "valFCP", nota.vFCP);
    UGravarNFeFornecedor_Valor(m, "valFCPST", nota.vFCPST);
    UGravarNFeFornecedor_Valor(m, "valFCPSTRet", nota.vFCPSTRet);
    UGravarNFeFornecedor_Valor(m, "valPIS", nota.vPIS);
    UGravarNFeFornecedor_Valor(m, "valCOFINS", nota.vCOFINS);
    UGravarNFeFornecedor_Valor(m, "valIPI", nota.vIPI);
    // The note's own freight mode, for a received note too: the EFD ICMS/IPI reports an entry's
    // freight indicator as its document gives it (Guia Prático, register C100, field IND_FRT),
    // and "9" (no freight) for every received note lost the supplier's choice.
    m.FieldByName(QStringLiteral("modFrete"))->SetAsInteger(nota.modFrete);
    // The volume group is optional in the note; without it these columns keep what the append and
    // the column defaults gave them.
    if (nota.Volume) {
        UGravarNFeFornecedor_Texto(m, "qtdeVolumes", nota.Volume->qVol);
        UGravarNFeFornecedor_Texto(m, "especieVolumes", nota.Volume->esp);
        UGravarNFeFornecedor_Texto(m, "marcaVolumes", nota.Volume->marca);
        UGravarNFeFornecedor_Valor(m, "pesoL", nota.Volume->pesoL);
        UGravarNFeFornecedor_Valor(m, "pesoB", nota.Volume->pesoB);
        UGravarNFeFornecedor_Texto(m, "numeracaoVolumes", nota.Volume->nVol);
    }
    UGravarNFeFornecedor_Texto(m, "infAdFisco", nota.infAdFisco);
    UGravarNFeFornecedor_Texto(m, "infCpl", nota.infCpl);
    m.Post();
    // The id is known only after Post, and every dependent row below needs it, so a movement
    // without one stops the import.
    const qint64 idMov = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    if (idMov <= 0) {
        throw Exception(QStringLiteral("A movimentação não recebeu um código."));
    }

    TDataSet &i = *dm.zqItens;
    i.Open();
    int numero = 0;
    for (const TNFeFornecedorItem &it : nota.Itens) {
        // operator[] would silently insert an empty link for an unknown code; the check pass above
        // guarantees that each code is present.
        const UGravarNFeFornecedor_Vinculo &l = vinculos[it.cProd];
        // Converts the supplier's unit into the stock unit: 10 boxes with factor 12 enter as 120
        // pieces, and a line value of 600.00 then gives a unit value of 5.00.
        const Currency qtde = it.qCom * l.fator;
        i.Append();
        AplicarPadroesColunas(i, c, QStringLiteral("itens"));
        i.FieldByName(QStringLiteral("idMovimentacao"))->SetAsInt64(idMov);
        i.FieldByName(QStringLiteral("idItem"))->SetAsInteger(++numero);
        i.FieldByName(QStringLiteral("idProduto"))->SetAsInt64(l.idProduto);
        i.FieldByName(QStringLiteral("idEstoque"))->SetAsInteger(idEstoque);
        UGravarNFeFornecedor_Texto(i, "tipo", l.tipo);
        UGravarNFeFornecedor_Valor(i, "qtde", qtde);
        // The CFOP on a received note describes the supplier's sale, so the user's code for the
        // entry replaces it on every line; an own note keeps the code of each item.
        UGravarNFeFornecedor_Texto(i, "codCfop", propria ? it.CFOP : escolhas.CodCfop);
        // The exact quotient brought once to four decimals, ties to even (the ABNT rule); a
        // complement's line without quantity keeps its value in the line total alone.
        UGravarNFeFornecedor_Valor(i, "valUn", qtde > Currency() ? it.vProd / qtde : Currency());
        UGravarNFeFornecedor_Valor(i, "subTotal", it.vProd);
        UGravarNFeFornecedor_Valor(i, "valFrete", it.vFrete);
        UGravarNFeFornecedor_Valor(i, "valSeguro", it.vSeg);
        UGravarNFeFornecedor_Valor(i, "valDesconto", it.vDesc);
        UGravarNFeFornecedor_Valor(i, "valOutrasDespesas", it.vOutro);
        UGravarNFeFornecedor_Texto(i, "infAdicionais", it.infAdProd);
        UGravarNFeFornecedor_Valor(i, "pRedICMS", it.pRedBC);
        UGravarNFeFornecedor_Valor(i, "bcICMS", it.vBC);
        UGravarNFeFornecedor_Valor(i, "pICMS", it.pICMS);
        UGravarNFeFornecedor_Valor(i, "vICMS", it.vICMS);
        UGravarNFeFornecedor_Valor(i, "pAgrICMSST", it.pMVAST);
        UGravarNFeFornecedor_Valor(i, "pRedICMSST", it.pRedBCST);
        UGravarNFeFornecedor_Valor(i, "bcICMSST", it.vBCST);
        UGravarNFeFornecedor_Valor(i, "pICMSST", it.pICMSST);
        UGravarNFeFornecedor_Valor(i, "vICMSST", it.vICMSST);
        UGravarNFeFornecedor_Valor(i, "bcFCP", it.vBCFCP);
        UGravarNFeFornecedor_Valor(i, "pFCP", it.pFCP);
        UGravarNFeFornecedor_Valor(i, "vFCP", it.vFCP);
        UGravarNFeFornecedor_Valor(i, "bcFCPST", it.vBCFCPST);
        UGravarNFeFornecedor_Valor(i, "pFCPST", it.pFCPST);
        UGravarNFeFornecedor_Valor(i, "vFCPST", it.vFCPST);
        UGravarNFeFornecedor_Valor(i, "bcFCPSTRet", it.vBCFCPSTRet);
        // The rate is used as given when there is one. Otherwise it is worked out from the
        // retained value and its base, but only with a base above zero, as there is nothing to
        // divide by otherwise.
        if (it.pFCPSTRet > Currency()) {
            UGravarNFeFornecedor_Valor(i, "pFCPSTRet", it.pFCPSTRet);
        } else if (it.vBCFCPSTRet > Currency()) {
            UGravarNFeFornecedor_Valor(i, "pFCPSTRet",
                                       TCalculo::ArredondamentoPercentual(it.vFCPSTRet, it.vBCFCPSTRet, -2));
        }
        UGravarNFeFornecedor_Valor(i, "vFCPSTRet", it.vFCPSTRet);
        UGravarNFeFornecedor_Valor(i, "bcPIS", it.bcPIS);
        UGravarNFeFornecedor_Valor(i, "pPIS", it.pPIS);
        UGravarNFeFornecedor_Valor(i, "vPIS", it.vPIS);
        UGravarNFeFornecedor_Valor(i, "bcCOFINS", it.bcCOFINS);
        UGravarNFeFornecedor_Valor(i, "pCOFINS", it.pCOFINS);
        UGravarNFeFornecedor_Valor(i, "vCOFINS", it.vCOFINS);
        UGravarNFeFornecedor_Valor(i, "bcIPI", it.bcIPI);
        UGravarNFeFornecedor_Valor(i, "pIPI", it.pIPI);
        UGravarNFeFornecedor_Valor(i, "vIPI", it.vIPI);
        // The choice affects only the origin and the tax situation codes. Bases, rates and amounts
        // above come from the note in both cases.
        if (escolhas.ImpostosDoCadastro) {
            i.FieldByName(QStringLiteral("orig"))->SetAsInteger(l.origemEnt.toInt());
            UGravarNFeFornecedor_Texto(i, "cstICMS", l.cstICMSEnt);
            UGravarNFeFornecedor_Texto(i, "cstPIS", l.cstPISEnt);
            UGravarNFeFornecedor_Texto(i, "cstCOFINS", l.cstCOFINSEnt);
            UGravarNFeFornecedor_Texto(i, "cstIPI", l.cstIPIEnt);
        } else {
            i.FieldByName(QStringLiteral("orig"))->SetAsInteger(it.orig.toInt());
            // An item carries either a CST or, under Simples Nacional, a CSOSN. The CST is stored
            // with the origin digit in front, so origin "0" and CST "60" become "060"; the CSOSN
            // is stored alone.
            UGravarNFeFornecedor_Texto(i, "cstICMS", it.CST.isEmpty() ? it.CSOSN : it.orig + it.CST);
            UGravarNFeFornecedor_Texto(i, "cstPIS", it.cstPIS);
            UGravarNFeFornecedor_Texto(i, "cstCOFINS", it.cstCOFINS);
            UGravarNFeFornecedor_Texto(i, "cstIPI", it.cstIPI);
        }
        // The fuel codes come from the registered product whichever source was chosen for the tax
        // codes.
        UGravarNFeFornecedor_Texto(i, "comb_cProdANP", l.cProdANP);
        UGravarNFeFornecedor_Texto(i, "comb_CODIF", l.CODIF);
        i.Post();
    }

    TDataSet &nr = *dm.zqNotasReferenciadas;
    nr.Open();
    for (const TNFeFornecedorReferencia &ref : nota.Referencias) {
        nr.Append();
        nr.FieldByName(QStringLiteral("idMovimentacao"))->SetAsInt64(idMov);
        bool ok = false;
        // Parsed ahead of the branches because the result decides between the last two: an access
        // key makes the reference type 1, a missing or non-positive nECF type 2, and a positive
        // one type 3.
        const int nECF = ref.nECF.toInt(&ok);
        if (!ref.refNFe.trimmed().isEmpty()) {
            nr.FieldByName(QStringLiteral("tipo"))->SetAsInteger(1);
            UGravarNFeFornecedor_Texto(nr, "refNFe", ref.refNFe);
        } else if (!ok || nECF < 1) {
            nr.FieldByName(QStringLiteral("tipo"))->SetAsInteger(2);
            UGravarNFeFornecedor_Texto(nr, "cUF", ref.cUF);
            // AAMM holds a two-digit year and the month, so "1905" becomes 1 May 2019. Empty or
            // malformed text yields month 0 or another impossible date, which is invalid, and the
            // column is then left unset.
            const QDate mes(2000 + ref.AAMM.left(2).toInt(), ref.AAMM.mid(2, 2).toInt(), 1);
            if (mes.isValid()) {
                nr.FieldByName(QStringLiteral("dtEmissao"))->SetValue(mes);
            }
            UGravarNFeFornecedor_Texto(nr, "CNPJ", ref.CNPJ);
            nr.FieldByName(QStringLiteral("modelo"))->SetAsInteger(1);
            UGravarNFeFornecedor_Texto(nr, "serie", ref.serie);
            UGravarNFeFornecedor_Texto(nr, "nNF", ref.nNF);
        } else {
            nr.FieldByName(QStringLiteral("tipo"))->SetAsInteger(3);
            nr.FieldByName(QStringLiteral("modelo"))->SetAsInteger(59);
            nr.FieldByName(QStringLiteral("nECF"))->SetAsInteger(nECF);
            nr.FieldByName(QStringLiteral("nCOO"))->SetAsInteger(ref.nCOO.toInt());
        }
        nr.Post();
    }

    // Payables arise only from goods received on a supplier's outgoing note that lists
    // installments, and only if the user chose a cash box, a payment type and an account. If one
    // of these is missing, the note is still imported, just without financial entries.
    if (!propria && nota.tpNF == 1 && !nota.Duplicatas.isEmpty() && escolhas.IdCaixa > 0 &&
        !escolhas.CodTipoPg.isEmpty() && !escolhas.CodContasCaixa.isEmpty()) {
        // One object serves all installments: the fields set here are common to them, and the loop
        // changes only number, due date and value before each posting.
        TLancamento lanc(&dm);
        lanc.SetOrigem(toMovimentacao);
        lanc.SetTipo(tcDebito);
        lanc.SetIdOrigem(idMov);
        lanc.SetIdPessoa(qint32(idPessoa));
        lanc.SetIdOperador(IdOperadorLogado.toInt());
        lanc.SetIdCaixa(escolhas.IdCaixa);
        lanc.SetCodContasCaixa(escolhas.CodContasCaixa);
        lanc.SetCodTipoPg(escolhas.CodTipoPg);
        lanc.SetQtdeParcelas(int(nota.Duplicatas.size()));
        lanc.SetHistorico(QStringLiteral("NFe: ") + QString::number(nota.nNF));
        lanc.SetDtLancamento(QDateTime::currentDateTime());
        int parcela = 0;
        for (const TNFeFornecedorDuplicata &d : nota.Duplicatas) {
            // Installments are numbered from 1 in the order of the note, so three of them run from
            // 1 to 3 against the quantity of 3 set above.
            lanc.SetParcela(++parcela);
            lanc.SetDtVencimento(d.dVenc);
            lanc.SetValor(d.vDup);
            lanc.Lancar(scAberto, false);
        }
    }

    // The only commit of the import. The result is turned into a success after it, so a commit
    // that raises is never reported as a saved note.
    unidade.Confirmar();
    r.HasError = false;
    r.Value = true;
    return r;
}
