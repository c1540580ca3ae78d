/*
 * Counts the lines of the other blocks by register type, then turns that tally into the closing
 * block, so SetBlocos has to run before GetStrings.
 */
#include "taxfiles/UBloco9.h"

namespace UBloco9 {

void TBloco9::AddQuantidade(const QString &registro, qint64 quantidade)
{
    const auto it = fIndice.constFind(registro);
    if (it != fIndice.constEnd()) {
        fLstReg9900[it.value()].Quantidade += quantidade;
        return;
    }
    fIndice.insert(registro, fLstReg9900.size());
    fLstReg9900.append(TReg9900{registro, quantidade});
}

void TBloco9::SetBlocos(const QStringList &linhas)
{
    fLstReg9900.clear();
    fIndice.clear();
    for (const QString &l : linhas) {
        AddQuantidade(l.mid(1, 4), 1);
    }
    AddQuantidade(QStringLiteral("9001"), 1);
    // The 9900 lines themselves: the types so far, its own and those of 9990 and 9999.
    AddQuantidade(QStringLiteral("9900"), fLstReg9900.size() + 3);
    AddQuantidade(QStringLiteral("9990"), 1);
    AddQuantidade(QStringLiteral("9999"), 1);
    FTotalLinhasArquivo = linhas.size();
}

const QStringList &TBloco9::GetStrings()
{
    Clear();
    Add(QStringLiteral("|9001|1|"));
    for (const TReg9900 &r : fLstReg9900) {
        Add(QStringLiteral("|9900|") + GetStrEFD(r.Registro) + GetStrEFD(r.Quantidade));
    }
    // The 2 stands for this line and the 9999 after it, neither of which is in Count() yet.
    Add(QStringLiteral("|9990|") + GetStrEFD(qint64(Count() + 2)));
    // With 100 lines in the other blocks and 12 here so far, this writes 12 + 100 + 1 = 113.
    Add(QStringLiteral("|9999|") + GetStrEFD(qint64(Count() + FTotalLinhasArquivo + 1)));
    if (Count() > 3) {
        UBaseEFD::IndicadorComDados(Linha(0));
    }
    return Linhas();
}

} // namespace UBloco9
