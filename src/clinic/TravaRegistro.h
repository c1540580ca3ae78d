// A stored record locked at the save and compared with what this workstation read: another
// workstation's write in between is told, never overwritten.
#pragma once

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/uBLO.h"
#include "core/uDTO.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace TravaRegistro {

enum class TEstado { Igual, Alterado, Ausente };

// The key conditions of a record by the values it was read or last written with.
QStringList Chaves(const TDto &aDto);
// Locks the stored row (SELECT ... FOR UPDATE, held to the caller's commit or rollback); false
// when no row has the record's key. A database error raises core's exception.
bool Travar(TConexao *aConector, const TDto &aDto);
// Whether every column of aLido holds what aGravado was read or last written with.
bool IguaisAoGravado(const TDto &aGravado, const TDto &aLido);

// Locks the record's row, then reads it again (the session reads committed rows, so the read
// sees what any other workstation committed before the lock): Igual when it still holds what
// aDto was read or last written with, Alterado when another workstation wrote it meanwhile,
// Ausente when it was deleted. A record never stored is Igual. Runs inside the caller's unit.
// aLido, when given, takes the row as stored now.
template <class TBlo, class T> TEstado Conferir(TConexao *aConector, const T &aDto, T *aLido = nullptr)
{
    if (aDto.State() == TState::New || aDto.State() == TState::Insert) {
        return TEstado::Igual;
    }
    if (!Travar(aConector, aDto)) {
        return TEstado::Ausente;
    }
    TBlo blo(aConector);
    QStringList sql = blo.GetDefaultSelect();
    sql << QStringLiteral("WHERE") << Chaves(aDto).join(QStringLiteral("\n  AND "));
    TReturnCustom<T> lido = blo.GetOneParams(sql, {});
    if (lido.HasError) {
        throw Exception(lido.Mensage);
    }
    if (!lido.Value) {
        return TEstado::Ausente;
    }
    if (aLido) {
        aLido->Assign(*lido.Value);
    }
    return IguaisAoGravado(aDto, *lido.Value) ? TEstado::Igual : TEstado::Alterado;
}

} // namespace TravaRegistro
