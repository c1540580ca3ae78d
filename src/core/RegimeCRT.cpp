#include "core/RegimeCRT.h"

#include <QStringList>

namespace RegimeCRT {

bool UsaCST(int crt)
{
    return crt == 2 || crt == 3;
}

bool CSTValido(const QString &cst)
{
    static const QStringList l = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                  QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                                  QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("60"),
                                  QStringLiteral("70"), QStringLiteral("90")};
    return l.contains(cst);
}

bool CSOSNValido(const QString &csosn)
{
    static const QStringList l = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                  QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
                                  QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                                  QStringLiteral("900")};
    return l.contains(csosn);
}

bool OrigemValida(const QString &orig)
{
    const QString o = orig.trimmed();
    return o.size() == 1 && o.at(0) >= QLatin1Char('0') && o.at(0) <= QLatin1Char('8');
}

bool CSOSNForaDoRegime(int crt, const QString &cstICMS, const QString &orig)
{
    const QString c = cstICMS.trimmed();
    const QString o = orig.trimmed();
    return crt == 2 && c.size() == 3 && CSOSNValido(c) &&
           (!CSTValido(c.mid(1)) || !OrigemValida(c.left(1)) || (!o.isEmpty() && o != c.left(1)));
}

} // namespace RegimeCRT
