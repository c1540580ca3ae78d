// Table access of the exam catalogue: the select that joins the product group and the analyser,
// the listing by type and flags, and the writes that keep an exam's kind and its "made by the
// system" mark. Other table-access units have a filter record of the same name, so this unit's
// names live in its own namespace.
#pragma once

#include "clinic/Dto.Exames.h"
#include "core/uBLO.h"
#include "core/uReturnCustom.h"

#include <QStringList>

namespace BloExames {

struct TFiltros
{
    // Sem for any type.
    DtoExames::TTipoExame TipoExame = DtoExames::TTipoExame::Sem;
    // Null for either value.
    TBoolean Laudar = TBoolean::Null;
    TBoolean Rapido = TBoolean::Null;

    // Any type, either report flag, either quick flag.
    void Clear();
};

class TExamesBlo : public TBLO<DtoExames::TExamesDto>
{
public:
    using TBLO<DtoExames::TExamesDto>::TBLO;

    // The group's name, the analyser's commission and name ahead of the exam's columns; the inner
    // join with the group also requires the kind Exame, so every read of this class (SelectAll and
    // SelectBy too) gives exams that have a group, and nothing else. The analyser is an outer join.
    QStringList GetDefaultSelect() override;
    // The exams of the type and flags asked, in the server's order. Only numbers and flags that the
    // program renders reach the statement.
    TReturnObjLst<DtoExames::TExamesDto> Select(const TFiltros &aFiltros);
    // Both put the kind Exame and automatico True back before the generic write.
    TReturnBoolean Insert() override;
    TReturnBoolean Update() override;
};

} // namespace BloExames
