// The tax situation code lists that the tax screens, notes and reports pick codes from. Each
// entry is the code in square brackets, a blank and the text ("[00] Tributada integralmente");
// the code is what gets stored. Every call builds a new list, owned by the caller; the lists
// that depend on the tax regime read the company's CRT at each call.
#pragma once

#include <QStringList>

class TCst
{
public:
    TCst() = delete;
    // ICMS situation: the CST list when the company's CRT is 2 or 3 (the authority takes a CSOSN
    // only from CRT 1 and 4), else the CSOSN list.
    static QStringList Icms();
    // Origin of the goods, codes 0 to 8.
    static QStringList Origem();
};

// PIS and COFINS CST of entries and of exits; code 99 only when the CRT is not 3.
QStringList ListarCstPisCofinsEntrada();
QStringList ListarCstPisCofinsSaida();
// Nature of a reversed PIS or COFINS contribution, used on entries.
QStringList ListarCodigosContribuicao();
// Nature of a reversed PIS or COFINS credit, used on exits.
QStringList ListarTiposCredito();
// IPI CST of entries and of exits.
QStringList ListarCstIpiEntrada();
QStringList ListarCstIpiSaida();
