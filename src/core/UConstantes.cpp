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

// clang-format off
const std::array<TUnidadeMedida, 50> UnidadesMedida = {
    TUnidadeMedida{"AM", "AMPOLA"},
    TUnidadeMedida{"BD", "BALDE"},
    TUnidadeMedida{"BJ", "BANDEJA"},
    TUnidadeMedida{"BR", "BARRA"},
    TUnidadeMedida{"BIS", "BISNAGA"},
    TUnidadeMedida{"BL", "BLOCO"},
    TUnidadeMedida{"BOB", "BOBINA"},
    TUnidadeMedida{"BOM", "BOMBONA"},
    TUnidadeMedida{"CTE", "CARTELA"},
    TUnidadeMedida{"CT", "CENTO"},
    TUnidadeMedida{"CJ", "CONJUNTO"},
    TUnidadeMedida{"CM", "CENTIMETRO"},
    TUnidadeMedida{"CM2", "CENTIMETRO QUADRADO"},
    TUnidadeMedida{"CX", "CAIXA"},
    TUnidadeMedida{"DZ", "DUZIA"},
    TUnidadeMedida{"EMB", "EMBALAGEM"},
    TUnidadeMedida{"FD", "FARDO"},
    TUnidadeMedida{"FL", "FOLHA"},
    TUnidadeMedida{"FR", "FRASCO"},
    TUnidadeMedida{"GL", "GALÃO"},
    TUnidadeMedida{"GF", "GARRAFA"},
    TUnidadeMedida{"G", "GRAMAS"},
    TUnidadeMedida{"JG", "JOGO"},
    TUnidadeMedida{"KG", "QUILOGRAMA"},
    TUnidadeMedida{"KIT", "KIT"},
    TUnidadeMedida{"LT", "LATA"},
    TUnidadeMedida{"L", "LITRO"},
    TUnidadeMedida{"M", "METRO"},
    TUnidadeMedida{"M2", "METRO QUADRADO"},
    TUnidadeMedida{"M3", "METRO CÚBICO"},
    TUnidadeMedida{"MIL", "MILHEIRO"},
    TUnidadeMedida{"ML", "MILILITRO"},
    TUnidadeMedida{"MWH", "MEGAWATT HORA"},
    TUnidadeMedida{"PCT", "PACOTE"},
    TUnidadeMedida{"PAL", "PALETE"},
    TUnidadeMedida{"PAR", "PARES"},
    TUnidadeMedida{"PC", "PEÇA"},
    TUnidadeMedida{"PT", "POTE"},
    TUnidadeMedida{"K", "QUILATE"},
    TUnidadeMedida{"RES", "RESMA"},
    TUnidadeMedida{"RO", "ROLO"},
    TUnidadeMedida{"SC", "SACO"},
    TUnidadeMedida{"SCL", "SACOLA"},
    TUnidadeMedida{"TB", "TAMBOR"},
    TUnidadeMedida{"TNQ", "TANQUE"},
    TUnidadeMedida{"TON", "TONELADA"},
    TUnidadeMedida{"TBO", "TUBO"},
    TUnidadeMedida{"UN", "UNIDADE"},
    TUnidadeMedida{"VAS", "VASILHAME"},
    TUnidadeMedida{"VD", "VIDRO"},
};
// clang-format on

QStringList UnidadesMedidaItens()
{
    QStringList itens;
    for (const TUnidadeMedida &u : UnidadesMedida) {
        itens << QLatin1Char('[') + QString::fromLatin1(u.Codigo) + QStringLiteral("] ") + QString::fromUtf8(u.Nome);
    }
    return itens;
}
