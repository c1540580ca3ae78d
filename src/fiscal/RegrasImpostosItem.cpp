#include "fiscal/RegrasImpostosItem.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "registries/CalcularImpostos.h"

#include <QVariant>

namespace RegrasImpostosItem {

namespace {

bool RegrasImpostosItem_Config(TConexao &c, const char *chave)
{
    return GetConfig(QStringLiteral("NFe"), QString::fromLatin1(chave), false, c).toBool();
}

// A ratio a ÷ b in ten-thousandths, the quotient rounded half to even.
Currency RegrasImpostosItem_Razao(const Currency &a, const Currency &b)
{
    return Currency::fromRaw(Currency::roundedQuotient(__int128(a.raw()) * Currency::Scale, b.raw()));
}

// A ratio as a percentage with two decimals, ties to even.
Currency RegrasImpostosItem_Percentual(const Currency &razao)
{
    const __int128 centesimos = __int128(razao.raw()) * 100;
    return Currency::fromRaw(Currency::roundedQuotient(centesimos, 100) * 100);
}

// A figure read from its field in ten-thousandths: a value with more decimals (typed or set in
// memory) is rounded half to even rather than away from zero.
Currency RegrasImpostosItem_DezMil(TField *f)
{
    const QVariant v = f->Value();
    if (v.isNull()) {
        return Currency();
    }
    if (v.metaType() != QMetaType::fromType<Currency>()) {
        const QString t = v.toString().trimmed();
        const int ponto = t.indexOf(QLatin1Char('.'));
        bool ok = false;
        if (ponto >= 0 && t.size() - ponto - 1 > 4 && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            const Currency base = Currency::fromSql(t.left(ponto + 5), &ok);
            const QString resto = t.mid(ponto + 5);
            bool restoOk = false;
            resto.toLongLong(&restoOk);
            if (ok && restoOk) {
                const QString meio = QStringLiteral("5").leftJustified(resto.size(), QLatin1Char('0'));
                const int cmp = QString::compare(resto, meio);
                const bool negativo = t.startsWith(QLatin1Char('-'));
                const Currency um = Currency::fromRaw(negativo ? -1 : 1);
                if (cmp > 0 || (cmp == 0 && (base.raw() % 2) != 0)) {
                    return base + um;
                }
                return base;
            }
        }
    }
    return f->AsCurrency();
}

} // namespace

TManuais LerManuais(TConexao &c)
{
    TManuais m;
    m.Icms = RegrasImpostosItem_Config(c, "ImpSaidaIcms");
    m.IcmsSt = RegrasImpostosItem_Config(c, "ImpSaidaICmsSt");
    m.Fcp = RegrasImpostosItem_Config(c, "ImpSaidaFcp");
    m.FcpSt = RegrasImpostosItem_Config(c, "ImpSaidaFcpSt");
    m.FcpStRet = RegrasImpostosItem_Config(c, "ImpSaidaFcpStRet");
    m.Pis = RegrasImpostosItem_Config(c, "SaidaPis");
    m.Cofins = RegrasImpostosItem_Config(c, "SaidaCofins");
    m.Ipi = RegrasImpostosItem_Config(c, "SaidaIpi");
    return m;
}

const QList<TCampoImposto> &CamposImpostos()
{
    static const QList<TCampoImposto> campos{
        {0, "pRedICMS", 'I'},    {1, "bcICMS", 'I'},     {2, "pICMS", 'I'},       {3, "vICMS", 'I'},
        {4, "pRedICMSST", 'I'},  {5, "pAgrICMSST", 'I'}, {6, "bcICMSST", 'I'},    {7, "pICMSST", 'I'},
        {8, "vICMSST", 'I'},     {9, "bcFCP", 'I'},      {10, "pFCP", 'I'},       {11, "vFCP", 'I'},
        {12, "bcFCPST", 'I'},    {13, "pFCPST", 'I'},    {14, "vFCPST", 'I'},     {15, "bcFCPSTRet", 'I'},
        {16, "pFCPSTRet", 'I'},  {17, "vFCPSTRet", 'I'}, {18, "bcIPI", 'P'},      {19, "pIPI", 'P'},
        {20, "vIPI", 'P'},       {21, "bcPIS", 'S'},     {22, "pPIS", 'S'},       {23, "vPIS", 'S'},
        {25, "bcCOFINS", 'C'},   {26, "pCOFINS", 'C'},   {27, "vCOFINS", 'C'},
    };
    return campos;
}

bool CampoEditavel(const TCampoImposto &campo, int codigo, bool entrada, bool docProprio)
{
    return CSTUsesField(codigo, campo.Indice, entrada ? QStringLiteral("E") : QStringLiteral("S"), docProprio);
}

const QStringList &ColunasImpostos()
{
    static const QStringList colunas = [] {
        QStringList l{QStringLiteral("idProduto"), QStringLiteral("qtde"), QStringLiteral("valUn"),
                      QStringLiteral("valDesconto"), QStringLiteral("valSeguro"), QStringLiteral("valOutrasDespesas"),
                      QStringLiteral("valFrete"), QStringLiteral("subTotal")};
        for (const TCampoImposto &c : CamposImpostos()) {
            l << QString::fromLatin1(c.Coluna);
        }
        return l;
    }();
    return colunas;
}

QString Recalcular(TValores &v, const TNota &nota, const QSet<QString> &somenteLeitura)
{
    const auto c = [&v](const char *coluna) { return v.value(QString::fromLatin1(coluna)); };
    TcalcularImpostos calc;
    try {
        calc.SetQtde(c("qtde"));
        calc.SetValorUnit(c("valUn"));
        calc.SetValorDesconto(c("valDesconto"));
        calc.SetValorSeguro(c("valSeguro"));
        calc.SetValorOutrasDespesas(c("valOutrasDespesas"));
        calc.SetFrete(nota.ModFrete, c("valFrete"));
    } catch (const EParamError &e) {
        return e.message();
    }
    calc.ICMS().PercentRed = c("pRedICMS");
    calc.ICMS().Aliquota = c("pICMS");
    calc.ICMSST().PercentAgr = c("pAgrICMSST");
    calc.ICMSST().PercentRed = c("pRedICMSST");
    calc.ICMSST().Aliquota = c("pICMSST");
    calc.PIS().Aliquota = c("pPIS");
    calc.COMFINS().Aliquota = c("pCOFINS");
    calc.IPI().Aliquota = c("pIPI");
    calc.FCP().Aliquota = c("pFCP");
    calc.FCPST().Aliquota = c("pFCPST");
    calc.FCPSTRet().Aliquota = c("pFCPSTRet");
    calc.Calcular();
    v[QStringLiteral("subTotal")] = calc.GetSubTotal();
    if (!nota.Entrada) {
        struct Imposto
        {
            const char *bc, *valor;
            Currency base, total;
            bool manual;
            const char *nome;
        };
        const Imposto impostos[] = {
            {"bcICMS", "vICMS", calc.ICMS().BC, calc.ICMS().Valor, nota.Manuais.Icms, "ICMS"},
            {"bcICMSST", "vICMSST", calc.ICMSST().BC, calc.ICMSST().Valor, nota.Manuais.IcmsSt, "ICMS ST"},
            {"bcFCP", "vFCP", calc.FCP().BC, calc.FCP().Valor, nota.Manuais.Fcp, "FCP"},
            {"bcFCPST", "vFCPST", calc.FCPST().BC, calc.FCPST().Valor, nota.Manuais.FcpSt, "FCP ST"},
            {"bcFCPSTRet", "vFCPSTRet", calc.FCPSTRet().BC, calc.FCPSTRet().Valor, nota.Manuais.FcpStRet,
             "FCP ST Retido"},
            {"bcPIS", "vPIS", calc.PIS().BC, calc.PIS().Valor, nota.Manuais.Pis, "PIS"},
            {"bcCOFINS", "vCOFINS", calc.COMFINS().BC, calc.COMFINS().Valor, nota.Manuais.Cofins, "COFINS"},
            {"bcIPI", "vIPI", calc.IPI().BC, calc.IPI().Valor, nota.Manuais.Ipi, "IPI"},
        };
        for (const Imposto &i : impostos) {
            if (i.base < Currency()) {
                return QStringLiteral("A Base de Cálculo do ") + QString::fromLatin1(i.nome) +
                       QStringLiteral(" não pode ser menor que zero.");
            }
            if (!i.manual) {
                v[QString::fromLatin1(i.bc)] = i.base;
                v[QString::fromLatin1(i.valor)] = i.total;
            }
        }
    }
    for (const QString &coluna : somenteLeitura) {
        v[coluna] = Currency();
    }
    return {};
}

void DerivarReducaoIcms(TValores &v, const TNota &nota)
{
    if (nota.Entrada) {
        return;
    }
    const Currency sub = v.value(QStringLiteral("subTotal"));
    const Currency bc = v.value(QStringLiteral("bcICMS"));
    if (sub > bc && v.value(QStringLiteral("pRedICMS")).isZero() && !sub.isZero()) {
        v[QStringLiteral("pRedICMS")] = RegrasImpostosItem_Percentual(RegrasImpostosItem_Razao(sub - bc, sub));
    }
}

bool DerivarIcmsSt(TValores &v, const TNota &nota)
{
    if (nota.Manuais.IcmsSt) {
        return false;
    }
    if (nota.Entrada) {
        return true;
    }
    const auto c = [&v](const char *coluna) { return v.value(QString::fromLatin1(coluna)); };
    const Currency sub = c("subTotal");
    const Currency bruto = sub + c("valOutrasDespesas") + c("valFrete") + c("valSeguro") + c("vIPI");
    const Currency bc = c("bcICMSST");
    if (bruto > bc && c("pRedICMSST").isZero() && !sub.isZero()) {
        Currency razao = RegrasImpostosItem_Razao(bruto - bc, sub);
        if (razao > Currency(1)) {
            razao = Currency(1);
        }
        v[QStringLiteral("pRedICMSST")] = RegrasImpostosItem_Percentual(razao);
        v[QStringLiteral("pAgrICMSST")] = Currency();
    }
    if (bc > bruto && c("pAgrICMSST").isZero() && !bruto.isZero()) {
        v[QStringLiteral("pAgrICMSST")] =
            RegrasImpostosItem_Percentual(RegrasImpostosItem_Razao(bc, bruto) - Currency(1));
        v[QStringLiteral("pRedICMSST")] = Currency();
    }
    return true;
}

void DerivarIpi(TValores &v, const TNota &nota)
{
    if (nota.Entrada) {
        return;
    }
    const Currency bc = v.value(QStringLiteral("bcIPI"));
    if (v.value(QStringLiteral("pIPI")).isZero() && !bc.isZero()) {
        v[QStringLiteral("pIPI")] = RegrasImpostosItem_Percentual(RegrasImpostosItem_Razao(v.value(QStringLiteral("vIPI")), bc));
    }
}

TValores LerValores(TDataSet &itens)
{
    TValores v;
    for (const QString &coluna : ColunasImpostos()) {
        v.insert(coluna, RegrasImpostosItem_DezMil(itens.FieldByName(coluna)));
    }
    return v;
}

void GravarValores(TDataSet &itens, const TValores &antes, const TValores &depois)
{
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) {
        // A column left as it was is not touched: an opening that changes nothing writes nothing.
        if (it.key() == QLatin1String("idProduto") || antes.value(it.key()) == it.value()) {
            continue;
        }
        TField *f = itens.FieldByName(it.key());
        if (itens.State() == TDataSetState::dsBrowse) {
            itens.Edit();
        }
        f->SetAsCurrency(it.value());
    }
}

QString CalcularImpostosItem(TDataSet &itens, const TNota &nota, const QSet<QString> &somenteLeitura)
{
    if (itens.FieldByName(QStringLiteral("idProduto"))->AsInt64() <= 0) {
        return {};
    }
    const TValores antes = LerValores(itens);
    TValores depois = antes;
    const QString erro = Recalcular(depois, nota, somenteLeitura);
    GravarValores(itens, antes, depois);
    return erro;
}

} // namespace RegrasImpostosItem
