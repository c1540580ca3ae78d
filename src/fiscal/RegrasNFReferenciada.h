// The rules of a note's reference to an earlier document: the five kinds, the group of fields
// each shows and the columns it does not keep, cleared when the reference is saved.
#pragma once

#include <QString>
#include <QStringList>

namespace RegrasNFReferenciada {

// The group of fields a kind shows.
enum class TGrupo { Nenhum, Chave, Nota, Cupom };

// "NF-e", "NF (NF1, NFVC)", "CF", "NFC-e", "CF-e" for 1 to 5; empty for any other kind.
QString TextoTipo(int tipo);
// The choice list: "[1] NF-e" .. "[5] CF-e".
QStringList ItensTipo();
TGrupo Grupo(int tipo);
// The columns of notas_referenciadas that a reference of the kind does not keep.
QStringList ColunasLimpas(int tipo);

} // namespace RegrasNFReferenciada
