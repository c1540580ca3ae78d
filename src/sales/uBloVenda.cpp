/*
 * Saves, loads, locks and cancels a sale with its items in vendas and itens_vendas, working on one
 * record held by the store. Gravar first runs the checks that can refuse the sale, then writes the
 * header, deletes the removed items, updates the stored ones and inserts the new ones. SelectVenda
 * fills the record and notes the row's edit count, which TravarParaFinalizar later compares under
 * a row lock to detect a write from elsewhere. Nothing here commits or rolls back: the caller owns
 * the transaction, and the row locks last until it ends.
 */
#include "sales/uBloVenda.h"

#include "core/Exception.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "core/UReservaChaves.h"
#include "fiscal/uSqlParametros.h"
#include "registries/uDtoPessoa.h"
#include "sales/uBloPlanoVendas.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <iterator>

namespace P = uSqlParametros;
using uDtoItensVenda::TItemVendaDto;

namespace {

// The columns of vendas a save writes, in statement order.
const char *const uBloVenda_ColunasVenda[] = {
    "chassiVeiculo", "comissao",    "cpfCnpj",   "custoVenda",     "dtVenda",     "entrada",
    "frete",         "hrVenda",     "idCliente", "idOrdemServico", "idPessoaRT",  "idPlanoVenda",
    "idVenda",       "idVendedor",  "intervalo", "nomeRT",         "obs",         "pAcrescimo",
    "pDesconto",     "pJuros",      "pRT",       "pesoBruto",      "pesoLiquido", "placaVeiculo",
    "qtdeParcelas",  "razaoSocial", "status",    "subtotal",       "tipoFrete",   "vAcrescimo",
    "vDesconto",     "vEntrada",    "vParcela",  "vJuros",         "vRT",         "vTotal",
    "tipo",
};

// The columns of itens_vendas written for each item, in statement order (idVendaItem apart).
const char *const uBloVenda_ColunasItem[] = {
    "alturaM2",
    "cancelado",
    "cstICMS",
    "custoUn",
    "dtInclusao",
    "idEstoque",
    "idItem",
    "idProduto",
    "idTabelaPreco",
    "idVenda",
    "larguraM2",
    "nome",
    "obs",
    "pAcrescimo",
    "pDesconto",
    "pICMS",
    "pesoBruto",
    "pesoLiquido",
    "qtde",
    "qtdeM2",
    "tipo",
    "un",
    "vAcrescimo",
    "vAquisicao",
    "vComissao3",
    "vDesconto",
    "vSubTotal",
    "vTotal",
    "valUn",
    "pComissaoGrupoProdutos",
    "pComissaoTabelaPreco",
    "idVendedor",
    "pComissaoVendedor",
    "idAnalisador",
    "pComissaoAnalisador",
};

// The stored row's edit count, read under a row lock when asked; -1 without a row.
qint64 uBloVenda_Versao(QSqlQuery &q, qint64 idVenda, bool travar, QString *status = nullptr)
{
    // A null count reads as 0, the same value Gravar notes after an insert. With FOR UPDATE a
    // second workstation waits here until the first one's transaction ends, and then reads the
    // count that one left.
    P::Preparar(q, QStringLiteral("SELECT COALESCE(versao, 0), status FROM vendas WHERE idVenda = :idVenda") +
                       (travar ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(idVenda));
    P::Executar(q);
    if (!q.next()) {
        // Stored counts start at 0 and go up, so -1 cannot be mistaken for one. The caller's
        // status text is left untouched in this case.
        return -1;
    }
    if (status) {
        *status = q.value(1).toString();
    }
    return q.value(0).toLongLong();
}

// Builds the SET list with a marker named after each column: {"frete", "obs"} gives "  frete =
// :frete,\n  obs = :obs". The names go into the SQL unquoted, so they must come from the constant
// arrays above.
QString uBloVenda_ListaSet(const char *const *colunas, qsizetype n)
{
    QStringList partes;
    for (qsizetype i = 0; i < n; ++i) {
        const QString c = QLatin1String(colunas[i]);
        partes << QStringLiteral("  ") + c + QStringLiteral(" = :") + c;
    }
    return partes.join(QStringLiteral(",\n"));
}

// A row's values by column, in the order they are bound.
using uBloVenda_Valores = QList<QPair<const char *, QVariant>>;

// Gathers what a save writes to vendas, used both for the limit check and for the binding, so the
// checked values are the written ones. Totals and percentages come from the record's own methods
// at the time of the call. A new column needs an entry here and in uBloVenda_ColunasVenda: the
// array makes the marker and this list gives it a value.
uBloVenda_Valores uBloVenda_ValoresVenda(const TVendaDto &v)
{
    uBloVenda_Valores valores;
    const auto b = [&valores](const char *c, const QVariant &valor) { valores.append({c, valor}); };
    b("chassiVeiculo", P::Texto(v.ChassiVeiculo));
    b("comissao", P::Moeda(v.Comissao));
    // Cliente, Vendedor and PlanoVenda may be null; an empty text or a key of 0 is then handed on
    // in place of their fields.
    b("cpfCnpj", P::Texto(v.Cliente ? v.Cliente->Cpfcnpj : QString()));
    b("custoVenda", P::Moeda(v.GetCustoVenda()));
    b("dtVenda", P::Data(v.DtVenda));
    b("entrada", P::Texto(v.Entrada));
    b("frete", P::Moeda(v.Frete));
    b("hrVenda", P::Hora(v.HrVenda));
    b("idCliente", P::ChaveOuNulo(v.Cliente ? v.Cliente->Idpessoa() : 0));
    b("idOrdemServico", P::Inteiro(v.IdOrdemServico));
    b("idPessoaRT", P::Inteiro(v.IdPessoaRT));
    b("idPlanoVenda", P::ChaveOuNulo(v.PlanoVenda ? v.PlanoVenda->IdPlanoVenda : 0));
    b("idVenda", P::Inteiro(v.IdVenda));
    b("idVendedor", P::ChaveOuNulo(v.Vendedor ? v.Vendedor->Idpessoa() : 0));
    b("intervalo", P::Texto(v.Intervalo));
    b("nomeRT", P::Texto(v.NomeRT));
    b("obs", P::Texto(v.Obs));
    b("pAcrescimo", P::Moeda(v.GetPAcrescimoTotal()));
    b("pDesconto", P::Moeda(v.GetPDescontoTotal()));
    b("pJuros", P::Moeda(v.PJuros));
    b("pRT", P::Moeda(v.PRT));
    b("pesoBruto", P::Moeda(v.PesoBruto));
    b("pesoLiquido", P::Moeda(v.PesoLiquido));
    b("placaVeiculo", P::Texto(v.PlacaVeiculo));
    b("qtdeParcelas", P::Inteiro(v.QtdeParcelas));
    b("razaoSocial", P::Texto(v.Cliente ? v.Cliente->Razaosocial : QString()));
    b("status", P::Texto(StatusVendaToStr(v.Status)));
    b("subtotal", P::Moeda(v.GetSubTotal(true)));
    b("tipoFrete", P::Inteiro(v.TipoFrete));
    b("vAcrescimo", P::Moeda(v.GetVAcrescimoTotal()));
    b("vDesconto", P::Moeda(v.GetVDescontoTotal()));
    // The prepaid amount is added to vEntrada here and to vTotal below, so the difference between
    // them does not change. With an entry of 10, a total of 100 and 5 prepaid, the row gets 15 and
    // 105, still 90 apart.
    b("vEntrada", P::Moeda(v.VEntrada + v.GetTotalPagoAntecipado()));
    b("vParcela", P::Moeda(v.VParcela));
    b("vJuros", P::Moeda(v.VJuros));
    b("vRT", P::Moeda(v.VRT));
    b("vTotal", P::Moeda(v.GetTotal(true, true, true) + v.GetTotalPagoAntecipado()));
    b("tipo", P::Texto(v.Tipo));
    return valores;
}

// Binds by name, so the order of the values does not matter here. The key marker of the UPDATE's
// WHERE is not among them; Gravar binds it itself.
void uBloVenda_ParametrosVenda(QSqlQuery &q, const TVendaDto &v)
{
    for (const auto &[coluna, valor] : uBloVenda_ValoresVenda(v)) {
        q.bindValue(QLatin1Char(':') + QLatin1String(coluna), valor);
    }
}

// Gathers one item's values in exactly the order of uBloVenda_ColunasItem, which
// uBloVenda_TextoInsertItens verifies. The sale's key is a parameter because the limit check runs
// before Gravar has copied it into the items. idItem is read from the item itself, so its number
// must be settled before the values are taken for writing.
uBloVenda_Valores uBloVenda_ValoresItem(const TItemVendaDto &i, qint64 idVenda)
{
    uBloVenda_Valores valores;
    const auto b = [&valores](const char *c, const QVariant &valor) { valores.append({c, valor}); };
    b("alturaM2", P::Moeda(i.AlturaM2));
    b("cancelado", P::Texto(i.Cancelado));
    b("cstICMS", P::Texto(i.CstICMS));
    b("custoUn", P::Moeda(i.CustoUn));
    b("dtInclusao", P::Data(i.DtInclusao));
    b("idEstoque", P::Inteiro(i.IdEstoque));
    b("idItem", P::Inteiro(i.IdItem));
    b("idProduto", P::Inteiro(i.IdProduto));
    b("idTabelaPreco", P::ChaveOuNulo(i.IdTabelaPreco));
    b("idVenda", P::Inteiro(idVenda));
    b("larguraM2", P::Moeda(i.LarguraM2));
    b("nome", P::Texto(i.Nome));
    b("obs", P::Texto(i.Obs));
    b("pAcrescimo", P::Moeda(i.GetPAcrescimoTotal()));
    b("pDesconto", P::Moeda(i.GetPDescontoTotal()));
    b("pICMS", P::Moeda(i.PICMS));
    b("pesoBruto", P::Moeda(i.PesoBruto));
    b("pesoLiquido", P::Moeda(i.PesoLiquido));
    b("qtde", P::Moeda(i.Qtde));
    b("qtdeM2", P::Moeda(i.QtdeM2));
    b("tipo", P::Texto(i.Tipo));
    b("un", P::Texto(i.Un));
    b("vAcrescimo", P::Moeda(i.GetVAcrescimoTotal()));
    b("vAquisicao", P::Moeda(i.VAquisicao));
    b("vComissao3", P::Moeda(i.VComissao3));
    b("vDesconto", P::Moeda(i.GetVDescontoTotal()));
    b("vSubTotal", P::Moeda(i.GetSubTotal(true)));
    b("vTotal", P::Moeda(i.GetTotal(true)));
    b("valUn", P::Moeda(i.ValUn));
    b("pComissaoGrupoProdutos", P::Moeda(i.PComissaoGrupoProdutos));
    b("pComissaoTabelaPreco", P::Moeda(i.PComissaoTabelaPreco));
    b("idVendedor", P::Inteiro(i.IdVendedor));
    b("pComissaoVendedor", P::Moeda(i.PComissaoVendedor));
    b("idAnalisador", P::Inteiro(i.IdAnalisador));
    b("pComissaoAnalisador", P::Moeda(i.PComissaoAnalisador));
    return valores;
}

// The item's values under the names ":<column><sufixo>" (a row of a multi-row insert has its own).
void uBloVenda_ParametrosItem(QSqlQuery &q, const TItemVendaDto &i, qint64 idVenda, const QString &sufixo = QString())
{
    for (const auto &[coluna, valor] : uBloVenda_ValoresItem(i, idVenda)) {
        q.bindValue(QLatin1Char(':') + QLatin1String(coluna) + sufixo, valor);
    }
}

// What a column of the installed table holds: the whole digits and decimals of a DECIMAL, or
// the characters (and bytes) of a text.
struct uBloVenda_Limite
{
    bool decimal = false;
    // Set when the column type contains "unsigned"; the lower limit is then 0 instead of minus the
    // maximum.
    bool semSinal = false;
    // Precision less scale: a DECIMAL(10,2) holds 8 whole digits and 2 decimals.
    int inteiros = 0;
    int decimais = 0;
    // Stays at -1 when no length was read, which switches the length check off; the same holds for
    // bytes.
    qint64 caracteres = -1;
    qint64 bytes = -1;
    // Chooses which of the two lengths above is compared with the text.
    bool porBytes = false;
};

// The limits of a table, read once per server, database and table: the columns change only with
// the schema's migration at the start, and the close must not ask the catalogue on every sale.
QHash<QString, uBloVenda_Limite> uBloVenda_LimitesLidos(QSqlQuery &q, const QString &tabela);

QHash<QString, uBloVenda_Limite> uBloVenda_Limites(QSqlQuery &q, const TConexao &conexao, const QString &tabela)
{
    // The cache is shared by all threads of the program, so each access to it goes through this
    // mutex.
    static QMutex guarda;
    static QHash<QString, QHash<QString, uBloVenda_Limite>> lidos;
    const QSqlDatabase db = conexao.Db();
    // Reads like host:port/database.table, so connections to different servers or databases do not
    // pick up each other's limits.
    const QString chave = db.hostName() + QLatin1Char(':') + QString::number(db.port()) + QLatin1Char('/') +
                          conexao.Database + QLatin1Char('.') + tabela;
    {
        // Held for the lookup alone, not during the catalogue query. Two threads may therefore
        // both miss and both read the table; the second insert then replaces the first with the
        // same content.
        QMutexLocker trava(&guarda);
        const auto it = lidos.constFind(chave);
        if (it != lidos.constEnd()) {
            return *it;
        }
    }
    QHash<QString, uBloVenda_Limite> r = uBloVenda_LimitesLidos(q, tabela);
    // An empty answer is not kept, so a table whose columns could not be seen this time is asked
    // for again on the next call.
    if (!r.isEmpty()) {
        QMutexLocker trava(&guarda);
        lidos.insert(chave, r);
    }
    return r;
}

QHash<QString, uBloVenda_Limite> uBloVenda_LimitesLidos(QSqlQuery &q, const QString &tabela)
{
    // DATABASE() restricts the search to the connection's current schema; a table of the same name
    // in another schema would otherwise mix its columns in.
    P::Preparar(q, QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                                  "CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, COLUMN_TYPE "
                                  "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                  "AND TABLE_NAME = :tabela"));
    q.bindValue(QStringLiteral(":tabela"), tabela);
    P::Executar(q);
    QHash<QString, uBloVenda_Limite> r;
    while (q.next()) {
        uBloVenda_Limite l;
        const QString tipo = q.value(1).toString().toLower();
        if (tipo == QLatin1String("decimal")) {
            l.decimal = true;
            l.decimais = q.value(3).toInt();
            // NUMERIC_PRECISION counts all digits, decimals included, so the scale is taken off:
            // 10 and 2 give 8. This line depends on decimais being set just above.
            l.inteiros = q.value(2).toInt() - l.decimais;
            l.semSinal = q.value(6).toString().contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
        } else if (!q.value(4).isNull()) {
            l.caracteres = q.value(4).toLongLong();
            l.bytes = q.value(5).toLongLong();
            // A TEXT column counts bytes; a CHAR or VARCHAR counts characters.
            l.porBytes = tipo.endsWith(QLatin1String("text"));
        } else {
            // Types with neither a decimal scale nor a text length, such as integers and dates,
            // get no entry, and the check passes over columns without one.
            continue;
        }
        // Filed in lower case to match uBloVenda_NomeDoLimite, whatever case the catalogue
        // reports.
        r.insert(q.value(0).toString().toLower(), l);
    }
    return r;
}

// A value the table cannot hold, told in the cashier's words before the server is asked, so
// that its own text ("Data too long", "Out of range") never reaches the screen; empty when all fit.
// A column's name as the limits are filed by, lower case, made once per name: the check runs for
// every column of every item of every sale.
const QString &uBloVenda_NomeDoLimite(const char *coluna)
{
    // One table per thread, so no lock is needed. The key is the pointer, not the text it points
    // to, which holds because the names passed are string literals that live as long as the
    // program. Use the returned reference at once: a later insertion may move the stored names.
    static thread_local QHash<const char *, QString> nomes;
    auto it = nomes.constFind(coluna);
    if (it == nomes.constEnd()) {
        it = nomes.insert(coluna, QString::fromLatin1(coluna).toLower());
    }
    return *it;
}

// Returns the message for the first value that does not fit and looks no further. `onde` opens the
// message and tells the cashier which item, or the sale itself, is meant.
QString uBloVenda_ForaDoLimite(const QHash<QString, uBloVenda_Limite> &limites, const uBloVenda_Valores &valores,
                               const QString &onde)
{
    for (const auto &[coluna, valor] : valores) {
        const auto it = limites.constFind(uBloVenda_NomeDoLimite(coluna));
        // A column without a known limit and a null value are both passed over; the server decides
        // on those.
        if (it == limites.constEnd() || valor.isNull()) {
            continue;
        }
        const uBloVenda_Limite &l = *it;
        if (l.decimal) {
            // Keeps the arithmetic below inside 64 bits: 14 whole digits give 10^14 * 10000 =
            // 10^18, which fits, while 15 would give 10^19, which does not. Columns outside the
            // range are left to the server.
            if (l.inteiros < 1 || l.inteiros > 14) {
                continue;
            }
            bool ok = false;
            const Currency v = Currency::fromSql(valor.toString(), &ok);
            if (!ok) {
                continue;
            }
            qint64 inteiro = 1;
            for (int k = 0; k < l.inteiros; ++k) {
                inteiro *= 10;
            }
            // Currency counts in ten-thousandths, so more than four decimals cannot be told apart
            // here and the scale is capped at 4.
            const int casas = qBound(0, l.decimais, 4);
            // The column's smallest step in ten-thousandths: 100 for two decimals, 1 for four.
            qint64 passo = 1;
            for (int k = casas; k < 4; ++k) {
                passo *= 10;
            }
            // The largest value the column holds. For DECIMAL(10,2), inteiro is 100000000 and
            // passo is 100, so the raw value is 999999999900, which is 99999999.99.
            const Currency maximo = Currency::fromRaw(inteiro * 10000 - passo);
            // Compared after rounding to the column's decimals, so surplus decimals alone do not
            // refuse a value: 99999999.994 becomes 99999999.99 and passes against that same
            // maximum.
            const Currency arredondado = v.rounded(casas);
            // An unsigned column refuses anything below zero; a signed one has the same limit on
            // both sides of zero.
            if (arredondado > maximo || (l.semSinal && arredondado < Currency()) ||
                (!l.semSinal && arredondado < Currency() - maximo)) {
                return QStringLiteral("%1: o valor %2 em \"%3\" está fora do limite aceito (%4%5).\rNada foi gravado.")
                    .arg(onde, v.toBrazilian(casas), QString::fromLatin1(coluna),
                         l.semSinal ? QStringLiteral("de 0 a ") : QStringLiteral("até "), maximo.toBrazilian(casas));
            }
        } else {
            const QString texto = valor.toString();
            // Accented letters make the two measures differ: "ação" has 4 characters but takes 6
            // bytes in UTF-8, so a TEXT column has to be measured in bytes.
            const qint64 tamanho = l.porBytes ? texto.toUtf8().size() : qint64(texto.size());
            const qint64 maximo = l.porBytes ? l.bytes : l.caracteres;
            if (maximo >= 0 && tamanho > maximo) {
                return QStringLiteral("%1: o texto de \"%2\" tem %3 %4; o máximo é %5.\rNada foi gravado.")
                    .arg(onde, QString::fromLatin1(coluna))
                    .arg(tamanho)
                    .arg(l.porBytes ? QStringLiteral("bytes") : QStringLiteral("caracteres"))
                    .arg(maximo);
            }
        }
    }
    return QString();
}

// Items inserted by one statement at most: a counter sale of up to fifty items goes in one
// round trip.
constexpr qsizetype uBloVenda_ItensPorInsert = 50;

// INSERT INTO itens_vendas of the items, their values written in: one plain query whatever the
// count, so no count costs a text of markers, a prepare of its own on the server or the binding
// of hundreds of values. The keys are those taken ahead (`chaves`), one a row.
QString uBloVenda_TextoInsertItens(const QList<const TItemVendaDto *> &itens, qint64 idVenda,
                                   const QList<qint64> &chaves)
{
    // The values become part of the statement text, so each one must pass through LiteralSql and
    // none may be appended raw. `chaves` must hold at least as many keys as there are items, since
    // row n takes key n.
    constexpr qsizetype colunas = qsizetype(std::size(uBloVenda_ColunasItem));
    // Built on the first call and reused. The key column comes first, then the array's columns,
    // and each row below must follow that order.
    static const QString cabecalho = [] {
        QStringList nomes{QStringLiteral("idVendaItem")};
        for (const char *c : uBloVenda_ColunasItem) {
            nomes << QLatin1String(c);
        }
        return QStringLiteral("INSERT INTO itens_vendas (") + nomes.join(QStringLiteral(", ")) +
               QStringLiteral(")\nVALUES\n");
    }();
    const qsizetype linhas = itens.size();
    QString t = cabecalho;
    // An estimate of 320 characters a row to spare repeated growth; a longer row still fits,
    // because the string grows as needed.
    t.reserve(cabecalho.size() + linhas * 320);
    for (qsizetype n = 0; n < linhas; ++n) {
        t += n ? QStringLiteral(",\n(") : QStringLiteral("(");
        t += QString::number(chaves.at(n));
        qsizetype k = 0;
        for (const auto &[coluna, valor] : uBloVenda_ValoresItem(*itens.at(n), idVenda)) {
            // VALUES matches by position, so a list in another order would put values into the
            // wrong columns without any error from the server. Comparing each name with the array
            // stops that before the statement is sent, and the first test keeps k inside the
            // array.
            if (k >= colunas || qstrcmp(coluna, uBloVenda_ColunasItem[k]) != 0) {
                throw EDatabaseError(
                    QStringLiteral("Os valores do item não seguem as colunas da tabela itens_vendas."));
            }
            t += QStringLiteral(", ");
            t += LiteralSql(valor);
            ++k;
        }
        t += QLatin1Char(')');
    }
    return t;
}

// The item numbers stored for the sale, in order.
QList<int> uBloVenda_ItensGravados(QSqlQuery &q, qint64 idVenda)
{
    // The ascending order matters: Gravar takes the last element as the highest number in use.
    P::Preparar(q, QStringLiteral("SELECT idItem FROM itens_vendas WHERE idVenda = :idVenda ORDER BY idItem"));
    q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(idVenda));
    P::Executar(q);
    QList<int> r;
    while (q.next()) {
        r << int(q.value(0).toLongLong());
    }
    return r;
}

// Why a stored sale may not be written by this workstation now, empty when it may: its CF-e went
// to a SAT or MF-e that has not told what became of it (sent under a session, no coupon stored)
// and this workstation's equipment is another one (or none). Read under the row's lock.
QString uBloVenda_CFeEmOutroEquipamento(QSqlQuery &q, qint64 idVenda, const QString &equipamento)
{
    // The lock keeps another workstation from changing the session, equipment or coupon key
    // between this check and the write that follows in the same transaction.
    P::Preparar(q, QStringLiteral("SELECT COALESCE(sessaoCFe, 0), COALESCE(equipamentoCFe, ''), "
                                  "COALESCE(chaveCFe, '') FROM vendas WHERE idVenda = :idVenda FOR UPDATE"));
    q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(idVenda));
    P::Executar(q);
    if (!q.next()) {
        // Without a row there is no coupon to protect, so nothing is objected to here.
        return QString();
    }
    const qint64 sessao = q.value(0).toLongLong();
    const QString dono = q.value(1).toString();
    // Refuses only when a session was sent, no coupon key is stored, an owner is recorded and that
    // owner is another device. With session 12, no key and owner "A", a workstation on "B" or
    // without equipment is refused, while one on "A" goes on; once a key is stored, any of them
    // may.
    if (sessao <= 0 || !q.value(2).toString().isEmpty() || dono.isEmpty() || dono == equipamento) {
        return QString();
    }
    return QStringLiteral("O CF-e desta venda foi enviado ao SAT/MFe %1 (sessão %2), que ainda não informou o "
                          "resultado.\rFinalize a venda no caixa desse equipamento.")
        .arg(dono)
        .arg(sessao);
}

// The number an item of the list gets by the numbering rule, moving `maior` on.
int uBloVenda_Numero(int idItem, int &maior)
{
    // An item that has a number keeps it and raises the maximum; one with 0 takes the next.
    // Starting from a maximum of 3, items numbered 0, 7, 0 become 4, 7, 8. The result depends on
    // list order, so the check and the write in Gravar must walk the same list from the same
    // starting maximum.
    if (idItem > maior) {
        maior = idItem;
    }
    return idItem == 0 ? ++maior : idItem;
}

} // namespace

// Gives the record a client and a seller from the start, so their fields can be filled without
// creating them first. The connection is not owned and must outlive the store.
TVendaBlo::TVendaBlo(TConexao *conector) : fConector(conector), fRegistro(std::make_unique<TVendaDto>())
{
    fRegistro->Cliente = std::make_unique<TPessoaDto>(conector);
    fRegistro->Vendedor = std::make_unique<TPessoaDto>(conector);
}

// Returns the store to a sale not yet saved. An edit count of -1 means none is known, and
// TravarParaFinalizar then leaves out its comparison.
void TVendaBlo::Clear()
{
    fRegistro->Clear();
    NewVenda = true;
    fVersao = -1;
}

// Writes the whole sale and reports the outcome in the result; standard exceptions are caught and
// turned into its message. HasError false and Value true are set just once, after the last
// statement, so each early return keeps the state Clear gave. After a failure, statements already
// run remain in the open transaction for the caller to undo.
TReturnBoolean TVendaBlo::Gravar()
{
    TReturnBoolean r;
    r.Clear();
    TVendaDto &v = *fRegistro;
    try {
        QSqlQuery cmd = P::NovaConsulta(*fConector);
        QSqlQuery leitura = P::NovaConsulta(*fConector);
        leitura.setForwardOnly(true);

        // A sale whose coupon may be in another register's device is not rewritten from here.
        if (!NewVenda && v.IdVenda > 0) {
            const QString emOutro = uBloVenda_CFeEmOutroEquipamento(leitura, v.IdVenda, EquipamentoCFe);
            if (!emOutro.isEmpty()) {
                r.Mensage = emOutro;
                return r;
            }
        }

        // One number must never name two rows: the numbering is worked out first over the rows
        // that will remain, and a sale whose items would share a number is not written at all.
        {
            int maior = 0;
            if (!NewVenda) {
                // Foretells the rows that will be left after the deletions, so the starting
                // maximum equals the one read back later. With 1, 2, 3 stored and 3 to be deleted,
                // it is 2, and the first unnumbered item gets 3 in both passes.
                QList<int> ficam = uBloVenda_ItensGravados(leitura, v.IdVenda);
                for (int d : v.DeleteItems) {
                    ficam.removeAll(d);
                }
                maior = ficam.isEmpty() ? 0 : ficam.last();
            }
            QSet<int> vistos;
            for (const TItemVendaDto *item : v.Itens) {
                // The number is worked out but not stored in the item, so a refused sale keeps its
                // items as they were.
                const int n = uBloVenda_Numero(item->IdItem, maior);
                // Happens when an unnumbered item comes before one that already has the next
                // number: with a maximum of 3, items 0 and 4 both come out as 4.
                if (vistos.contains(n)) {
                    r.Mensage = QStringLiteral("A venda tem mais de um item com o número %1; nada foi gravado.").arg(n);
                    return r;
                }
                vistos.insert(n);
            }
        }

        // Every value is checked against what its column holds before anything is written.
        // The items first: the sale's totals come from them, and an item's fault is the nearer cause.
        {
            QString fora;
            const QHash<QString, uBloVenda_Limite> doItem =
                uBloVenda_Limites(leitura, *fConector, QStringLiteral("itens_vendas"));
            for (const TItemVendaDto *item : v.Itens) {
                fora = uBloVenda_ForaDoLimite(doItem, uBloVenda_ValoresItem(*item, v.IdVenda),
                                              QStringLiteral("Item %1 - %2").arg(item->IdProduto).arg(item->Nome));
                if (!fora.isEmpty()) {
                    break;
                }
            }
            // The sale's own values are looked at only once all items fit, so the message names
            // the item at fault and not the total it spoiled.
            if (fora.isEmpty()) {
                const QHash<QString, uBloVenda_Limite> daVenda =
                    uBloVenda_Limites(leitura, *fConector, QStringLiteral("vendas"));
                fora = uBloVenda_ForaDoLimite(daVenda, uBloVenda_ValoresVenda(v), QStringLiteral("Venda"));
            }
            if (!fora.isEmpty()) {
                r.Mensage = fora;
                return r;
            }
        }

        // These texts depend only on the constant column arrays, so they are built once and serve
        // every later save.
        static const QString lista =
            uBloVenda_ListaSet(uBloVenda_ColunasVenda, qsizetype(std::size(uBloVenda_ColunasVenda)));
        static const QString sqlInsereVenda = QStringLiteral("INSERT INTO vendas\nSET\n") + lista;
        QString sql;
        // Fixed once for the whole call, since the statement, the edit count and the reading of
        // stored items all depend on it. Gravar does not change NewVenda itself.
        const bool inserir = NewVenda;
        if (inserir) {
            // A sale still marked new but with a key was given that key by an earlier attempt or
            // save. Any row under it is marked cancelled, and the sale goes in again under a fresh
            // key. If Cancelar refuses, its exception ends up as the result's message.
            if (v.IdVenda > 0) {
                Cancelar();
            }
            // A key reserved beforehand saves a round trip. When none is available the answer is
            // not positive, and the key is asked of the server instead.
            qint64 id = TReservaChaves::Tomar(*fConector, QStringLiteral("vendas"));
            if (id <= 0) {
                QSqlQuery &novoId = ComandoPreparado(
                    *fConector,
                    QStringLiteral("SELECT %1 AS id").arg(ExpressaoChave(*fConector, QStringLiteral("vendas"))));
                P::Executar(novoId);
                bool ok = false;
                id = novoId.next() ? novoId.value(0).toString().toLongLong(&ok) : -1;
                // Covers both no row and an answer that is not a number.
                if (!ok) {
                    id = -1;
                }
            }
            // The key goes into the record before the values are bound, because idVenda is one of
            // the columns written. On failure it holds -1, which the tests for a key above 0 treat
            // as no key.
            v.IdVenda = id;
            if (id == -1) {
                r.Mensage = QStringLiteral("Erro ao recuperar ID da venda.");
                return r;
            }
            sql = sqlInsereVenda;
        } else {
            // Every write counts: a close tells from it that nobody wrote the sale since it was loaded.
            sql = QStringLiteral("UPDATE vendas\nSET\n") + lista +
                  QStringLiteral(",\n  versao = COALESCE(versao, 0) + 1\nWHERE idVenda = :idVendaChave");
        }
        // The INSERT has the same text for each new sale, so it is kept prepared on the
        // connection; the UPDATE is prepared on the local query for this call. Both are bound and
        // run through `venda` below.
        QSqlQuery &venda = inserir ? ComandoPreparado(*fConector, sql) : cmd;
        if (!inserir) {
            P::Preparar(cmd, sql);
        }
        uBloVenda_ParametrosVenda(venda, v);
        if (!inserir) {
            // The key appears twice in the UPDATE, in SET and in WHERE. The second marker has its
            // own name, so each is bound separately.
            venda.bindValue(QStringLiteral(":idVendaChave"), P::Inteiro(v.IdVenda));
        }
        P::Executar(venda);
        // A row inserted now under a new key holds the column's default edit count, and no item.
        fVersao = inserir ? 0 : uBloVenda_Versao(leitura, v.IdVenda, false);

        // Prepared once and run for each number. The deletions come before the stored numbers are
        // read back, so a removed item is not taken for one that can be updated.
        if (!v.DeleteItems.isEmpty()) {
            P::Preparar(cmd, QStringLiteral("DELETE FROM itens_vendas WHERE idVenda = :idVenda AND idItem = :idItem"));
        }
        for (int d : v.DeleteItems) {
            cmd.bindValue(QStringLiteral(":idVenda"), P::Inteiro(v.IdVenda));
            cmd.bindValue(QStringLiteral(":idItem"), d);
            P::Executar(cmd);
        }

        // Decides between update and insert for each item below. A sale just inserted has no rows,
        // so all its items are inserted, even those that bring a number from before.
        const QList<int> gravados = inserir ? QList<int>() : uBloVenda_ItensGravados(leitura, v.IdVenda);
        int maior = gravados.isEmpty() ? 0 : gravados.last();
        static const QString listaItem =
            uBloVenda_ListaSet(uBloVenda_ColunasItem, qsizetype(std::size(uBloVenda_ColunasItem)));
        static const QString sqlUpdate = QStringLiteral("UPDATE itens_vendas\nSET\n") + listaItem +
                                         QStringLiteral("\nWHERE idVenda = :idVendaChave AND idItem = :idItemChave");
        // A stored item is updated on its own, by a statement kept on the connection; the new
        // ones go in, in item order, a few rows a statement written as text (each row takes its
        // key in that order, and the triggers run row by row as for single inserts).
        QList<const TItemVendaDto *> novos;
        for (TItemVendaDto *item : v.Itens) {
            // Key and number are set in the item before its values are gathered, because the
            // idItem column is filled from the item. From here on the record carries the numbers
            // that are stored.
            item->IdVenda = v.IdVenda;
            item->IdItem = uBloVenda_Numero(item->IdItem, maior);
            if (!gravados.contains(item->IdItem)) {
                novos << item;
                continue;
            }
            QSqlQuery &q = ComandoPreparado(*fConector, sqlUpdate);
            uBloVenda_ParametrosItem(q, *item, v.IdVenda);
            // The key and number also stand in the SET list under their column names; these two
            // markers belong to the WHERE and have to be bound on top of the item's values.
            q.bindValue(QStringLiteral(":idVendaChave"), P::Inteiro(v.IdVenda));
            q.bindValue(QStringLiteral(":idItemChave"), item->IdItem);
            P::Executar(q);
        }
        // 120 new items go in as three statements of 50, 50 and 20 rows; with no new items the
        // loop does not run.
        for (qsizetype inicio = 0; inicio < novos.size(); inicio += uBloVenda_ItensPorInsert) {
            const qsizetype linhas = std::min(uBloVenda_ItensPorInsert, novos.size() - inicio);
            // Exactly one key per row of this batch is requested, and row n of the text takes key
            // n.
            const QList<qint64> chaves = TReservaChaves::Chaves(*fConector, QStringLiteral("itens_vendas"), linhas);
            P::ExecutarTexto(*fConector, uBloVenda_TextoInsertItens(novos.mid(inicio, linhas), v.IdVenda, chaves));
        }
        r.HasError = false;
        r.Value = true;
    } catch (const std::exception &e) {
        // The message is the exception's class name, a carriage return and its text. The key and
        // the item numbers given so far stay in the record.
        r.Mensage = P::NomeClasse(e) + QLatin1Char('\r') + P::Mensagem(e);
    }
    return r;
}

// Loads a stored sale into the store's own record and returns a pointer to it, which stays the
// store's property. When the sale does not exist, the user is told, null is returned and the
// record keeps what it had. Database errors are not caught here and reach the caller.
TVendaDto *TVendaBlo::SelectVenda(qint64 id, bool Arredondar)
{
    if (!fRegistro) {
        throw EPropertyError(QStringLiteral("Selecione uma venda."));
    }
    if (id < 0) {
        throw EParamError(QStringLiteral("A ID da venda deve ser maior ou igual a zero."));
    }
    QSqlQuery cab = P::NovaConsulta(*fConector);
    cab.setForwardOnly(true);
    P::Preparar(cab,
                QStringLiteral("SELECT chassiVeiculo, comissao, custoVenda, dtVenda, entrada, frete, hrVenda,\n"
                               "  idOrdemServico, idPessoaRT, idVenda, intervalo, nomeRT, obs, pAcrescimo, pDesconto,\n"
                               "  pJuros, pRT, pesoBruto, pesoLiquido, placaVeiculo, qtdeParcelas, status, tipoFrete,\n"
                               "  vAcrescimo, vDesconto, vEntrada, vParcela, vJuros, vRT, tipo,\n"
                               "  idCliente, idVendedor, razaoSocial, cpfCnpj, idPlanoVenda\n"
                               "FROM vendas\nWHERE idVenda = :idVenda"));
    cab.bindValue(QStringLiteral(":idVenda"), P::Inteiro(id));
    P::Executar(cab);
    if (!cab.next()) {
        ShowMessageBox(QStringLiteral("Venda não encontrada"), QStringLiteral("Selecionar Venda"),
                       MsgFlags::Information);
        return nullptr;
    }
    // Columns are found by name, so the order of the SELECT list is free, but each name used below
    // must appear in it.
    const auto c = [&cab](const char *nome) { return cab.value(QLatin1String(nome)); };

    QSqlQuery itens = P::NovaConsulta(*fConector);
    itens.setForwardOnly(true);
    // Arredondar changes only the unit price, rounded by the server to two decimals: 12.3456 is
    // loaded as 12.35. The alias keeps the name valUn, so the reading loop is the same for both
    // forms.
    P::Preparar(itens,
                QStringLiteral("SELECT i.alturaM2, i.cancelado, i.cstICMS, i.custoUn, i.dtInclusao, i.idEstoque,\n"
                               "  i.idItem, i.idProduto, i.idTabelaPreco, i.idVenda, i.pComissaoGrupoProdutos,\n"
                               "  i.pComissaoTabelaPreco, i.idVendedor, i.pComissaoVendedor, i.larguraM2, i.nome,\n"
                               "  i.obs, i.pAcrescimo, i.pDesconto, i.pICMS, i.pesoBruto, i.pesoLiquido, i.qtde,\n"
                               "  i.qtdeM2, i.tipo, i.un, i.vAcrescimo, i.vAquisicao, i.vComissao3, i.vDesconto,\n"
                               "  i.vSubTotal, i.vTotal, i.idAnalisador, i.pComissaoAnalisador, ") +
                    (Arredondar ? QStringLiteral("ROUND(i.valUn, 2) AS valUn") : QStringLiteral("i.valUn")) +
                    QStringLiteral("\nFROM itens_vendas i\nWHERE i.idVenda = :idVenda\nORDER BY i.idItem"));
    itens.bindValue(QStringLiteral(":idVenda"), P::Inteiro(id));
    P::Executar(itens);

    // Emptied only after both queries have run, so a sale not found or a failing query leaves the
    // previous sale in the record. This also resets NewVenda and fVersao, which are set again at
    // the end.
    Clear();
    TVendaDto &v = *fRegistro;
    // Created again when the cleared record has none, since the lines below use both people
    // without a test.
    if (!v.Cliente) {
        v.Cliente = std::make_unique<TPessoaDto>(fConector);
    }
    if (!v.Vendedor) {
        v.Vendedor = std::make_unique<TPessoaDto>(fConector);
    }
    v.Cliente->SetIdpessoa(int(P::LerInteiro(c("idCliente"))));
    // A sale without a registered client carries the buyer's name and document in its own row.
    // With a client key these stored copies are not read into the record.
    if (v.Cliente->Idpessoa() < 1) {
        v.Cliente->Razaosocial = P::LerTexto(c("razaoSocial"));
        v.Cliente->Cpfcnpj = P::LerTexto(c("cpfCnpj"));
    }
    v.Vendedor->SetIdpessoa(int(P::LerInteiro(c("idVendedor"))));

    v.ChassiVeiculo = P::LerTexto(c("chassiVeiculo"));
    v.Comissao = P::LerMoeda(c("comissao"));
    v.CustoVenda = P::LerMoeda(c("custoVenda"));
    v.DtVenda = P::LerData(c("dtVenda"));
    v.Entrada = P::LerTexto(c("entrada"));
    v.Frete = P::LerMoeda(c("frete"));
    v.HrVenda = P::LerHora(c("hrVenda"));
    v.IdOrdemServico = P::LerInteiro(c("idOrdemServico"));
    v.IdPessoaRT = int(P::LerInteiro(c("idPessoaRT")));
    v.IdVenda = P::LerInteiro(c("idVenda"));
    v.Intervalo = P::LerTexto(c("intervalo"));
    v.NomeRT = P::LerTexto(c("nomeRT"));
    v.Obs = P::LerTexto(c("obs"));
    v.PAcrescimo = P::LerMoeda(c("pAcrescimo"));
    v.PDesconto = P::LerMoeda(c("pDesconto"));
    v.PJuros = P::LerMoeda(c("pJuros"));
    v.PRT = P::LerMoeda(c("pRT"));
    v.PesoBruto = P::LerMoeda(c("pesoBruto"));
    v.PesoLiquido = P::LerMoeda(c("pesoLiquido"));
    v.PlacaVeiculo = P::LerTexto(c("placaVeiculo"));
    v.QtdeParcelas = P::LerInteiro(c("qtdeParcelas"));
    // A status text that is not recognised becomes svTodos instead of stopping the load.
    v.Status = StrToStatusVenda(P::LerTexto(c("status"))).value_or(svTodos);
    v.TipoFrete = int(P::LerInteiro(c("tipoFrete")));
    v.VAcrescimo = P::LerMoeda(c("vAcrescimo"));
    v.VDesconto = P::LerMoeda(c("vDesconto"));
    v.VEntrada = P::LerMoeda(c("vEntrada"));
    v.VParcela = P::LerMoeda(c("vParcela"));
    v.VJuros = P::LerMoeda(c("vJuros"));
    v.VRT = P::LerMoeda(c("vRT"));
    v.Tipo = P::LerTexto(c("tipo"));

    // This store is local, but its record is shared: the sale's pointer keeps the plan alive after
    // `planos` is gone. A key that no plan has leaves an empty record, so PlanoVenda is not null
    // after a load.
    TplanoVendasBlo planos(fConector);
    planos.SelectPlanoVenda(int(P::LerInteiro(c("idPlanoVenda"))), false);
    v.PlanoVenda = planos.Registro();

    while (itens.next()) {
        const auto f = [&itens](const char *nome) { return itens.value(QLatin1String(nome)); };
        // The item is handed to the sale's list at the end of the loop body, after all its fields
        // are read. The rows come ordered by idItem, so the list follows the item numbers.
        auto *i = new TItemVendaDto(false);
        i->AlturaM2 = P::LerMoeda(f("alturaM2"));
        i->Cancelado = P::LerTexto(f("cancelado"));
        i->CstICMS = P::LerTexto(f("cstICMS"));
        i->CustoUn = P::LerMoeda(f("custoUn"));
        i->DtInclusao = P::LerData(f("dtInclusao"));
        i->IdEstoque = int(P::LerInteiro(f("idEstoque")));
        i->IdItem = int(P::LerInteiro(f("idItem")));
        i->IdProduto = P::LerInteiro(f("idProduto"));
        i->IdTabelaPreco = int(P::LerInteiro(f("idTabelaPreco")));
        i->IdVenda = P::LerInteiro(f("idVenda"));
        i->PComissaoGrupoProdutos = P::LerMoeda(f("pComissaoGrupoProdutos"));
        i->PComissaoTabelaPreco = P::LerMoeda(f("pComissaoTabelaPreco"));
        i->IdVendedor = int(P::LerInteiro(f("idVendedor")));
        i->PComissaoVendedor = P::LerMoeda(f("pComissaoVendedor"));
        i->LarguraM2 = P::LerMoeda(f("larguraM2"));
        i->Nome = P::LerTexto(f("nome"));
        i->Obs = P::LerTexto(f("obs"));
        i->PAcrescimo = P::LerMoeda(f("pAcrescimo"));
        i->PDesconto = P::LerMoeda(f("pDesconto"));
        i->PICMS = P::LerMoeda(f("pICMS"));
        i->PesoBruto = P::LerMoeda(f("pesoBruto"));
        i->PesoLiquido = P::LerMoeda(f("pesoLiquido"));
        i->Qtde = P::LerMoeda(f("qtde"));
        i->QtdeM2 = P::LerMoeda(f("qtdeM2"));
        i->Tipo = P::LerTexto(f("tipo"));
        i->Un = P::LerTexto(f("un"));
        i->VAcrescimo = P::LerMoeda(f("vAcrescimo"));
        i->VAquisicao = P::LerMoeda(f("vAquisicao"));
        i->VComissao3 = P::LerMoeda(f("vComissao3"));
        i->VDesconto = P::LerMoeda(f("vDesconto"));
        i->IdAnalisador = int(P::LerInteiro(f("idAnalisador")));
        i->PComissaoAnalisador = P::LerMoeda(f("pComissaoAnalisador"));
        i->ValUn = P::LerMoeda(f("valUn"));
        v.Itens.Add(i);
    }
    // From now on Gravar updates this row instead of inserting another.
    NewVenda = false;
    QSqlQuery versao = P::NovaConsulta(*fConector);
    // Read without a lock: it records the state the user started from, for TravarParaFinalizar to
    // compare when the sale is closed.
    fVersao = uBloVenda_Versao(versao, id, false);
    return fRegistro.get();
}

// Locks the sale's row and tells whether it may be closed here: an empty text means yes, any other
// is the reason to show. Call it inside the transaction that then saves the sale, because the lock
// that keeps other workstations out ends with that transaction.
QString TVendaBlo::TravarParaFinalizar()
{
    // A sale that was not stored yet has no row another workstation could have changed.
    if (!fRegistro || NewVenda || fRegistro->IdVenda <= 0) {
        return QString();
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    QString status;
    const qint64 versao = uBloVenda_Versao(q, fRegistro->IdVenda, true, &status);
    // Finalised, cancelled, transferred or billed: no longer open.
    const bool aberta = status != StatusVendaToStr(svFinalizada) && status != StatusVendaToStr(svCancelada) &&
                        status != StatusVendaToStr(svTransferida) && status != StatusVendaToStr(svEmitidoNF);
    // Refuses when the row is gone, the status is no longer open, or the count has moved. A sale
    // loaded at count 4 and saved elsewhere is now at 5 and is refused. Saves made through this
    // store do not trip it, since Gravar refreshes fVersao; with a count of -1 the comparison is
    // left out.
    if (versao < 0 || !aberta || (fVersao >= 0 && versao != fVersao)) {
        return QStringLiteral("Esta venda já foi finalizada em outra estação.");
    }
    // Checked once the row is already locked, so its own FOR UPDATE does not wait again within the
    // same transaction.
    const QString emOutro = uBloVenda_CFeEmOutroEquipamento(q, fRegistro->IdVenda, EquipamentoCFe);
    if (!emOutro.isEmpty()) {
        return emOutro;
    }
    // Adopts the count read under the lock, so a record that had none can be compared from now on.
    fVersao = versao;
    return QString();
}

// Marks the current sale's row as cancelled. Its items stay stored, and the Status in the record
// is not changed. Without a key there is no row and nothing happens.
void TVendaBlo::Cancelar()
{
    if (fRegistro->IdVenda <= 0) {
        return;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    // A coupon may be issued in another register's device for this sale: not cancelled from here.
    const QString emOutro = uBloVenda_CFeEmOutroEquipamento(q, fRegistro->IdVenda, EquipamentoCFe);
    if (!emOutro.isEmpty()) {
        // There is no result to carry the reason, so it is raised. Gravar, which calls this for a
        // new sale that already has a key, turns it into its message.
        throw Exception(emOutro);
    }
    // The edit count is not raised here; TravarParaFinalizar notices a cancellation by the status
    // instead.
    P::Preparar(q, QStringLiteral("UPDATE vendas\nSET status = :status\nWHERE idVenda = :idVenda"));
    q.bindValue(QStringLiteral(":status"), StatusVendaToStr(svCancelada));
    q.bindValue(QStringLiteral(":idVenda"), P::Inteiro(fRegistro->IdVenda));
    P::Executar(q);
}

// Cancels the sale a row of movimentacao points to, without touching the sale held in the record.
// An id of 0 means there is no movement, and one that matches no row, or a row without a sale,
// changes nothing.
void TVendaBlo::Cancelar(qint64 IdMovimentacao)
{
    if (IdMovimentacao == 0) {
        return;
    }
    QSqlQuery q = P::NovaConsulta(*fConector);
    P::Preparar(
        q, QStringLiteral(
               "UPDATE vendas\nSET status = :statusCanc\n"
               "WHERE idVenda IN (SELECT m.idVenda FROM movimentacao m WHERE m.idMovimentacao = :idMovimentacao)"));
    q.bindValue(QStringLiteral(":statusCanc"), StatusVendaToStr(svCancelada));
    q.bindValue(QStringLiteral(":idMovimentacao"), P::Inteiro(IdMovimentacao));
    P::Executar(q);
}
