#include "stock/UEtiquetasJanela.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEtiqueta.h"
#include "stock/uEtiquetaBematech.h"
#include "stock/uEtiquetaElgin.h"

#include <QDate>
#include <memory>

namespace {

const QString UEtiquetasJanela_Grupo = QStringLiteral("Etiqueta");

int UEtiquetasJanela_Int(TConexao &c, const char *chave, int padrao)
{
    bool ok = false;
    const int v =
        GetConfig(UEtiquetasJanela_Grupo, QString::fromLatin1(chave), padrao, c).toString().trimmed().toInt(&ok);
    return ok ? v : padrao;
}

QString UEtiquetasJanela_Texto(TConexao &c, const char *chave, const QString &padrao)
{
    return GetConfig(UEtiquetasJanela_Grupo, QString::fromLatin1(chave), padrao, c).toString();
}

QString UEtiquetasJanela_Trecho(const QString &t, int de, int ate)
{
    return TImprimeEtiqueta::Trecho(t, de, ate);
}

QString UEtiquetasJanela_Preco(Currency v)
{
    return TImprimeEtiqueta::Preco(v);
}

QString UEtiquetasJanela_Preco10(Currency v)
{
    return UEtiquetasJanela_Preco(v).rightJustified(10, QLatin1Char(' '));
}

QString UEtiquetasJanela_Preco20(Currency v)
{
    return UEtiquetasJanela_Preco(v).rightJustified(20, QLatin1Char(' '));
}

// Two decimals in fixed notation, no currency symbol.
QString UEtiquetasJanela_PrecoFixo(Currency v)
{
    return CurrencyToTextF(v, ffFixed, 2);
}

// The price with its first "." (the thousands point) removed.
QString UEtiquetasJanela_PrecoSemPonto(Currency v)
{
    QString p = UEtiquetasJanela_Preco(v);
    const qsizetype i = p.indexOf(QLatin1Char('.'));
    if (i >= 0) {
        p.remove(i, 1);
    }
    return p;
}

QString UEtiquetasJanela_Dir(const QString &t)
{
    return t.leftJustified(20, QLatin1Char(' '));
}

QString UEtiquetasJanela_Esq(const QString &t)
{
    return t.rightJustified(20, QLatin1Char(' '));
}

} // namespace

TEtiquetasJanela::TEtiquetasJanela(TConexao &conexao) : m_conexao(conexao)
{
    ACBrETQ.SetUnidade(etqMilimetros);
    ACBrETQ.Porta = QStringLiteral("LPT1");
}

bool TEtiquetasJanela::inverter() const
{
    const QString v = GetConfig(UEtiquetasJanela_Grupo, QStringLiteral("inverter"), false, m_conexao).toString();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QString TEtiquetasJanela::nomeLoja() const
{
    return NomeFantasia.left(20);
}

QString TEtiquetasJanela::linhaLoja() const
{
    const int n = 36 - int(Telefone.size());
    return (n >= 1 ? NomeFantasia.left(n) : QString()) + QLatin1Char(' ') + Telefone;
}

void TEtiquetasJanela::texto(int fonte, int multH, int multV, double vertical, double horizontal, const QString &t,
                             TEtqOrientacao o)
{
    ACBrETQ.ImprimirTexto(o, fonte, multH, multV, vertical, horizontal, t, 0, false);
}

void TEtiquetasJanela::barras(int larga, int fina, double vertical, double horizontal, const QString &codigo,
                              double alturaBarras, TEtqBarraExibeCodigo exibe, TEtqOrientacao o)
{
    ACBrETQ.ImprimirBarras(o, barEAN13, larga, fina, vertical, horizontal, codigo, alturaBarras, exibe);
}

void TEtiquetasJanela::barrasE30(double vertical, double horizontal, const QString &codigo, double alturaBarras)
{
    ACBrETQ.ImprimirBarras(orNormal, QStringLiteral("E30"), QStringLiteral("2"), QStringLiteral("2"), vertical,
                           horizontal, codigo, alturaBarras, becSIM);
}

void TEtiquetasJanela::ImprimirSimples1(const TItemEtiqueta &r)
{
    const int T = altura, S = mrgS, H = borda + mrgE, W = largura, B = borda;
    switch (lingua()) {
    case etqPpla:
        // A PPLA text runs to the end of its line: the name goes as it is, quotes would be printed.
        texto(2, 2, 2, T - S, H, r.nome.left(30));
        texto(2, 1, 1, T - S - 3, H, r.referencia.left(60));
        texto(3, 2, 2, T - S - 11, H + 50, UEtiquetasJanela_Preco10(r.valVenda));
        barras(3, 3, T - S - 16, H, r.codBarras, 8);
        break;
    case etqPplb:
        texto(2, 2, 2, S, H, r.nome.left(30));
        texto(2, 1, 1, S + 5, H, r.referencia.left(60));
        texto(2, 3, 2, S + 8, H, UEtiquetasJanela_Preco10(r.valVenda));
        barras(3, 3, S + 8, W - B - 40, r.codBarras, 9);
        break;
    case etqZPLII:
        texto(0, 40, 50, S, H, r.nome.left(30));
        texto(0, 20, 30, S + 4, H, r.referencia.left(60));
        texto(0, 60, 60, S + 8, H + 17, UEtiquetasJanela_Preco10(r.valVenda));
        barras(2, 2, S + 6, H + 2, r.codBarras, 6);
        break;
    case etqEpl2:
    case etqNenhum:
        texto(2, 2, 2, S, H, r.nome.left(30));
        texto(3, 2, 1, S + 35, H, r.referencia);
        texto(3, 3, 2, S + 85, H + 300, QStringLiteral("R$"));
        texto(3, 4, 5, S + 60, H + 460, UEtiquetasJanela_PrecoFixo(r.valVenda));
        barrasE30(S + 70, H, r.codBarras, 90);
        break;
    }
}

void TEtiquetasJanela::ImprimirSimples2(const TItemEtiqueta &r, int c)
{
    const int T = altura, S = mrgS, X = borda + mrgE + largura * (c - 1);
    const QString n1 = UEtiquetasJanela_Trecho(r.nome, 1, 25);
    const QString n2 = UEtiquetasJanela_Trecho(r.nome, 26, 50);
    const QString preco = UEtiquetasJanela_Preco(r.valVenda);
    switch (lingua()) {
    case etqPpla:
        texto(2, 1, 1, T - S, X, n1);
        texto(2, 1, 1, T - S - 3, X, n2);
        texto(3, 1, 1, T - S - 8, X, preco);
        barras(2, 2, T - S - 17, X, r.codBarras, 6);
        break;
    case etqPplb:
        texto(2, 1, 2, S, X, n1);
        texto(2, 1, 2, S + 4, X, n2);
        texto(2, 2, 1, S + 8, X, preco);
        barras(2, 2, S + 11, X, r.codBarras, 8);
        break;
    case etqZPLII:
        texto(0, 30, 40, S, X, n1);
        texto(0, 30, 40, S + 3, X, n2);
        texto(0, 30, 40, S + 6, X, preco);
        barras(2, 2, S + 9, X + 2, r.codBarras, 5);
        break;
    case etqEpl2:
        texto(2, 1, 2, S, X, n1);
        texto(2, 1, 2, S + 30, X, n2);
        barrasE30(S + 70, X, r.codBarras, 80);
        texto(2, 2, 3, S + 170, X, preco);
        break;
    case etqNenhum:
        break;
    }
}

void TEtiquetasJanela::ImprimirSimples3(const TItemEtiqueta &r, int c)
{
    const int T = altura, S = mrgS, H = borda + mrgE;
    const int X = H + largura * (c - 1);
    const int X2 = H + (c - 1) * (largura + intervalo);
    const QString n1 = UEtiquetasJanela_Trecho(r.nome, 1, 20);
    const QString n2 = UEtiquetasJanela_Trecho(r.nome, 21, 40);
    switch (lingua()) {
    case etqPpla:
        texto(2, 1, 1, T - S, X, n1);
        texto(2, 1, 1, T - S - 3, X, n2);
        texto(3, 1, 1, T - S - 8, X, UEtiquetasJanela_Preco(r.valVenda));
        barras(2, 2, T - S - 17, X, r.codBarras, 6);
        break;
    case etqPplb:
        texto(2, 1, 2, S, X, n1);
        texto(2, 1, 2, S + 4, X, n2);
        texto(2, 2, 1, S + 8, X, UEtiquetasJanela_PrecoSemPonto(r.valVenda));
        barras(2, 2, S + 11, X, r.codBarras, 8);
        break;
    case etqZPLII:
        texto(0, 25, 40, S, X, n1);
        texto(0, 25, 40, S + 3, X, n2);
        texto(0, 25, 40, S + 6, X, UEtiquetasJanela_Preco(r.valVenda));
        barras(2, 2, S + 9, X + 2, r.codBarras, 5);
        break;
    case etqEpl2:
    case etqNenhum:
        texto(2, 1, 2, S, X2, n1);
        texto(2, 1, 1, S + 45, X2, UEtiquetasJanela_Preco(r.valVenda));
        barrasE30(S + 85, X2, r.codBarras, 80);
        break;
    }
}

void TEtiquetasJanela::ImprimirFabricacaoSimples1(const TItemEtiqueta &r)
{
    const int T = altura, S = mrgS, H = borda + mrgE, W = largura, B = borda;
    const QString textos[] = {
        UEtiquetasJanela_Trecho(r.nome, 1, 37),        UEtiquetasJanela_Trecho(r.nome, 38, 74),
        UEtiquetasJanela_Trecho(r.descricao, 1, 37),   UEtiquetasJanela_Trecho(r.descricao, 38, 74),
        UEtiquetasJanela_Trecho(r.descricao, 75, 111), UEtiquetasJanela_Trecho(r.localizacao, 1, 37),
        QString::number(r.idProduto).left(37)};
    switch (lingua()) {
    case etqPpla:
        for (int i = 0; i < 7; ++i) {
            texto(2, 1, 1, T - S - 3 * i, H, textos[i]);
        }
        barras(2, 2, T - S - 21, H + 60, r.codBarras, 8);
        texto(2, 1, 1, T - S - 24, H, linhaLoja());
        break;
    case etqPplb:
        for (int i = 0; i < 7; ++i) {
            texto(2, 1, 1, S + 3 * i, H, textos[i]);
        }
        barras(2, 2, S + 18, W - B - 25, r.codBarras, 8);
        texto(2, 1, 1, S + 24, H, linhaLoja());
        break;
    case etqZPLII:
        for (int i = 0; i < 7; ++i) {
            texto(0, 20, 20, S + 2 * i, H, textos[i]);
        }
        barras(2, 2, S + 12, W - B - 25, r.codBarras, 6);
        texto(0, 20, 20, S + 18, H, linhaLoja());
        break;
    case etqEpl2:
    case etqNenhum:
        texto(2, 1, 2, S, H, r.nome.left(20));
        texto(2, 1, 2, S + 45, H, r.referencia.left(20));
        barrasE30(S + 85, H, r.codBarras, 80);
        break;
    }
}

void TEtiquetasJanela::ImprimirFabricacaoSimples3(const TItemEtiqueta &r, int c)
{
    const int T = altura, S = mrgS, H = borda + mrgE;
    const int X = H + largura * (c - 1);
    const int X2 = H + (c - 1) * (largura + intervalo);
    const QString n = UEtiquetasJanela_Trecho(r.nome, 1, 20);
    const QString ref = UEtiquetasJanela_Trecho(r.referencia, 1, 20);
    switch (lingua()) {
    case etqPpla:
        texto(2, 1, 2, T - S, X, n);
        texto(2, 1, 2, T - S - 5, X, ref);
        barras(2, 2, T - S - 16, X, r.codBarras, 8);
        break;
    case etqPplb:
        texto(2, 1, 2, S, X, n);
        texto(2, 1, 2, S + 4, X, ref);
        barras(2, 2, S + 9, X, r.codBarras, 8);
        break;
    case etqZPLII:
        texto(0, 20, 20, S, X, n);
        texto(0, 20, 20, S + 2, X, ref);
        barras(20, 20, S + 4, X, r.codBarras, 8);
        break;
    case etqEpl2:
    case etqNenhum:
        texto(2, 1, 2, S, X2, n);
        texto(2, 1, 2, S + 45, X2, ref);
        barrasE30(S + 85, X2, r.codBarras, 80);
        break;
    }
}

void TEtiquetasJanela::ImprimirRoupa1(const TItemEtiqueta &)
{
    throw Exception(QStringLiteral("Não implementado"));
}

void TEtiquetasJanela::ImprimirRoupa3(const TItemEtiqueta &r, int c)
{
    const bool inv = inverter();
    const int T = altura, S = mrgS, B = borda, E = mrgE, W = largura, I = intervalo;
    const int X = B + E + (c - 1) * (I + W);
    const int Y = W * (4 - c) + B - (c - 1) * I - E * (4 - c);
    const int Z = B + (c - 1) * (E + W);
    const QString n1 = UEtiquetasJanela_Trecho(r.nome, 1, 20);
    const QString n2 = UEtiquetasJanela_Trecho(r.nome, 21, 40);
    const QString r1 = UEtiquetasJanela_Trecho(r.referencia, 1, 20);
    const QString r2 = UEtiquetasJanela_Trecho(r.referencia, 21, 40);
    const QString preco = UEtiquetasJanela_Preco(r.valVenda);
    const QString &cod = r.codBarras;
    switch (lingua()) {
    case etqPpla:
        if (!inv) {
            texto(2, 1, 2, S + 52, X, n1);
            texto(2, 1, 2, S + 47, X, n2);
            texto(2, 1, 1, S + 44, X, r1);
            texto(2, 1, 1, S + 41, X, r2);
            texto(2, 1, 2, S + 36, X, UEtiquetasJanela_Preco20(r.valVenda));
            barras(2, 2, S + 25, X, cod, 8, becPadrao);
            texto(2, 1, 2, S + 16, X, n1);
            texto(2, 1, 2, S + 11, X, UEtiquetasJanela_Preco20(r.valVenda));
            barras(2, 2, S, X, cod, 8, becPadrao);
        } else {
            texto(2, 1, 2, S, Y, n1, or180);
            texto(2, 1, 2, S + 3, Y, n2, or180);
            texto(2, 1, 1, S + 6, Y, r1, or180);
            texto(2, 1, 1, S + 9, Y, r2, or180);
            texto(2, 1, 2, S + 12, Y, preco, or180);
            barras(2, 2, S + 23, Y, cod, 8, becSIM, or180);
            texto(2, 1, 2, S + 36, Y, n1, or180);
            texto(2, 1, 2, S + 41, Y, preco, or180);
            barras(2, 2, S + 52, Y, cod, 8, becSIM, or180);
        }
        break;
    case etqPplb:
        if (inv) {
            texto(2, 1, 2, T - S, Y, n1, or180);
            texto(2, 1, 2, T - S - 4, Y, n2, or180);
            texto(2, 1, 1, T - S - 8, Y, r1, or180);
            texto(2, 1, 1, T - S - 10, Y, r2, or180);
            texto(2, 1, 2, T - S - 13, Y, preco, or180);
            barras(2, 2, T - S - 18, Y, cod, 8, becSIM, or180);
            texto(2, 1, 2, T - S - 37, Y, n1, or180);
            texto(2, 1, 2, T - S - 41, Y, preco, or180);
            barras(2, 2, T - S - 46, Y, cod, 8, becSIM, or180);
        }
        break;
    case etqZPLII:
        if (!inv) {
            texto(0, 25, 30, S + 7, Z, n1);
            texto(0, 25, 30, S + 10, Z, n2);
            texto(0, 25, 30, S + 13, Z, r1);
            texto(0, 25, 30, S + 16, Z, r2);
            texto(0, 25, 30, S + 19, Z, preco);
            barras(2, 2, S + 22, Z + 2, cod, 5);
            texto(0, 25, 30, S + 32, Z, n1);
            texto(0, 25, 30, S + 35, Z, preco);
            barras(2, 2, S + 38, Z + 2, cod, 5);
        } else {
            barras(2, 2, S + 3, Z, cod, 5, becSIM, or180);
            texto(0, 25, 30, S + 8, Z, preco, or180);
            texto(0, 25, 30, S + 10, Z, UEtiquetasJanela_Dir(n1), or180);
            barras(2, 2, S + 20, Z, cod, 5, becSIM, or180);
            texto(0, 25, 30, S + 25, Z, preco, or180);
            texto(0, 25, 30, S + 28, Z, UEtiquetasJanela_Dir(r2), or180);
            texto(0, 25, 30, S + 31, Z, UEtiquetasJanela_Dir(r1), or180);
            texto(0, 25, 30, S + 34, Z, UEtiquetasJanela_Dir(n2), or180);
            texto(0, 25, 30, S + 37, Z, UEtiquetasJanela_Dir(n1), or180);
        }
        break;
    case etqEpl2:
    case etqNenhum:
        break;
    }
}

void TEtiquetasJanela::ImprimirFabricacaoRoupa3(const TItemEtiqueta &r, int c)
{
    const bool inv = inverter();
    const int T = altura, S = mrgS, B = borda, E = mrgE, W = largura, I = intervalo;
    const int X = B + E + (c - 1) * (I + W);
    const int Y = W * (4 - c) + B - (c - 1) * I - E * (4 - c);
    const int Z = B + (c - 1) * (E + W);
    const QString loja = nomeLoja();
    const QString n1 = UEtiquetasJanela_Trecho(r.nome, 1, 20);
    const QString n2 = UEtiquetasJanela_Trecho(r.nome, 21, 40);
    const QString r1 = UEtiquetasJanela_Trecho(r.referencia, 1, 20);
    const QString r2 = UEtiquetasJanela_Trecho(r.referencia, 21, 40);
    const QString r3 = UEtiquetasJanela_Trecho(r.referencia, 41, 60);
    const QString &cod = r.codBarras;
    switch (lingua()) {
    case etqPpla:
        if (!inv) {
            texto(2, 1, 2, S + 53, X, loja);
            texto(2, 1, 2, S + 48, X, n1);
            texto(2, 1, 2, S + 43, X, n2);
            texto(2, 1, 1, S + 40, X, r1);
            texto(2, 1, 1, S + 37, X, r2);
            texto(2, 1, 1, S + 34, X, r3);
            barras(2, 2, S + 24, X, cod, 7, becPadrao);
            texto(2, 1, 2, S + 16, X, loja);
            texto(2, 1, 2, S + 11, X, n1);
            barras(2, 2, S, X, cod, 8, becPadrao);
        } else {
            texto(2, 1, 1, S, Y, loja, or180);
            texto(2, 1, 2, S + 5, Y, n1, or180);
            texto(2, 1, 2, S + 10, Y, n2, or180);
            texto(2, 1, 1, S + 13, Y, r1, or180);
            texto(2, 1, 1, S + 16, Y, r2, or180);
            texto(2, 1, 1, S + 19, Y, r3, or180);
            barras(2, 2, S + 30, Y, cod, 8, becSIM, or180);
            texto(2, 1, 1, S + 37, Y, loja, or180);
            texto(2, 1, 2, S + 42, Y, n1, or180);
            barras(2, 2, S + 53, Y, cod, 8, becSIM, or180);
        }
        break;
    case etqPplb:
        if (inv) {
            texto(2, 1, 1, T - S, Y, loja, or180);
            texto(2, 1, 2, T - S - 3, Y, n1, or180);
            texto(2, 1, 2, T - S - 7, Y, n2, or180);
            texto(2, 1, 1, T - S - 12, Y, r1, or180);
            texto(2, 1, 1, T - S - 15, Y, r2, or180);
            texto(2, 1, 1, T - S - 18, Y, r3, or180);
            barras(2, 2, T - S - 21, Y, cod, 8, becSIM, or180);
            texto(2, 1, 1, T - S - 39, Y, loja, or180);
            texto(2, 1, 2, T - S - 42, Y, n1, or180);
            barras(2, 2, T - S - 47, Y, cod, 8, becSIM, or180);
        }
        break;
    case etqZPLII:
        if (!inv) {
            texto(0, 25, 28, S + 7, Z, loja);
            texto(0, 25, 28, S + 9, Z, n1);
            texto(0, 25, 28, S + 11, Z, n2);
            texto(0, 25, 28, S + 13, Z, r1);
            texto(0, 25, 28, S + 15, Z, r2);
            texto(0, 25, 28, S + 17, Z, r3);
            barras(2, 2, S + 19, Z + 2, cod, 5);
            texto(0, 25, 28, S + 33, Z, loja);
            texto(0, 25, 28, S + 35, Z, n1);
            barras(2, 2, S + 37, Z + 2, cod, 5);
        } else {
            barras(2, 2, S + 3, Z, cod, 5, becSIM, or180);
            texto(0, 25, 30, S + 8, Z, UEtiquetasJanela_Esq(n1), or180);
            texto(0, 25, 30, S + 10, Z, UEtiquetasJanela_Esq(loja), or180);
            barras(2, 2, S + 20, Z, cod, 5, becSIM, or180);
            texto(0, 25, 30, S + 25, Z, UEtiquetasJanela_Dir(r3), or180);
            texto(0, 25, 30, S + 27, Z, UEtiquetasJanela_Dir(r2), or180);
            texto(0, 25, 30, S + 29, Z, UEtiquetasJanela_Esq(r1), or180);
            texto(0, 25, 30, S + 31, Z, UEtiquetasJanela_Dir(n2), or180);
            texto(0, 25, 30, S + 33, Z, UEtiquetasJanela_Dir(n1), or180);
            texto(0, 25, 30, S + 35, Z, UEtiquetasJanela_Dir(loja), or180);
        }
        break;
    case etqEpl2:
    case etqNenhum:
        break;
    }
}

void TEtiquetasJanela::desenhar(const TItemEtiqueta &r, int tipo, int colunas, int coluna)
{
    if (colunas == 1) {
        if (tipo == Simples) {
            ImprimirSimples1(r);
        } else if (tipo == Roupa) {
            ImprimirRoupa1(r);
        } else if (tipo == FabricacaoSimples) {
            ImprimirFabricacaoSimples1(r);
        }
    } else if (colunas == 2) {
        if (tipo == Simples) {
            ImprimirSimples2(r, coluna);
        }
    } else if (colunas == 3) {
        if (tipo == Simples) {
            ImprimirSimples3(r, coluna);
        } else if (tipo == Roupa) {
            ImprimirRoupa3(r, coluna);
        } else if (tipo == FabricacaoRoupa) {
            ImprimirFabricacaoRoupa3(r, coluna);
        } else if (tipo == FabricacaoSimples) {
            ImprimirFabricacaoSimples3(r, coluna);
        }
    }
}

void TEtiquetasJanela::Imprimir(const QList<TItemEtiqueta> &lista, int modelo)
{
    TConexao &c = m_conexao;
    if (modelo < etqNenhum || modelo > etqEpl2) {
        throw Exception(
            QStringLiteral("TEtiquetasJanela.Imprimir: \rModelo de impressora de etiquetas não suportado."));
    }
    ACBrETQ.Abortar();
    ACBrETQ.Porta = UEtiquetasJanela_Texto(c, "porta", QString());
    ACBrETQ.SetModelo(TEtqModelo(modelo));
    if (modelo == etqNenhum) {
        // Without a printer language the layouts draw through their EPL2 branch: the job is EPL2.
        ACBrETQ.SetLinguagem(CriarLinguagemEpl2());
    }
    ACBrETQ.SetDPI(TEtqDPI(qBound(0, UEtiquetasJanela_Int(c, "dpi", 0), 2)));
    ACBrETQ.SetTemperatura(UEtiquetasJanela_Int(c, "temperatura", 10));
    ACBrETQ.SetBackFeed(TEtqBackFeed(qBound(0, UEtiquetasJanela_Int(c, "retorno", 0), 2)));
    ACBrETQ.SetUnidade(etqMilimetros);
    ACBrETQ.SetLimparMemoria(true);
    ACBrETQ.SetVelocidade(-1);

    const int avanco = UEtiquetasJanela_Int(c, "avanco", 600);
    const int tipo = UEtiquetasJanela_Int(c, "tipo", 1);
    const int colunas = UEtiquetasJanela_Int(c, "qtdeColunas", 3);
    borda = UEtiquetasJanela_Int(c, "borda", 4);
    intervalo = UEtiquetasJanela_Int(c, "intervalo", 3);
    largura = UEtiquetasJanela_Int(c, "largura", 30);
    altura = UEtiquetasJanela_Int(c, "altura", 20);
    mrgS = UEtiquetasJanela_Int(c, "margemSuperior", 1);
    mrgE = UEtiquetasJanela_Int(c, "margemEsquerda", 1);
    if (modelo == etqZPLII) {
        largura -= largura / 3;
    } else if (modelo == etqEpl2 || modelo == etqNenhum) {
        borda *= 10;
        mrgE *= 10;
        mrgS *= 10;
        largura *= 10;
        intervalo *= 10;
        // The EPL2 layouts place their elements in the printer's dots.
        ACBrETQ.SetUnidade(etqDots);
    }
    NomeFantasia = Empresa.NomeFantasia;
    Telefone = Empresa.Tel;

    // Product texts are the printer's data: a barcode that is not an EAN-13 never goes out.
    for (const TItemEtiqueta &r : lista) {
        if (r.Qtde >= 1 && !EtqEAN13Valido(r.codBarras)) {
            throw Exception(QStringLiteral("TEtiquetasJanela.Imprimir: \rO código de barras \"%1\" do produto %2 - %3 "
                                           "não é um EAN-13 válido: nenhuma etiqueta foi impressa.")
                                .arg(EtqSemControles(r.codBarras))
                                .arg(r.idProduto)
                                .arg(EtqSemControles(r.nome)));
        }
    }
    if (colunas < 1 || colunas > 3) {
        return;
    }
    ACBrETQ.Ativar();
    try {
        int contador = 0;
        for (const TItemEtiqueta &r : lista) {
            for (int copia = 0; copia < r.Qtde; ++copia) {
                if (colunas == 1) {
                    desenhar(r, tipo, 1, 1);
                    ACBrETQ.Imprimir(1, avanco);
                    continue;
                }
                ++contador;
                desenhar(r, tipo, colunas, contador);
                if (contador % colunas == 0) {
                    ACBrETQ.Imprimir(1, avanco);
                    contador = 0;
                }
            }
        }
        if (colunas > 1 && contador != 0) {
            ACBrETQ.Imprimir(1, avanco);
        }
        ACBrETQ.Desativar();
    } catch (...) {
        ACBrETQ.Abortar();
        throw;
    }
    SetConfig(UEtiquetasJanela_Grupo, QStringLiteral("UltimaAtualizacao"), QDate::currentDate(), true, c);
}

TReturnBoolean ImprimirEtiquetas(TConexao &conexao, TEtiquetasJanela &janela, const QList<TItemEtiqueta> &lista)
{
    TReturnBoolean r;
    const int modelo = UEtiquetasJanela_Int(conexao, "modelo", 2);
    if (modelo >= 0 && modelo < 5) {
        janela.Imprimir(lista, modelo);
        r.HasError = false;
        r.Value = true;
        return r;
    }
    std::unique_ptr<TImprimeEtiqueta> imp;
    if (modelo == 5) {
        imp = std::make_unique<TEtiquetaElgin>();
    } else if (modelo == 6) {
        imp = std::make_unique<TEtiquetaBematech>();
    } else {
        r.HasError = true;
        r.Value = false;
        r.Mensage = QStringLiteral("Impressora de etiquetas não suportada (modelo %1): nenhuma etiqueta foi impressa.")
                        .arg(modelo);
        return r;
    }
    imp->SetPorta(UEtiquetasJanela_Texto(conexao, "porta", QString()));
    imp->SetDPI(TEtqDPI(qBound(0, UEtiquetasJanela_Int(conexao, "dpi", 0), 2)));
    imp->SetBackFeed(TEtqBackFeed(qBound(0, UEtiquetasJanela_Int(conexao, "retorno", 0), 2)));
    imp->SetTemperatura(UEtiquetasJanela_Int(conexao, "temperatura", 10));
    imp->SetAvanco(qint16(UEtiquetasJanela_Int(conexao, "avanco", 600)));
    TConfigEtq &cfg = imp->ConfigEtq();
    cfg.Tipo = TTipoEtiqueta(qBound(0, UEtiquetasJanela_Int(conexao, "tipo", 1), 4));
    cfg.QtdeCol = UEtiquetasJanela_Int(conexao, "qtdeColunas", 3);
    cfg.Borda = qint16(UEtiquetasJanela_Int(conexao, "borda", 4));
    cfg.Intervalo = qint16(UEtiquetasJanela_Int(conexao, "intervalo", 3));
    cfg.Largura = qint16(UEtiquetasJanela_Int(conexao, "largura", 30));
    cfg.Altura = qint16(UEtiquetasJanela_Int(conexao, "altura", 20));
    cfg.MrgSuperior = qint16(UEtiquetasJanela_Int(conexao, "margemSuperior", 1));
    cfg.MrgEsquerda = qint16(UEtiquetasJanela_Int(conexao, "margemEsquerda", 1));
    cfg.Empresa = Empresa.NomeFantasia;
    cfg.Telefone = Empresa.Tel;
    for (const TItemEtiqueta &item : lista) {
        auto e = std::make_shared<TEtiqueta>();
        e->ID = qint32(item.idProduto);
        e->Nome = item.nome;
        e->CodBarras = item.codBarras;
        e->Referencia = item.referencia;
        e->Descricao = item.descricao;
        e->Localizacao = item.localizacao;
        e->ValVenda = item.valVenda;
        e->Qtde = qint16(item.Qtde);
        imp->LstEtiquetas() << e;
    }
    imp->Imprimir(r);
    return r;
}
