#include "fiscal/RegrasNFReferenciada.h"

namespace RegrasNFReferenciada {

QString TextoTipo(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("NF-e");
    case 2:
        return QStringLiteral("NF (NF1, NFVC)");
    case 3:
        return QStringLiteral("CF");
    case 4:
        return QStringLiteral("NFC-e");
    case 5:
        return QStringLiteral("CF-e");
    default:
        return {};
    }
}

QStringList ItensTipo()
{
    QStringList itens;
    for (int k = 1; k <= 5; ++k) {
        itens << QStringLiteral("[%1] ").arg(k) + TextoTipo(k);
    }
    return itens;
}

TGrupo Grupo(int tipo)
{
    switch (tipo) {
    case 1:
    case 4:
    case 5:
        return TGrupo::Chave;
    case 2:
        return TGrupo::Nota;
    case 3:
        return TGrupo::Cupom;
    default:
        return TGrupo::Nenhum;
    }
}

QStringList ColunasLimpas(int tipo)
{
    switch (Grupo(tipo)) {
    case TGrupo::Chave:
        return {QStringLiteral("cUF"),   QStringLiteral("dtEmissao"), QStringLiteral("CNPJ"), QStringLiteral("modelo"),
                QStringLiteral("serie"), QStringLiteral("nNF"),       QStringLiteral("nECF"), QStringLiteral("nCOO")};
    case TGrupo::Nota:
        return {QStringLiteral("refNFe"), QStringLiteral("nECF"), QStringLiteral("nCOO")};
    case TGrupo::Cupom:
        return {QStringLiteral("refNFe"), QStringLiteral("cUF"),   QStringLiteral("dtEmissao"),
                QStringLiteral("CNPJ"),   QStringLiteral("serie"), QStringLiteral("nNF")};
    case TGrupo::Nenhum:
        break;
    }
    return {};
}

} // namespace RegrasNFReferenciada
