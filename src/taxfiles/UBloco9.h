// Block 9 of the EFD file, which closes it: one 9900 line per register type of the file (in the
// order of its first line) with the number of lines of that type, then the lines of block 9
// itself (9990) and of the whole file (9999).
#pragma once

#include "taxfiles/UBaseEFD.h"

#include <QHash>
#include <QList>

namespace UBloco9 {

// One register type and its count. Counted in 64 bits: a busy month passes 32,767 lines of one
// type (C170, C190) and the file's counts must equal its lines.
struct TReg9900
{
    QString Registro;
    qint64 Quantidade = 0;
};

class TBloco9 : public UBaseEFD::TBaseEFD
{
public:
    explicit TBloco9(TConexao *conector) : TBaseEFD(conector) {}
    // Counts the register types of the given lines (blocks 0 to 1); call before GetStrings.
    void SetBlocos(const QStringList &linhas);
    const QStringList &GetStrings() override;

    const QList<TReg9900> &lstReg9900() const { return fLstReg9900; }

private:
    void AddQuantidade(const QString &registro, qint64 quantidade);

    QList<TReg9900> fLstReg9900;
    QHash<QString, qsizetype> fIndice;
    qint64 FTotalLinhasArquivo = 0;
};

} // namespace UBloco9
