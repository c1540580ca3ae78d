#include "taxfiles/UCreditoICMS.h"

#include <QSet>
#include <QStringList>

namespace UCreditoICMS {

namespace {

bool UCreditoICMS_Digitos(const QString &s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !s.isEmpty();
}

const QSet<QString> &UCreditoICMS_Normal()
{
    static const QSet<QString> t{QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                 QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("50"), QStringLiteral("51"),
                                 QStringLiteral("53"), QStringLiteral("60"), QStringLiteral("61"), QStringLiteral("70"),
                                 QStringLiteral("90"), QStringLiteral("02"), QStringLiteral("15")};
    return t;
}

const QSet<QString> &UCreditoICMS_Csosn()
{
    static const QSet<QString> t{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                 QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
                                 QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                                 QStringLiteral("900")};
    return t;
}

// Entries for use and consumption and for fixed assets, and purchases under ST.
const QSet<QString> &UCreditoICMS_SemCredito()
{
    static const QSet<QString> t{QStringLiteral("1551"), QStringLiteral("2551"), QStringLiteral("3551"),
                                 QStringLiteral("1406"), QStringLiteral("2406"), QStringLiteral("1556"),
                                 QStringLiteral("2556"), QStringLiteral("3556"), QStringLiteral("1407"),
                                 QStringLiteral("2407"), QStringLiteral("1403"), QStringLiteral("2403")};
    return t;
}

const QSet<QString> &UCreditoICMS_CstComStRetido()
{
    static const QSet<QString> t{QStringLiteral("10"),  QStringLiteral("60"),  QStringLiteral("201"),
                                 QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("500")};
    return t;
}

const QSet<QString> &UCreditoICMS_Devolucoes()
{
    static const QSet<QString> t{QStringLiteral("1410"), QStringLiteral("1411"), QStringLiteral("1414"),
                                 QStringLiteral("1415"), QStringLiteral("1660"), QStringLiteral("1661"),
                                 QStringLiteral("1662"), QStringLiteral("2410"), QStringLiteral("2411"),
                                 QStringLiteral("2414"), QStringLiteral("2415"), QStringLiteral("2660"),
                                 QStringLiteral("2661"), QStringLiteral("2662")};
    return t;
}

} // namespace

bool CfopConhecido(const QString &cfop)
{
    const QString c = cfop.trimmed();
    return c.size() == 4 && UCreditoICMS_Digitos(c) && QStringLiteral("123567").contains(c.at(0));
}

QString Tributacao(const QString &cst)
{
    const QString c = cst.trimmed();
    if (c.size() == 4 && UCreditoICMS_Digitos(c)) {
        return c.mid(1);
    }
    if (c.size() == 3 && UCreditoICMS_Csosn().contains(c)) {
        return c;
    }
    return c.right(2);
}

bool CstConhecido(const QString &cst)
{
    const QString c = cst.trimmed();
    if (!UCreditoICMS_Digitos(c) || c.size() < 2 || c.size() > 4) {
        return false;
    }
    if (c.size() == 4 || (c.size() == 3 && UCreditoICMS_Csosn().contains(c))) {
        // Origin and CSOSN, or a CSOSN alone.
        return c.size() == 3 || (c.at(0) <= QLatin1Char('8') && UCreditoICMS_Csosn().contains(c.mid(1)));
    }
    if (c.size() == 3 && c.at(0) > QLatin1Char('8')) {
        return false;
    }
    return UCreditoICMS_Normal().contains(c.right(2));
}

bool Entrada(const QString &cfop)
{
    const QString c = cfop.trimmed();
    return !c.isEmpty() && (c.at(0) == QLatin1Char('1') || c.at(0) == QLatin1Char('2') || c.at(0) == QLatin1Char('3'));
}

bool Saida(const QString &cfop)
{
    const QString c = cfop.trimmed();
    return !c.isEmpty() && (c.at(0) == QLatin1Char('5') || c.at(0) == QLatin1Char('6') || c.at(0) == QLatin1Char('7'));
}

bool CreditaIcms(const QString &cfop, const QString &cst, int crt)
{
    const QString c = cfop.trimmed();
    if (!RegimeCredita(crt) || !Entrada(c) || UCreditoICMS_SemCredito().contains(c)) {
        return false;
    }
    // A customer's return of goods the shop sold under ST gives back the shop's own ICMS of that
    // sale (its ST goes to E210 as VL_DEVOL_ST): its CST x10 is the shop's own, no supplier's
    // retention.
    if (UCreditoICMS_Devolucoes().contains(c)) {
        return true;
    }
    return !UCreditoICMS_CstComStRetido().contains(Tributacao(cst));
}

TDestinoSt DestinoStEntrada(const QString &cfop, const QString &cst)
{
    const QString c = cfop.trimmed();
    if (!Entrada(c)) {
        return TDestinoSt::Nenhum;
    }
    if (UCreditoICMS_Devolucoes().contains(c)) {
        return TDestinoSt::Devolucao;
    }
    if (c == QLatin1String("1603") || c == QLatin1String("2603")) {
        return TDestinoSt::Ressarcimento;
    }
    return CreditaIcms(c, cst, 3) ? TDestinoSt::OutrosCreditos : TDestinoSt::Nenhum;
}

bool AceitaFcpOp(const QString &cst)
{
    static const QSet<QString> t{QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                 QStringLiteral("51"), QStringLiteral("70"), QStringLiteral("90")};
    return t.contains(Tributacao(cst));
}

bool AceitaFcpSt(const QString &cst)
{
    static const QSet<QString> t{QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("70"),
                                 QStringLiteral("90")};
    return t.contains(Tributacao(cst));
}

bool AceitaFcpRet(const QString &cst)
{
    return Tributacao(cst) == QLatin1String("60");
}

} // namespace UCreditoICMS
