#include "fiscal/UFuncoesNFe.h"

qsizetype TStringListNFe::Add(const QString &s)
{
    if (s.isEmpty()) {
        return -1;
    }
    append(s);
    return size() - 1;
}
