/*
 * Names a stored row by the key values it was last recorded with, locks it and compares two images
 * of it. Travar and the template Conferir both build their WHERE from Chaves, so the row locked is
 * the row read again. IguaisAoGravado then gets both images.
 */
#include "clinic/TravaRegistro.h"

#include <QSqlError>

namespace TravaRegistro {

QStringList Chaves(const TDto &aDto)
{
    QStringList chaves;
    for (const TDtoProperty &p : aDto.Properties()) {
        const TBaseField *f = p.Field;
        if (!f->FieldName().isEmpty() && BLO::IsKey(*f)) {
            chaves << aDto.GetTableName() + QStringLiteral(".`") + f->FieldName() + QStringLiteral("` = ") +
                          f->GetRecordedValueToSQL();
        }
    }
    // An empty list would leave the WHERE of Travar and Conferir without a condition, so a record
    // with no key field raises here.
    if (chaves.isEmpty()) {
        throw Exception(aDto.GetTableName() + QStringLiteral(": Não existem campos primários"));
    }
    return chaves;
}

bool Travar(TConexao *aConector, const TDto &aDto)
{
    QSqlQuery q(aConector->Db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT 1 FROM ") + aDto.GetTableName() + QStringLiteral("\nWHERE ") +
                        Chaves(aDto).join(QStringLiteral("\n  AND ")) + QStringLiteral("\nFOR UPDATE");
    if (!q.exec(sql)) {
        throw Exception(aDto.GetTableName() + QStringLiteral(": ") + BLO::ErrorText(q));
    }
    return q.next();
}

bool IguaisAoGravado(const TDto &aGravado, const TDto &aLido)
{
    const QList<TDtoProperty> &gravados = aGravado.Properties();
    const QList<TDtoProperty> &lidos = aLido.Properties();
    // Columns are paired by position, which works because Conferir passes two objects of the same
    // type.
    for (qsizetype i = 0; i < gravados.size() && i < lidos.size(); ++i) {
        const TBaseField *g = gravados.at(i).Field;
        const TBaseField *l = lidos.at(i).Field;
        // A field never set on a record this workstation inserted was not written: the column's
        // default stands there, and nobody else wrote it.
        if (!BLO::InColumnList(*g) || BLO::IsKey(*g) || g->IsNull()) {
            continue;
        }
        if (g->GetRecordedValueToSQL() != l->GetRecordedValueToSQL()) {
            return false;
        }
    }
    return true;
}

} // namespace TravaRegistro
