#include "registries/UPesquisaProduto.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

qint64 UPesquisaProduto_Potencia(int casas)
{
    qint64 p = 1;
    for (int i = casas; i < 4; ++i) {
        p *= 10;
    }
    return p;
}

const Currency UPesquisaProduto_Cem = Currency(100);

} // namespace

Currency ArredondarPar(Currency x, int casas)
{
    casas = qBound(0, casas, 4);
    const qint64 unidade = UPesquisaProduto_Potencia(casas);
    return Currency::fromRaw(Currency::roundedQuotient(x.raw(), unidade) * unidade);
}

namespace {

// The twelve columns, each held to the same pattern.
const char *const UPesquisaProduto_Condicao =
    "  AND (p.idProduto LIKE :padrao OR g.tipo LIKE :padrao OR p.codBarras LIKE :padrao"
    " OR p.nome LIKE :padrao OR p.un LIKE :padrao OR p.valVenda LIKE :padrao"
    " OR e.estoque LIKE :padrao OR m.descricao LIKE :padrao OR p.localizacao LIKE :padrao"
    " OR p.referencia LIKE :padrao OR p.descricao LIKE :padrao OR g.descricao LIKE :padrao)";

// The suffixes are cut at this length (the column's size).
constexpr int UPesquisaProduto_Sufixo = 40;
// Tokens shorter than this have no suffixes.
constexpr int UPesquisaProduto_MinSufixo = 3;
// More distinct suffixes than this beginning with the word: it is common, and the products
// read in the order of their names fill the page early.
constexpr int UPesquisaProduto_MaxValores = 40;

// Whether `palavra` can lie inside the text of a price (DECIMAL(9,3)) or a stock (DECIMAL(10,3)):
// digits, the point and the minus sign only; at most 7 digits before the point and 3 after.
bool UPesquisaProduto_CabeEmNumero(const QString &palavra)
{
    for (const QChar ch : palavra) {
        if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('-')) {
            return false;
        }
    }
    const bool soDigitos = !palavra.contains(QLatin1Char('.')) && !palavra.contains(QLatin1Char('-'));
    return palavra.size() <= (soDigitos ? 7 : 12);
}

QSqlQuery UPesquisaProduto_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("CandidatosPesquisaProduto: ") + q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(QStringLiteral("CandidatosPesquisaProduto: ") + q.lastError().text());
    }
    return q;
}

QString UPesquisaProduto_Lista(const QList<qint64> &ids)
{
    QStringList t;
    t.reserve(ids.size());
    for (const qint64 id : ids) {
        t << QString::number(id);
    }
    return t.join(QLatin1Char(','));
}

} // namespace

QStringList MontarSQLPesquisaProduto(const TCandidatosPesquisa *candidatos)
{
    // The price of the chosen table's row for the product (its first tier), else the product's own.
    QStringList sql{
        QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.descricao AS grupo, g.tipo AS tipo, p.nome AS `Nome`,"),
        QStringLiteral("  p.un AS `Unid.`,"),
        QStringLiteral(
            "  COALESCE((SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto"
            " AND pr.idTabelaPreco = :idTabela ORDER BY pr.qtde, pr.idPreco LIMIT 1), p.valVenda) AS `Preço`,"),
        QStringLiteral("  p.valAquisicao AS `Custo`, p.codBarras AS `Cod. Barras`, e.estoque AS estoque,"),
        QStringLiteral("  p.referencia AS `Referência`, p.localizacao AS `Localização`, p.descricao AS `Descrição`,"),
        QStringLiteral("  m.descricao AS `Marca`, CONCAT(p.idProduto, ' - ', p.nome) AS `Produto`, p.idProduto"),
        // Over candidates, by their keys: the names' index would walk every earlier name.
        candidatos && !candidatos->Varrer ? QStringLiteral("FROM produtos p FORCE INDEX (PRIMARY)")
                                          : QStringLiteral("FROM produtos p"),
        QStringLiteral("LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("LEFT JOIN marcas m ON m.idMarca = p.idMarca"),
        QStringLiteral("LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"),
        QStringLiteral("WHERE p.status = 'A' AND :pesquisar = 1"), QString::fromLatin1(UPesquisaProduto_Condicao)};
    if (candidatos && !candidatos->Varrer) {
        sql << (candidatos->Ids.isEmpty() ? QStringLiteral("  AND FALSE")
                                          : QStringLiteral("  AND p.idProduto IN (") +
                                                UPesquisaProduto_Lista(candidatos->Ids) + QLatin1Char(')'));
    }
    // Every join is by its table's key (one group, brand and stock row per product): no
    // grouping, so the server reads the rows in the order of the index on the active
    // products' names and stops at the window's page.
    sql << QStringLiteral("ORDER BY p.nome, p.idProduto");
    return sql;
}

TCandidatosPesquisa CandidatosPesquisaProduto(TConexao &conexao, const QString &sFiltro, bool bEmBranco, int limite)
{
    TCandidatosPesquisa r;
    const TPadraoPesquisa padrao = PadraoPesquisa(sFiltro, bEmBranco);
    if (!padrao.Pesquisar || padrao.Padrao == QLatin1String("%%")) {
        return r;
    }
    QString palavra;
    for (const QString &p : sFiltro.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (p.size() > palavra.size()) {
            palavra = p;
        }
    }
    // A wildcard typed inside the word may stand for a blank, and a short word may lie in a
    // token too short to have suffixes.
    if (palavra.size() < UPesquisaProduto_MinSufixo || palavra.contains(QLatin1Char('%')) ||
        palavra.contains(QLatin1Char('_')) || palavra.contains(QLatin1Char('\\'))) {
        return r;
    }
    const QString inicio = palavra.left(UPesquisaProduto_Sufixo) + QLatin1Char('%');
    // The distinct suffix values beginning with the word, each found by one step along the
    // index past the last (a DISTINCT would read every row of the range).
    QVariantList valores;
    while (valores.size() <= UPesquisaProduto_MaxValores) {
        QSqlQuery q = valores.isEmpty()
                          ? UPesquisaProduto_Executar(conexao,
                                                      QStringLiteral("SELECT sufixo FROM produtos_sufixos WHERE "
                                                                     "sufixo LIKE ? ORDER BY sufixo LIMIT 1"),
                                                      {inicio})
                          : UPesquisaProduto_Executar(conexao,
                                                      QStringLiteral("SELECT sufixo FROM produtos_sufixos WHERE "
                                                                     "sufixo LIKE ? AND sufixo > ? ORDER BY sufixo "
                                                                     "LIMIT 1"),
                                                      {inicio, valores.last()});
        if (!q.next()) {
            break;
        }
        valores << q.value(0);
    }
    if (valores.size() > UPesquisaProduto_MaxValores) {
        return r;
    }
    const QString condicao =
        QString::fromLatin1(UPesquisaProduto_Condicao).replace(QLatin1String(":padrao"), QLatin1String("?"));
    const int likes = int(condicao.count(QLatin1Char('?')));
    const QString limitar = QStringLiteral(" LIMIT %1)").arg(limite);
    QStringList partes;
    QVariantList binds;
    // One part per suffix value: its products in the order of their names, on the key's order.
    for (const QVariant &v : std::as_const(valores)) {
        partes << QStringLiteral("(SELECT s.idProduto FROM produtos_sufixos s"
                                 " STRAIGHT_JOIN produtos p ON p.idProduto = s.idProduto"
                                 " LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"
                                 " LEFT JOIN marcas m ON m.idMarca = p.idMarca"
                                 " LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"
                                 " WHERE s.sufixo = ? AND p.status = 'A'") +
                      condicao + QStringLiteral(" ORDER BY s.nome, s.idProduto") + limitar;
        binds << v;
        for (int i = 0; i < likes; ++i) {
            binds << padrao.Padrao;
        }
    }
    // Every product of a group or brand whose text matches.
    QStringList grupos, marcas;
    {
        QSqlQuery q = UPesquisaProduto_Executar(
            conexao, QStringLiteral("SELECT idgrupoProduto FROM grupo_produtos WHERE tipo LIKE ? OR descricao LIKE ?"),
            {padrao.Padrao, padrao.Padrao});
        while (q.next()) {
            grupos << QString::number(q.value(0).toLongLong());
        }
        QSqlQuery m = UPesquisaProduto_Executar(
            conexao, QStringLiteral("SELECT idMarca FROM marcas WHERE descricao LIKE ?"), {padrao.Padrao});
        while (m.next()) {
            marcas << QString::number(m.value(0).toLongLong());
        }
    }
    if (!grupos.isEmpty() || !marcas.isEmpty()) {
        QStringList ou;
        if (!grupos.isEmpty()) {
            ou << QStringLiteral("p.idgrupoProduto IN (") + grupos.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (!marcas.isEmpty()) {
            ou << QStringLiteral("p.idMarca IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        partes << QStringLiteral("(SELECT p.idProduto FROM produtos p WHERE p.status = 'A' AND (") +
                      ou.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY p.nome, p.idProduto") + limitar;
    }
    // The prices and stocks are numbers, not tokens: read through the products (rare words).
    if (UPesquisaProduto_CabeEmNumero(palavra)) {
        partes << QStringLiteral("(SELECT p.idProduto FROM produtos p"
                                 " LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"
                                 " WHERE p.status = 'A' AND (p.valVenda LIKE ? OR e.estoque LIKE ?)"
                                 " ORDER BY p.nome, p.idProduto") +
                      limitar;
        binds << padrao.Padrao << padrao.Padrao;
    }
    r.Varrer = false;
    if (partes.isEmpty()) {
        return r;
    }
    QSet<qint64> vistos;
    QSqlQuery q = UPesquisaProduto_Executar(conexao, partes.join(QStringLiteral(" UNION ALL ")), binds);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!vistos.contains(id)) {
            vistos.insert(id);
            r.Ids << id;
        }
    }
    std::sort(r.Ids.begin(), r.Ids.end());
    return r;
}

TPadraoPesquisa PadraoPesquisa(const QString &sFiltro, bool bEmBranco)
{
    TPadraoPesquisa r;
    const int limiar = bEmBranco ? 1 : 0;
    QString termo;
    if (sFiltro.size() > limiar) {
        termo = sFiltro;
        termo.replace(QLatin1Char(' '), QLatin1Char('%'));
    } else if (bEmBranco) {
        r.Pesquisar = false;
    }
    r.Padrao = QLatin1Char('%') + termo + QLatin1Char('%');
    return r;
}

int GetQtdeParcelas(const QString &intervalo)
{
    if (intervalo.isEmpty()) {
        return 0;
    }
    int n = 1;
    for (int i = 0; i < intervalo.size(); ++i) {
        if (intervalo.at(i) == QLatin1Char('\\')) {
            ++n;
            ++i; // the character after a counted backslash is not looked at
        }
    }
    return n;
}

bool LerNumero(const QString &texto, Currency &valor)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('.'))) {
        return false;
    }
    bool ok = false;
    const Currency v = Currency::fromBrazilian(t, &ok);
    if (!ok) {
        return false;
    }
    valor = v;
    return true;
}

QString TextoMoeda(Currency valor)
{
    return ArredondarPar(valor, 2).toFixed(2, QLatin1Char(','));
}

QString TextoGeral(Currency valor)
{
    return valor.toPlain(QLatin1Char(','));
}

TFigurasPesquisa CalcularFiguras(const TDadosCalculo &dados, const TPlanoPesquisa &plano)
{
    TFigurasPesquisa f;
    f.T = dados.Preco * dados.Qtde;
    if (f.T.isZero()) {
        return f;
    }
    Currency e = ArredondarPar(dados.Entrada / f.T * UPesquisaProduto_Cem, 2);
    f.D = ArredondarPar(dados.PDesconto / UPesquisaProduto_Cem * f.T, 2);
    f.A = ArredondarPar(dados.PAcrescimo / UPesquisaProduto_Cem * f.T, 2);
    f.G = f.T - f.D + f.A;
    // A down payment not authorised below the minimum is always the plan's minimum, also
    // when a larger one was typed.
    if (!dados.EntradaMenor) {
        e = plano.EntradaMin;
    }
    f.E = e / UPesquisaProduto_Cem * f.G;
    f.Parcelas = GetQtdeParcelas(plano.Intervalo);
    if (f.Parcelas >= 1) {
        f.P = (f.G - f.E) / Currency(f.Parcelas);
    }
    f.Calculado = true;
    return f;
}

bool ValorParaPercentual(const QString &valor, Currency base, QString &percentual)
{
    Currency v;
    if (!LerNumero(valor, v) || base.isZero()) {
        return false;
    }
    percentual = TextoGeral(ArredondarPar(v / base * UPesquisaProduto_Cem, 3));
    return true;
}

bool PercentualParaValor(const QString &percentual, Currency base, QString &valor)
{
    Currency p;
    if (!LerNumero(percentual, p) || base.isZero()) {
        return false;
    }
    valor = TextoGeral(ArredondarPar(p / UPesquisaProduto_Cem * base, 3));
    return true;
}

bool DescontoExcede(Currency pDesconto, const TPlanoPesquisa &plano)
{
    return plano.Lido && pDesconto > plano.DescontoMax;
}

bool AcrescimoExcede(Currency pAcrescimo, const TPlanoPesquisa &plano)
{
    return plano.Lido && pAcrescimo > plano.AcrescimoMax;
}

bool EntradaAbaixo(Currency entrada, Currency G, const TPlanoPesquisa &plano)
{
    if (!plano.Lido || G.isZero()) {
        return false;
    }
    return ArredondarPar(entrada / G * UPesquisaProduto_Cem, 2) + Currency::fromRaw(100) < plano.EntradaMin;
}

QString TextoLimiteDesconto(const TPlanoPesquisa &plano)
{
    return QStringLiteral("O desconto máximo é de ") + TextoGeral(plano.DescontoMax) +
           QStringLiteral("%. Desbloquear Desconto?");
}

QString TextoLimiteAcrescimo(const TPlanoPesquisa &plano)
{
    return QStringLiteral("O acréscimo máximo é de ") + TextoGeral(plano.AcrescimoMax) +
           QStringLiteral("%. Desbloquear Acréscimo?");
}

QString TextoLimiteEntrada(const TPlanoPesquisa &plano)
{
    return QStringLiteral("A Entrada Mínima é de ") + TextoGeral(plano.EntradaMin) +
           QStringLiteral("%. Desbloquear Entrada?");
}

QString NomeConsultaPesquisa(const QString &janela, const QString &idOperador, const QString &caption)
{
    QString titulo = caption;
    titulo.replace(QLatin1Char(' '), QLatin1Char('_'));
    return janela + QLatin1Char('_') + idOperador + QLatin1Char('_') + RemoveAccents(titulo);
}
