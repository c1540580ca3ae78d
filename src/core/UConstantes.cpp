#include "core/UConstantes.h"

QString StatusContaToStr(TStatusConta aValue)
{
    return QString::fromLatin1(StatusContaStr.at(aValue));
}

QString TipoContaToStr(TTipoConta aValue)
{
    return QString::fromLatin1(TipoContaStr.at(aValue));
}

QString TipoOrigemToStr(TTipoOrigem aValue)
{
    return QString::fromLatin1(TipoOrigemStr.at(aValue));
}

TTipoConta StrToTipoConta(const QString &aValue)
{
    return aValue == QLatin1String("C") ? tcCredito : tcDebito;
}

TTipoOrigem StrToTipoOrigem(const QString &aValue, bool *ok)
{
    const QString code = aValue.toUpper();
    for (size_t i = 0; i < TipoOrigemStr.size(); ++i) {
        if (code == QLatin1String(TipoOrigemStr[i])) {
            if (ok) {
                *ok = true;
            }
            return TTipoOrigem(i);
        }
    }
    if (ok) {
        *ok = false;
    }
    return toSem;
}

QString TipoManufaturaToStr(TTIpoManufatura aValue)
{
    return QString::fromLatin1(TipoManufaturaStr.at(aValue));
}

QString ModoMovToStr(TModoMov aValue)
{
    return QString::fromLatin1(ModoMovStr.at(aValue));
}
