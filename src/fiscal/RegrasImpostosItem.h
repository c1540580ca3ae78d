// The tax side of a note item: the recalculation of its subtotal, bases and values through the
// per-item calculator, the tax fields a CST leaves editable, and the rates derived from a base or
// value the user typed on an exit note. Amounts are Currency, which already holds ten-thousandths,
// so the calculator gets exactly the item's figures; a quotient is rounded half to even.
#pragma once

#include "core/Currency.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class TConexao;
class TDataSet;

namespace RegrasImpostosItem {

// The taxes an exit note types by hand (group "NFe"): their computed base and value are not
// written and leaving their base does not recompute.
struct TManuais
{
    bool Icms = false;
    bool IcmsSt = false;
    bool Fcp = false;
    bool FcpSt = false;
    bool FcpStRet = false;
    bool Pis = false;
    bool Cofins = false;
    bool Ipi = false;
};
TManuais LerManuais(TConexao &conexao);

struct TNota
{
    bool Entrada = false; // modoMov "E"
    int ModFrete = 9;
    TManuais Manuais;
};

// One tax field of the item editor: its index for CSTUsesField, its column and the code list
// that governs it ('I' ICMS, 'P' IPI, 'S' PIS, 'C' COFINS).
struct TCampoImposto
{
    int Indice;
    const char *Coluna;
    char Lista;
};
const QList<TCampoImposto> &CamposImpostos();
// Whether a field is editable for the list's code on this note.
bool CampoEditavel(const TCampoImposto &campo, int codigo, bool entrada, bool docProprio);

// The item's figures by column.
using TValores = QMap<QString, Currency>;
// The columns the recalculation reads and may write.
const QStringList &ColunasImpostos();

// The recalculation: the subtotal; on an exit note each tax's base and value unless typed by
// hand; then every read-only column set to 0. Gives the message to show as an error, empty when
// it passed. A refused amount (the calculator's own message) leaves `v` as it was; a negative
// base stops the pass with that tax's message, the subtotal and the taxes before it written and
// nothing zeroed.
QString Recalcular(TValores &v, const TNota &nota, const QSet<QString> &somenteLeitura);

// The rates derived on an exit note from what the user typed; each leaves the rate as it was
// where its divisor is 0. They do not recalculate.
// pRedICMS from a typed bcICMS below the subtotal, while there is no reduction.
void DerivarReducaoIcms(TValores &v, const TNota &nota);
// pRedICMSST or pAgrICMSST from a typed bcICMSST against the gross amount; false when ICMS ST is
// typed by hand (nothing at all is done, not even the recalculation).
bool DerivarIcmsSt(TValores &v, const TNota &nota);
// pIPI from a typed vIPI over bcIPI, while the rate is 0.
void DerivarIpi(TValores &v, const TNota &nota);

// The current row of the item dataset recalculated in place (nothing without a product); the
// row goes into edit when it was at rest. Gives Recalcular's message.
QString CalcularImpostosItem(TDataSet &itens, const TNota &nota, const QSet<QString> &somenteLeitura);
TValores LerValores(TDataSet &itens);
void GravarValores(TDataSet &itens, const TValores &antes, const TValores &depois);

} // namespace RegrasImpostosItem
