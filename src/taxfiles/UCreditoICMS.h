// The ICMS and ICMS-ST rules of the EFD by CFOP and CST, in one place: which codes the file
// knows, which entries give the buyer the right to credit their ICMS (blocks C and E alike),
// where the ST of an entry goes in E210, and which CSTs may carry the FCP fields of C191.
#pragma once

#include <QString>

namespace UCreditoICMS {

// A CFOP the file knows: four digits, the first 1, 2, 3 (entries) or 5, 6, 7 (exits).
bool CfopConhecido(const QString &cfop);
// An ICMS CST the file knows: the origin digit (0 to 8) and a normal-regime code (00, 10, 20,
// 30, 40, 41, 50, 51, 53, 60, 61, 70, 90; two digits alone are read as origin 0), or a Simples
// Nacional CSOSN (101, 102, 103, 201, 202, 203, 300, 400, 500, 900) with or without its origin.
bool CstConhecido(const QString &cst);
// The tax part of a CST: its last two digits (normal regime) or the CSOSN.
QString Tributacao(const QString &cst);

bool Entrada(const QString &cfop);
bool Saida(const QString &cfop);

// Whether an entry gives the right to credit its own ICMS (Guia Prático EFD ICMS/IPI, C170 and
// C190: on entries the tax values are informed only where the buyer has the right to the
// credit; LC 87/96 arts. 20 and 33). Not for goods for use and consumption (1556, 2556, 3556,
// 1407, 2407), fixed assets (1551, 2551, 3551, 1406, 2406: their credit is the CIAP's, block
// G, never E110), goods bought under ST (1403, 2403, CST x10/x60 or CSOSN 201 to 203 and 500:
// the tax of the chain was retained by the supplier). A return of goods the shop sold (1410,
// 1411, 1414, 1415, 1660 to 1662 and their 2xxx) credits the own ICMS of that sale whatever its
// CST. Exits are never credits here.
// A company of the Simples Nacional (CRT 1, or 4 for the MEI) takes no ICMS credit at all (LC
// 123/2006 art. 23): `crt` is the company's.
bool CreditaIcms(const QString &cfop, const QString &cst, int crt);

// Where the ST of an entry goes in E210 (Guia Prático, E210 fields 04 to 06): returns of goods
// sold under ST (1410, 1411, 1414, 1415, 1660 to 1662 and their 2xxx) to VL_DEVOL_ST; the ST
// refund entry (1603, 2603) to VL_RESSARC_ST; any other entry that gives the right to credit to
// VL_OUT_CRED_ST; an entry of goods whose ST the supplier retained gives none.
enum class TDestinoSt { Nenhum, Devolucao, Ressarcimento, OutrosCreditos };
TDestinoSt DestinoStEntrada(const QString &cfop, const QString &cst);

// The ST of an entry that is a credit in E210 (any destination but none).
inline bool CreditaSt(const QString &cfop, const QString &cst)
{
    return DestinoStEntrada(cfop, cst) != TDestinoSt::Nenhum;
}

// The company's regime gives it the right to ICMS credits (the normal regime, CRT 2 and 3).
inline bool RegimeCredita(int crt)
{
    return crt != 1 && crt != 4;
}

// C191 (Guia Prático, layout 013 on): VL_FCP_OP only for CST x00, x10, x20, x51, x70 and x90;
// VL_FCP_ST only for x10, x30, x70 and x90; VL_FCP_RET only for x60.
bool AceitaFcpOp(const QString &cst);
bool AceitaFcpSt(const QString &cst);
bool AceitaFcpRet(const QString &cst);

} // namespace UCreditoICMS
