/*
 * Saves stock movements through two shared datasets, reads stock under row locks for checks made
 * at saving time, and builds the lines of a transfer receipt. A write posts the movement row first
 * because its key goes into every item row, and it reaches the totals only after the items are
 * summed. A transfer check locks the stock rows before it reads them, so the figures compared are
 * those the caller then writes against. The locks last only as long as the caller's transaction,
 * so check and write belong in the same one. The packing list is reached through one replaceable
 * hook that lives for the whole process.
 */
#include "stock/UMovimentoEstoque.h"

#include "core/UGancho.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "stock/uEstoque.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <algorithm>

namespace UMovimentoEstoque_ {

// What a write opened of the shared datasets, closed again whatever happens.
class Abertos
{
public:
    Abertos(TDataSet &mov, TDataSet &itens) : m_mov(mov), m_itens(itens) {}
    ~Abertos()
    {
        // Destructors are noexcept by default, and this one may run while another exception
        // unwinds the stack, so an exception leaving it would end the program.
        try {
            if (m_itensAbertos) {
                m_itens.Close();
            }
            if (m_movAberto) {
                SQLRemoveWhere(m_mov, false);
            }
        } catch (...) {
            // Closing a dataset that failed to open has nothing left to undo.
        }
    }
    void AbrirMovimento()
    {
        // A dataset that is already open belongs to someone else: it is used as it stands, and the
        // flag stays false so the destructor leaves it open.
        if (m_mov.Active()) {
            return;
        }
        // Set before the opening is tried, so that a failure halfway is undone by the destructor
        // too.
        m_movAberto = true;
        // The condition is false for every row, so the dataset opens ready for appending without
        // loading existing movements.
        if (!AddSQLCondition(m_mov, QStringLiteral("(1=2)"))) {
            throw Exception(QStringLiteral("Não foi possível abrir as movimentações."));
        }
    }
    void AbrirItens()
    {
        if (!m_itens.Active()) {
            m_itensAbertos = true;
            m_itens.Open();
        }
    }

private:
    TDataSet &m_mov;
    TDataSet &m_itens;
    bool m_movAberto = false;
    bool m_itensAbertos = false;
};

// The stored defaults of a table's columns: the shared datasets insert every column, so a new
// row starts from them (an item's `cancelado` "N" is what makes it count for stock).
QHash<QString, QVariant> Padroes(TConexao &conexao, const QString &tabela)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT COLUMN_NAME AS coluna, COLUMN_DEFAULT AS padrao FROM information_schema.COLUMNS"),
        QStringLiteral("WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :tabela AND COLUMN_DEFAULT IS NOT NULL"),
    });
    q.SetParam(QStringLiteral("tabela"), tabela);
    q.Open();
    QHash<QString, QVariant> padroes;
    for (q.First(); !q.Eof(); q.Next()) {
        // The default arrives as SQL text: 'N' in quotes becomes N, and a doubled quote inside
        // becomes a single one. A quoted empty text gives an empty but valid value and is kept.
        const QString texto = q.FieldByName(QStringLiteral("padrao"))->AsString();
        QVariant valor;
        if (texto.size() >= 2 && texto.startsWith(QLatin1Char('\'')) && texto.endsWith(QLatin1Char('\''))) {
            // The word NULL and anything with a parenthesis, such as a function call, leave the
            // value invalid, so the column gets no entry below.
            valor = texto.mid(1, texto.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (texto.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0 &&
                   !texto.contains(QLatin1Char('('))) {
            valor = texto; // a number
        }
        if (valor.isValid()) {
            // Keys are lower case because AplicarPadroes looks fields up in lower case; the
            // spelling in the table and in the dataset may then differ.
            padroes.insert(q.FieldByName(QStringLiteral("coluna"))->AsString().toLower(), valor);
        }
    }
    return padroes;
}

void AplicarPadroes(TDataSet &ds, const QHash<QString, QVariant> &padroes)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField *f = ds.Fields(i);
        // Calculated and lookup fields are not columns of the table, and a field that already has
        // a value keeps it. Values set after this call replace the defaults.
        if (f->FieldKind() != TFieldKind::fkData || !f->IsNull()) {
            continue;
        }
        const auto it = padroes.constFind(f->FieldName().toLower());
        if (it != padroes.constEnd()) {
            f->SetValue(it.value());
        }
    }
}

void Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    // An empty text leaves the field untouched, so a column default filled in earlier, or null,
    // stays in place.
    if (!valor.isEmpty()) {
        ds.FieldByName(QLatin1String(campo))->SetAsString(valor);
    }
}

// Indexed by month minus 1. The texts are read back with fromUtf8, so the source must keep them in
// UTF-8 for the Ç of MARÇO to survive.
const char *const Meses[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                             "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// The keys once each, ascending: the order every stock lock is taken in.
QList<qint64> Distintos(const QList<qint64> &chaves)
{
    QList<qint64> r;
    for (const qint64 c : chaves) {
        // Zero and negative keys are dropped as no product, so the result can be empty although
        // the input was not; callers test for that.
        if (c > 0) {
            r << c;
        }
    }
    // std::unique removes only neighbouring repeats, so the sort must come first: 7, 3, 7, 0 gives
    // 3, 7.
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// Runs `sql` with its "%1" as one bound placeholder per key.
void PorProdutos(QSqlQuery &q, const QString &sql, const QList<qint64> &chaves)
{
    // Needs at least one key, since an empty list would produce "IN ()", which is not valid SQL.
    // Values are bound in list order, one for each question mark.
    QStringList marcas;
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        marcas << QStringLiteral("?");
    }
    if (!q.prepare(sql.arg(marcas.join(QStringLiteral(", "))))) {
        throw Exception(q.lastError().text());
    }
    for (const qint64 c : chaves) {
        q.addBindValue(c);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

TImprimirRomaneio &Romaneio()
{
    // Built on first use, so the hook can be set from any start-up code without depending on the
    // order in which static objects are initialised.
    static TImprimirRomaneio hook;
    return hook;
}

} // namespace UMovimentoEstoque_

void AplicarPadroesColunas(TDataSet &ds, TConexao &conexao, const QString &tabela)
{
    // Reads the defaults from the database on each call. GravarMovimentoEstoque uses the two steps
    // separately, so that one read serves all its items.
    UMovimentoEstoque_::AplicarPadroes(ds, UMovimentoEstoque_::Padroes(conexao, tabela));
}

Currency ValorUnitarioGravado(const Currency &valUn)
{
    // Also the first step of SubTotalGravado, so the stored unit value and the subtotal start from
    // the same rounded figure.
    return valUn.rounded(3);
}

Currency SubTotalGravado(const Currency &valUn, const Currency &qtde)
{
    // The product of the stored factors, exact before it is rounded to the column's two decimals.
    const __int128 produto = __int128(ValorUnitarioGravado(valUn).raw()) * qtde.rounded(3).raw();
    // Raw values carry Scale each, so their product carries Scale squared, and a hundredth of that
    // is one cent. With a Scale of 10000, 0.335 x 3 is 3350 x 30000 = 100500000 against 1000000
    // per cent: quotient 100, remainder 500000.
    const __int128 centavos = Currency::Scale * Currency::Scale / 100;
    __int128 q = produto / centavos;
    const __int128 resto = produto % centavos;
    // Twice the remainder is compared with a whole cent to avoid fractions. Division truncates
    // toward zero and the remainder keeps the sign, so negative products need their own branch. In
    // the example 1000000 reaches the limit and the quotient becomes 101.
    if (resto * 2 >= centavos) {
        ++q;
    } else if (resto * 2 <= -centavos) {
        --q;
    }
    // The quotient counts cents, and one cent is 100 raw units: 101 becomes raw 10100, that is
    // 1.01.
    return Currency::fromRaw(qint64(q * 100));
}

Currency LerQuantidade(const QString &texto)
{
    bool ok = false;
    const Currency v = Currency::fromBrazilian(texto.trimmed(), &ok);
    // The parsed value is returned unrounded; ArredondarQuantidade brings it to three decimals.
    return ok ? v : Currency();
}

Currency ArredondarQuantidade(const Currency &valor)
{
    return valor.rounded(3);
}

QString MotivoGravado(const QString &motivo)
{
    return motivo.left(TamanhoInfAdicionais);
}

QString OperadorInfAdFisco(const QString &idOperador, const QString &nomeOperador)
{
    return QStringLiteral("Operador [") + idOperador + QStringLiteral("] ") + nomeOperador;
}

qint64 GravarMovimentoEstoque(TDM1 &dm, const TMovimentoEstoque &mov, const QDateTime &agora)
{
    if (!dm.zqMovimentacao || !dm.zqItens) {
        throw Exception(QStringLiteral("Os dados de movimentação não foram criados."));
    }
    TDataSet &m = *dm.zqMovimentacao;
    TDataSet &i = *dm.zqItens;
    // Declared before anything is opened, so its destructor covers every way out of this function,
    // including the exceptions below.
    UMovimentoEstoque_::Abertos abertos(m, i);
    abertos.AbrirMovimento();

    TConexao &conexao = *dm.ZConnection;
    m.Append();
    // The defaults go in before the explicit values: they fill only null fields, and the
    // assignments that follow win over them.
    UMovimentoEstoque_::AplicarPadroes(m, UMovimentoEstoque_::Padroes(conexao, QStringLiteral("movimentacao")));
    m.FieldByName(QStringLiteral("stMov"))->SetAsString(QStringLiteral("E"));
    m.FieldByName(QStringLiteral("tpNota"))->SetAsString(mov.TpNota);
    m.FieldByName(QStringLiteral("modoMov"))->SetAsString(ModoMovToStr(mov.Modo));
    if (!mov.IdNatOp.isNull()) {
        m.FieldByName(QStringLiteral("idNatOp"))->SetValue(mov.IdNatOp);
    }
    // Date and time both come from `agora`, so movement and issue carry the same moment and cannot
    // fall on two sides of midnight.
    for (const char *c : {"dtMovimentacao", "dtEmissao"}) {
        m.FieldByName(QLatin1String(c))->SetValue(agora.date());
    }
    for (const char *c : {"hrMovimentacao", "hrEmissao"}) {
        m.FieldByName(QLatin1String(c))->SetValue(agora.time());
    }
    // Posted as zero first; when Totalizar is set, the gross and net totals are replaced after the
    // items are written.
    for (const char *c : {"totalBruto", "valDesconto", "valAcrecimo", "totalLiquido"}) {
        m.FieldByName(QLatin1String(c))->SetAsCurrency(Currency());
    }
    m.FieldByName(QStringLiteral("docProprio"))->SetAsString(QStringLiteral("S"));
    UMovimentoEstoque_::Texto(m, "uuId", mov.UuId);
    UMovimentoEstoque_::Texto(m, "infCpl", mov.InfCpl);
    UMovimentoEstoque_::Texto(m, "infAdFisco", mov.InfAdFisco);
    if (!mov.IdOperador.isNull()) {
        m.FieldByName(QStringLiteral("idOperador"))->SetValue(mov.IdOperador);
    }
    m.Post();
    // Read after Post, when the row has been written and its key is known. Without a positive key
    // the items could not be tied to the movement, so the save stops here.
    const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    if (id <= 0) {
        throw Exception(QStringLiteral("A movimentação não recebeu um código."));
    }

    abertos.AbrirItens();
    // Read once outside the loop, since the defaults are the same for each item.
    const QHash<QString, QVariant> padroesItem = UMovimentoEstoque_::Padroes(conexao, QStringLiteral("itens"));
    Currency total;
    int numero = 0;
    for (const TItemMovimentoEstoque &item : mov.Itens) {
        i.Append();
        UMovimentoEstoque_::AplicarPadroes(i, padroesItem);
        i.FieldByName(QStringLiteral("idMovimentacao"))->SetAsInt64(id);
        i.FieldByName(QStringLiteral("idItem"))->SetAsInteger(++numero);
        i.FieldByName(QStringLiteral("idEstoque"))->SetAsInteger(item.IdEstoque);
        i.FieldByName(QStringLiteral("idProduto"))->SetAsInt64(item.IdProduto);
        // Rounded to the same three decimals SubTotalGravado uses, so quantity, unit value and
        // subtotal of the row agree with each other.
        i.FieldByName(QStringLiteral("qtde"))->SetAsCurrency(item.Qtde.rounded(3));
        i.FieldByName(QStringLiteral("valUn"))->SetAsCurrency(ValorUnitarioGravado(item.ValUn));
        if (mov.Totalizar) {
            const Currency subTotal = SubTotalGravado(item.ValUn, item.Qtde);
            i.FieldByName(QStringLiteral("subTotal"))->SetAsCurrency(subTotal);
            // Adds the rounded subtotals, so the movement's total equals the sum of its stored
            // rows to the cent.
            total += subTotal;
        }
        UMovimentoEstoque_::Texto(i, "infAdicionais", MotivoGravado(item.InfAdicionais));
        i.Post();
    }

    if (mov.Totalizar) {
        // The movement dataset has not been moved since its Post, so Edit reopens the row just
        // written.
        m.Edit();
        m.FieldByName(QStringLiteral("totalBruto"))->SetAsCurrency(total);
        m.FieldByName(QStringLiteral("totalLiquido"))->SetAsCurrency(total);
        m.Post();
    }
    return id;
}

// ---- stock read under lock while saving ----

void TravarEstoqueProdutos(TConexao &conexao, const QList<qint64> &produtos)
{
    QList<qint64> chaves = UMovimentoEstoque_::Distintos(produtos);
    if (chaves.isEmpty()) {
        return;
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    // Components are looked up one level down, and only for the products given. This read takes no
    // stock lock; it just completes the list of keys.
    UMovimentoEstoque_::PorProdutos(q, QStringLiteral("SELECT DISTINCT idComponente FROM composicao WHERE idComposto IN (%1)"),
                                    chaves);
    while (q.next()) {
        chaves << q.value(0).toLongLong();
    }
    // Components were appended at the end, so the list is sorted and cleared of repeats again: 4,
    // 9 with component 2 becomes 2, 4, 9. Locking in any other order would let two saves block
    // each other.
    chaves = UMovimentoEstoque_::Distintos(chaves);
    // The rows returned are not read; the statement is run for the locks that FOR UPDATE takes.
    UMovimentoEstoque_::PorProdutos(
        q, QStringLiteral("SELECT idProduto FROM produtos_estoque WHERE idProduto IN (%1) ORDER BY idProduto FOR UPDATE"),
        chaves);
}

QHash<qint64, Currency> EstoqueAtual(TConexao &conexao, const QList<qint64> &produtos, qint32 idEstoque,
                                     bool porLocal)
{
    QHash<qint64, Currency> r;
    const QList<qint64> chaves = UMovimentoEstoque_::Distintos(produtos);
    if (chaves.isEmpty()) {
        return r;
    }
    QStringList marcas;
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        // Each key gets its own named parameter, p0, p1 and so on, filled by the matching loop
        // below.
        marcas << QStringLiteral(":p%1").arg(i);
    }
    TDataSet q(&conexao);
    // Starting from produtos with a LEFT JOIN keeps a product that has no stock row, and COALESCE
    // turns its missing total into 0.
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.idProduto AS idProduto, %1 AS estoque FROM produtos p")
            .arg(porLocal ? SqlFiguraEstoque(QStringLiteral("pIdEstoque")) : QStringLiteral("COALESCE(pe.estoque, 0)")),
        QStringLiteral("LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto"),
        QStringLiteral("WHERE p.idProduto IN (%1)").arg(marcas.join(QStringLiteral(", "))),
    });
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        q.SetParam(QStringLiteral("p%1").arg(i), chaves.at(i));
    }
    // Set only when the location's figure is selected, since the total does not depend on a
    // location.
    if (porLocal) {
        q.SetParam(QStringLiteral("pIdEstoque"), idEstoque);
    }
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        r.insert(q.FieldByName(QStringLiteral("idProduto"))->AsInt64(),
                 q.FieldByName(QStringLiteral("estoque"))->AsCurrency());
    }
    q.Close();
    return r;
}

QString TextoQuantidade(const Currency &qtde)
{
    return qtde.toPlain(QLatin1Char(','));
}

QString AvisoEstoqueMudou(const QString &nome, const Currency &era, const Currency &agora, const Currency &ajuste)
{
    // All four texts go into one arg call, which replaces them in a single pass; in chained calls
    // a product name containing "%2" would be taken for a placeholder.
    return QStringLiteral("O estoque de %1 mudou desde a contagem: era %2, agora %3. O ajuste gravará %4.")
        .arg(nome, TextoQuantidade(era), TextoQuantidade(agora), TextoQuantidade(ajuste));
}

QString ConferirSaidaTransferencia(TConexao &conexao, const QList<TSaidaTransferencia> &linhas, qint32 idOrigem,
                                   bool porLocal)
{
    QList<qint64> ordem;
    QHash<qint64, Currency> soma;
    QHash<qint64, QString> nomes;
    for (const TSaidaTransferencia &l : linhas) {
        // Tested before the sum below creates the entry, so each product enters the order once,
        // with the name from its first line.
        if (!soma.contains(l.IdProduto)) {
            ordem << l.IdProduto;
            nomes.insert(l.IdProduto, l.Nome);
        }
        // Summing catches what a check line by line would miss: two lines of 3 against a stock of
        // 5 each fit, but their sum of 6 is refused.
        soma[l.IdProduto] += l.Qtde;
    }
    // The lock must come before the read; otherwise another save could change the stock between
    // the comparison and the caller's writing.
    TravarEstoqueProdutos(conexao, ordem);
    const QHash<qint64, Currency> estoque = EstoqueAtual(conexao, ordem, idOrigem, porLocal);
    for (const qint64 p : ordem) {
        // A product absent from the result reads as 0, so any positive quantity of it is refused.
        // Taking out exactly what is there is accepted.
        const Currency ha = estoque.value(p);
        if (soma.value(p) > ha) {
            return QStringLiteral("O estoque Transferido de %1 (%2) ultrapassa o Estoque de Origem (%3).")
                .arg(nomes.value(p), soma.value(p).toFixed(3, QLatin1Char(',')), ha.toFixed(3, QLatin1Char(',')));
        }
    }
    return QString();
}

// ---- transfer receipt ----

QString LinhaDataComprovante(const QDate &data)
{
    // An invalid date has month 0; the bound keeps the index inside the table of month names.
    const int mes = qBound(1, data.month(), 12);
    const QString dia = QStringLiteral("%1 DE %2 DE %3 ")
                            .arg(data.day(), 2, 10, QLatin1Char('0'))
                            .arg(QString::fromUtf8(UMovimentoEstoque_::Meses[mes - 1]))
                            .arg(data.year(), 4, 10, QLatin1Char('0'));
    // "16 DE MARÇO DE 2026 " has 20 characters, so 28 underscores follow.
    return dia.leftJustified(48, QLatin1Char('_'));
}

// Lines are laid out for 48 columns, and the calls follow the printed order from top to bottom.
void MontarComprovanteTransferencia(AMiniImpressora &impressora, const TComprovanteTransferencia &c)
{
    const QString cerquilhas(48, QLatin1Char('#'));
    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    titulo.Negrito = true;
    titulo.DuplaAltura = true;
    TFonteMiniImpressora secao;
    secao.Alinhamento = TAlinhamento::Centralizado;
    secao.Negrito = true;

    impressora.AddImagem();
    impressora.AddTexto(cerquilhas);
    impressora.AddTexto(QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"), &titulo);
    impressora.AddTexto(cerquilhas);
    impressora.AddTexto(QString());
    impressora.AddTexto(QStringLiteral("CRIADOR: ") + c.Operador);
    impressora.AddTexto(QStringLiteral("ESTOQUE ORIGEM: ") + c.EstoqueOrigem);
    impressora.AddTexto(QStringLiteral("ESTOQUE DESTINO: ") + c.EstoqueDestino);
    impressora.AddTexto(QString());
    impressora.AddTexto(QStringLiteral("PRODUTOS"), &secao);
    impressora.AddTexto(QStringLiteral("ITEM PRODUTO"));
    impressora.AddTexto(QStringLiteral("             QTDE UND   VAL. COMPRA   VAL. VENDA"));
    impressora.AddTexto(QString(48, QLatin1Char('=')));
    int numero = 0;
    for (const TItemComprovanteTransferencia &item : c.Itens) {
        // Four digits and a blank leave 43 columns for the name; a longer one is cut so the line
        // stays within 48.
        impressora.AddTexto(QStringLiteral("%1 ").arg(++numero, 4, 10, QLatin1Char('0')) + item.Nome.right(43));
        // The widths add up to the full line: 5 + 12 + 1 + 3 + 2 + 12 + 1 + 12 = 48. Justifying
        // pads but does not cut, so a longer figure or unit pushes the rest to the right.
        impressora.AddTexto(QString(5, QLatin1Char(' ')) + item.Qtde.toBrazilian(2).rightJustified(12) +
                            QLatin1Char(' ') + item.Un.rightJustified(3) + QStringLiteral("  ") +
                            item.ValCompra.toBrazilian(2).rightJustified(12) + QLatin1Char(' ') +
                            item.ValVenda.toBrazilian(2).rightJustified(12));
    }
    impressora.AddTexto(QString(48, QLatin1Char('-')));
    impressora.AddTexto(QString());
    impressora.AddTexto(QString());
    impressora.AddTexto(LinhaDataComprovante(c.Data));
    impressora.AddTexto(QString());
    impressora.AddTexto(cerquilhas);
    impressora.AddTexto(QString());
}

// ---- packing list ----

TImprimirRomaneio SetImprimirRomaneio(TImprimirRomaneio hook)
{
    // The former hook is handed back so that a caller can put it back later; passing an empty
    // function removes the hook.
    TImprimirRomaneio anterior = std::move(UMovimentoEstoque_::Romaneio());
    UMovimentoEstoque_::Romaneio() = std::move(hook);
    return anterior;
}

void ImprimirRomaneio(qint64 idMovimentacao, const QString &modoMov)
{
    // An empty std::function tests as false, so with no hook set the call goes to
    // AvisarGanchoAusente instead of raising bad_function_call.
    if (const TImprimirRomaneio &hook = UMovimentoEstoque_::Romaneio()) {
        hook(idMovimentacao, modoMov);
    } else {
        AvisarGanchoAusente(QStringLiteral("A impressão do romaneio"));
    }
}
