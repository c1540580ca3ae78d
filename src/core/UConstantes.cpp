/*
 * Converts the codes of accounts, movements and sales between their enumerations and their stored
 * form. Going out, the ordinal of a value indexes the text table of its enumeration, and at()
 * raises on an ordinal past the end. Coming in, most readers search the same table and turn the
 * position back into a member, while the two ordinal readers check a range. Nothing here keeps
 * state, so everything rests on each table following the order of its enumeration.
 */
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
    // The codes in the table are all capitals, so raising the text alone makes the search ignore
    // case: "ven" becomes "VEN", found at place 3, toVenda.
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

namespace {

// The position of the text in a code table, compared case-sensitively; -1 when absent.
template <std::size_t N> int UConstantes_Posicao(const std::array<const char *, N> &aTabela, const QString &aValue)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (aValue == QLatin1String(aTabela[i])) {
            return int(i);
        }
    }
    return -1;
}

// The position found is the ordinal: "NFe" sits at 7 in TipoNotaStr and so gives tnNFe.
template <class E, std::size_t N>
std::optional<E> UConstantes_Membro(const std::array<const char *, N> &aTabela, const QString &aValue)
{
    const int i = UConstantes_Posicao(aTabela, aValue);
    return i < 0 ? std::nullopt : std::optional<E>(E(i));
}

} // namespace

std::optional<TModoMov> StrToModoMov(const QString &aValue)
{
    return UConstantes_Membro<TModoMov>(ModoMovStr, aValue);
}

QString TipoNotaToStr(TTipoNota aValue)
{
    return QString::fromLatin1(TipoNotaStr.at(aValue));
}

std::optional<TTipoNota> StrToTipoNota(const QString &aValue)
{
    return UConstantes_Membro<TTipoNota>(TipoNotaStr, aValue);
}

QString SituacaoMovToStr(TSituacaoMov aValue)
{
    return QString::fromLatin1(SituacaoMovStr.at(std::size_t(aValue)));
}

std::optional<TSituacaoMov> StrToSituacaoMov(const QString &aValue)
{
    return UConstantes_Membro<TSituacaoMov>(SituacaoMovStr, aValue);
}

std::optional<TFinNFe> IntToFinNFe(qint64 aValue)
{
    // The range is tested before the cast because the enumeration holds eight bits: 257 would
    // otherwise wrap to 1 and read as Normal.
    return aValue >= 0 && aValue <= qint64(TFinNFe::Devolucao) ? std::optional<TFinNFe>(TFinNFe(aValue)) : std::nullopt;
}

std::optional<TTipoNFRef> IntToTipoNFRef(qint64 aValue)
{
    return aValue >= 0 && aValue <= nfrCFe ? std::optional<TTipoNFRef>(TTipoNFRef(aValue)) : std::nullopt;
}

QString StatusVendaToStr(TStatusVenda aValue)
{
    return QString::fromLatin1(StatusVendaStr.at(aValue));
}

std::optional<TStatusVenda> StrToStatusVenda(const QString &aValue)
{
    return UConstantes_Membro<TStatusVenda>(StatusVendaStr, aValue);
}
