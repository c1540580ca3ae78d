#include "registries/UPesquisaProduto.h"

#include "core/TextHelpers.h"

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

QStringList MontarSQLPesquisaProduto()
{
    // The price of the chosen table's row for the product (its first tier), else the product's own.
    return {
        QStringLiteral("SELECT p.idProduto AS `Id. Produto`, g.descricao AS grupo, g.tipo AS tipo, p.nome AS `Nome`,"),
        QStringLiteral("  p.un AS `Unid.`,"),
        QStringLiteral(
            "  COALESCE((SELECT pr.valVenda FROM precos pr WHERE pr.idProduto = p.idProduto"
            " AND pr.idTabelaPreco = :idTabela ORDER BY pr.qtde, pr.idPreco LIMIT 1), p.valVenda) AS `Preço`,"),
        QStringLiteral("  p.valAquisicao AS `Custo`, p.codBarras AS `Cod. Barras`, e.estoque AS estoque,"),
        QStringLiteral("  p.referencia AS `Referência`, p.localizacao AS `Localização`, p.descricao AS `Descrição`,"),
        QStringLiteral("  m.descricao AS `Marca`, CONCAT(p.idProduto, ' - ', p.nome) AS `Produto`, p.idProduto"),
        QStringLiteral("FROM produtos p"),
        QStringLiteral("LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
        QStringLiteral("LEFT JOIN marcas m ON m.idMarca = p.idMarca"),
        QStringLiteral("LEFT JOIN produtos_estoque e ON e.idProduto = p.idProduto"),
        QStringLiteral("WHERE p.status = 'A' AND :pesquisar = 1"),
        QStringLiteral("  AND (p.idProduto LIKE :padrao OR g.tipo LIKE :padrao OR p.codBarras LIKE :padrao"
                       " OR p.nome LIKE :padrao OR p.un LIKE :padrao OR p.valVenda LIKE :padrao"
                       " OR e.estoque LIKE :padrao OR m.descricao LIKE :padrao OR p.localizacao LIKE :padrao"
                       " OR p.referencia LIKE :padrao OR p.descricao LIKE :padrao OR g.descricao LIKE :padrao)"),
        // Every join is by its table's key (one group, brand and stock row per product): no
        // grouping, so the server reads the rows in the order of the index on the active
        // products' names and stops at the window's page.
        QStringLiteral("ORDER BY p.nome, p.idProduto")};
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
