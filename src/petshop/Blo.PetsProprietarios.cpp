#include "petshop/Blo.PetsProprietarios.h"

TPetsProprietariosBlo::TPetsProprietariosBlo(TConector *aConector) : TBLO<TPetsProprietariosDto>(aConector) {}

QStringList TPetsProprietariosBlo::GetDefaultSelect()
{
    QStringList sql = TBLO<TPetsProprietariosDto>::GetDefaultSelect();
    const QString tabela = TPetsProprietariosDto().GetTableName();
    sql.insert(1, QStringLiteral("  p.razaoSocial,"));
    sql.insert(2, QStringLiteral("  CONCAT(p.tel, \" / \", p.cel) AS contatos,"));
    sql << QStringLiteral("  JOIN pessoas AS p ON (p.idPessoa = ") + tabela + QStringLiteral(".idPessoa)");
    return sql;
}
