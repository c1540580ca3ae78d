#include "registries/UPesquisaProduto.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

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

// The columns whose tokens have suffixes, each held to the same pattern, the name first (the
// others are read only for a product whose name does not match). A product matched by its group,
// brand, price or stock is found by its own part of the candidates.
const char *const UPesquisaProduto_CondicaoTokens =
    " AND (p.nome LIKE ? OR p.idProduto LIKE ? OR p.codBarras LIKE ? OR p.un LIKE ? OR p.referencia LIKE ?"
    " OR p.localizacao LIKE ? OR p.descricao LIKE ?)";

// The suffixes are cut at this length (the column's size).
constexpr int UPesquisaProduto_Sufixo = 40;
// Tokens shorter than this have no suffixes.
constexpr int UPesquisaProduto_MinSufixo = 3;
// More distinct suffixes than this beginning with a word: it is too common to be walked through
// its suffixes; the other words lead.
constexpr int UPesquisaProduto_MaxValores = 40;
// The words' products are read in steps of the name order; a step that ends short of the page
// reads twice as many at the next one, up to this many for each word.
constexpr int UPesquisaProduto_MaxPasso = 4096;
// Steps beyond this (words whose products interleave without meeting over a huge catalogue):
// the statement reads the products themselves.
constexpr int UPesquisaProduto_MaxPassos = 64;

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

// A wildcard or the escape character makes a word a pattern of its own.
bool UPesquisaProduto_Curinga(const QString &palavra)
{
    return palavra.contains(QLatin1Char('%')) || palavra.contains(QLatin1Char('_')) ||
           palavra.contains(QLatin1Char('\\'));
}

// Each statement is one exchange: its values go into its text as literals of their type.
std::shared_ptr<QSqlQuery> UPesquisaProduto_Executar(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    std::shared_ptr<QSqlQuery> q = NovaConsultaNoPrograma(conexao.Db());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        throw Exception(QStringLiteral("CandidatosPesquisaProduto: ") + q->lastError().text());
    }
    for (const QVariant &v : valores) {
        q->addBindValue(v);
    }
    if (!q->exec()) {
        throw Exception(QStringLiteral("CandidatosPesquisaProduto: ") + q->lastError().text());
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

// A typed word the suffixes can find, with the distinct suffix values that begin with it.
struct UPesquisaProduto_Palavra
{
    QString inicio; // "word%", cut at the suffixes' length
    QVariantList valores;
    bool lida = false; // every value found
};

// The distinct suffix values beginning with each word, each found by one step along the index
// past the last (a DISTINCT would read every row of the range); one exchange a step for all the
// words. A word with more values than the maximum is left with too many.
void UPesquisaProduto_LerValores(TConexao &conexao, QList<UPesquisaProduto_Palavra> &palavras)
{
    for (;;) {
        QStringList partes;
        QVariantList binds;
        for (int i = 0; i < palavras.size(); ++i) {
            const UPesquisaProduto_Palavra &p = palavras.at(i);
            if (p.lida) {
                continue;
            }
            QString parte = QStringLiteral("(SELECT %1 AS w, sufixo FROM produtos_sufixos WHERE sufixo LIKE ?").arg(i);
            binds << p.inicio;
            if (!p.valores.isEmpty()) {
                parte += QStringLiteral(" AND sufixo > ?");
                binds << p.valores.last();
            }
            partes << parte + QStringLiteral(" ORDER BY sufixo LIMIT 1)");
        }
        if (partes.isEmpty()) {
            return;
        }
        QSet<int> achadas;
        std::shared_ptr<QSqlQuery> q =
            UPesquisaProduto_Executar(conexao, partes.join(QStringLiteral(" UNION ALL ")), binds);
        while (q->next()) {
            const int w = q->value(0).toInt();
            palavras[w].valores << q->value(1);
            achadas.insert(w);
        }
        for (int i = 0; i < palavras.size(); ++i) {
            UPesquisaProduto_Palavra &p = palavras[i];
            if (!p.lida && (!achadas.contains(i) || p.valores.size() > UPesquisaProduto_MaxValores)) {
                p.lida = true;
            }
        }
    }
}

// Where a step of the name order starts: at a product's name and key, itself included or not.
struct UPesquisaProduto_Ponto
{
    QString nome;
    qint64 id = 0;
    bool incluido = true;
};

// The statement of one step: for each word, the first `passo` rows from `ponto` of its suffixes'
// products in the order of their names (each suffix value read along the index in that order);
// all of them in that order, by name and key. The server orders the names by their collation,
// which the program does not know: the rows' order alone tells where a product lies.
QString UPesquisaProduto_SqlPasso(const QList<UPesquisaProduto_Palavra> &palavras, const UPesquisaProduto_Ponto &ponto,
                                  int passo, QVariantList &binds)
{
    const QString limite = QStringLiteral(" ORDER BY nome, idProduto LIMIT %1").arg(passo);
    const QString desde = ponto.incluido ? QStringLiteral(" AND (nome > ? OR nome = ? AND idProduto >= ?)")
                                         : QStringLiteral(" AND (nome > ? OR nome = ? AND idProduto > ?)");
    QStringList partes;
    for (int i = 0; i < palavras.size(); ++i) {
        QStringList porValor;
        for (const QVariant &v : palavras.at(i).valores) {
            porValor
                << QStringLiteral("(SELECT %1 AS w, nome, idProduto FROM produtos_sufixos WHERE sufixo = ?").arg(i) +
                       desde + limite + QLatin1Char(')');
            binds << v << ponto.nome << ponto.nome << ponto.id;
        }
        partes << (porValor.size() == 1 ? porValor.first()
                                        : QStringLiteral("(SELECT w, nome, idProduto FROM (") +
                                              porValor.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") v") +
                                              limite + QLatin1Char(')'));
    }
    return partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY nome, idProduto");
}

// The first `limite` active products, in the order of their names, that hold every word in their
// texts' tokens and the pattern `padrao` in one of those texts, and perhaps a few more; false when
// the words' products interleave beyond the steps allowed.
// The words' products are walked together along the name order: a step reads a run of each
// word's products from the same point, the products found in every run up to where the shortest
// full run ends are held to the condition, and the next step starts past that end, or at the
// latest first product of a run when that lies further on (no product before it holds every
// word).
bool UPesquisaProduto_Intersecao(TConexao &conexao, const QList<UPesquisaProduto_Palavra> &palavras,
                                 const QString &padrao, int limite, QList<qint64> &ids)
{
    UPesquisaProduto_Ponto ponto{QString(QLatin1String("")), 0, true};
    // A run and a check as long as the page with a margin for the inactive products; each grows
    // when it ended short (the words' products interleave, or few of them meet the condition).
    int passo = std::min(limite + limite / 4 + 2, UPesquisaProduto_MaxPasso);
    int lote = passo;
    int achados = 0;
    const int n = int(palavras.size());
    for (int passos = 0; passos < UPesquisaProduto_MaxPassos; ++passos) {
        QVariantList binds;
        std::shared_ptr<QSqlQuery> q =
            UPesquisaProduto_Executar(conexao, UPesquisaProduto_SqlPasso(palavras, ponto, passo, binds), binds);
        // Each product once, by its place in the order; for each word its rows, first and last place.
        struct Lugar
        {
            qint64 id;
            QString nome;
            quint64 palavras = 0; // bit w: the word's run holds it
        };
        QList<Lugar> lugares;
        QList<int> linhas(n, 0), primeiro(n, -1), ultimo(n, -1);
        while (q->next()) {
            const int w = q->value(0).toInt();
            const qint64 id = q->value(2).toLongLong();
            if (lugares.isEmpty() || lugares.last().id != id) {
                lugares.append(Lugar{id, q->value(1).toString()});
            }
            const int lugar = int(lugares.size()) - 1;
            lugares.last().palavras |= quint64(1) << w;
            ++linhas[w];
            if (primeiro[w] < 0) {
                primeiro[w] = lugar;
            }
            ultimo[w] = lugar;
        }
        int ate = int(lugares.size()) - 1; // the places every word's run covers
        int salto = 0;
        bool cheio = false;
        for (int w = 0; w < n; ++w) {
            if (linhas[w] == 0) {
                return true; // a word without products past the point: none holds them all
            }
            if (linhas[w] >= passo) {
                cheio = true;
                ate = std::min(ate, ultimo[w]);
            }
            salto = std::max(salto, primeiro[w]);
        }
        const quint64 todas = n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
        QList<qint64> comuns;
        for (int i = 0; i <= ate; ++i) {
            if (lugares.at(i).palavras == todas) {
                comuns << lugares.at(i).id;
            }
        }
        // Checked in order, a batch at a time, until the page is full.
        const QString condicao = QString::fromLatin1(UPesquisaProduto_CondicaoTokens);
        QVariantList valores;
        for (qsizetype i = condicao.count(QLatin1Char('?')); i > 0; --i) {
            valores << padrao;
        }
        for (qsizetype i = 0; i < comuns.size();) {
            const QList<qint64> parte = comuns.mid(i, lote);
            i += parte.size();
            std::shared_ptr<QSqlQuery> c = UPesquisaProduto_Executar(
                conexao,
                QStringLiteral("SELECT p.idProduto FROM produtos p WHERE p.idProduto IN (") +
                    UPesquisaProduto_Lista(parte) + QStringLiteral(") AND p.status = 'A'") + condicao,
                valores);
            while (c->next()) {
                ids << c->value(0).toLongLong();
                ++achados;
            }
            if (achados >= limite) {
                return true;
            }
            if (i < comuns.size()) {
                lote = std::min(lote * 2, UPesquisaProduto_MaxPasso);
            }
        }
        if (!cheio) {
            return true;
        }
        if (salto > ate) {
            ponto = UPesquisaProduto_Ponto{lugares.at(salto).nome, lugares.at(salto).id, true};
        } else {
            passo = std::min(passo * 2, UPesquisaProduto_MaxPasso);
            ponto = UPesquisaProduto_Ponto{lugares.at(ate).nome, lugares.at(ate).id, false};
        }
    }
    return false;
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
    limite = std::max(limite, 1);
    // The words that some suffix begins with wherever a column holds them: long enough to have
    // suffixes, no wildcard that might stand for a blank. A word inside another is left out: the
    // longer one's products hold it too.
    QStringList texto = sFiltro.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool numero = true; // a price or a stock could hold the pattern
    QList<UPesquisaProduto_Palavra> palavras;
    std::sort(texto.begin(), texto.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList usadas;
    for (const QString &p : std::as_const(texto)) {
        if (UPesquisaProduto_Curinga(p)) {
            continue;
        }
        numero = numero && UPesquisaProduto_CabeEmNumero(p);
        if (p.size() < UPesquisaProduto_MinSufixo || usadas.size() >= 32 ||
            std::any_of(usadas.cbegin(), usadas.cend(), [&p](const QString &u) { return u.contains(p); })) {
            continue;
        }
        usadas << p;
        palavras.append(UPesquisaProduto_Palavra{p.left(UPesquisaProduto_Sufixo) + QLatin1Char('%'), {}, false});
    }
    UPesquisaProduto_LerValores(conexao, palavras);
    // A word with too many values is too common to lead: the others find its products anyway.
    palavras.erase(std::remove_if(palavras.begin(), palavras.end(),
                                  [](const UPesquisaProduto_Palavra &p) {
                                      return p.valores.size() > UPesquisaProduto_MaxValores;
                                  }),
                   palavras.end());
    if (palavras.isEmpty()) {
        return r;
    }
    QList<qint64> achados;
    // A word no suffix begins with: no product holds it in the columns the suffixes cover.
    const bool semProduto = std::any_of(palavras.cbegin(), palavras.cend(),
                                        [](const UPesquisaProduto_Palavra &p) { return p.valores.isEmpty(); });
    if (!semProduto && !UPesquisaProduto_Intersecao(conexao, palavras, padrao.Padrao, limite, achados)) {
        return r;
    }

    const QString limitar = QStringLiteral(" LIMIT %1)").arg(limite);
    QStringList partes;
    QVariantList binds;
    // Every product of a group or brand whose text matches.
    QStringList grupos, marcas;
    {
        std::shared_ptr<QSqlQuery> q = UPesquisaProduto_Executar(
            conexao,
            QStringLiteral("SELECT 'g', idgrupoProduto FROM grupo_produtos WHERE tipo LIKE ? OR descricao LIKE ? "
                           "UNION ALL SELECT 'm', idMarca FROM marcas WHERE descricao LIKE ?"),
            {padrao.Padrao, padrao.Padrao, padrao.Padrao});
        while (q->next()) {
            (q->value(0).toString() == QLatin1String("g") ? grupos : marcas)
                << QString::number(q->value(1).toLongLong());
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
    if (numero) {
        partes << QStringLiteral("(SELECT p.idProduto FROM produtos p"
                                 " LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"
                                 " WHERE p.status = 'A' AND (p.valVenda LIKE ? OR e.estoque LIKE ?)"
                                 " ORDER BY p.nome, p.idProduto") +
                      limitar;
        binds << padrao.Padrao << padrao.Padrao;
    }
    r.Varrer = false;
    if (!partes.isEmpty()) {
        std::shared_ptr<QSqlQuery> q =
            UPesquisaProduto_Executar(conexao, partes.join(QStringLiteral(" UNION ALL ")), binds);
        while (q->next()) {
            achados << q->value(0).toLongLong();
        }
    }
    std::sort(achados.begin(), achados.end());
    achados.erase(std::unique(achados.begin(), achados.end()), achados.end());
    r.Ids = achados;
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
