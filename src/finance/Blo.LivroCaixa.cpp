/*
 * Reads cash book rows by the text of their generator and supplies the SQL test for manual
 * entries, where COALESCE folds a null into the empty text so that one comparison covers both.
 */
#include "finance/Blo.LivroCaixa.h"

QString SQLLancamentoManual(const QString &coluna)
{
    return QStringLiteral("COALESCE(%1, '') = ''").arg(coluna);
}

TLivroCaixaBlo::TLivroCaixaBlo(TConector *aConector) : TBLO<TLivroCaixaDto>(aConector)
{
    CreateRegistro();
}

TReturnObjLst<TLivroCaixaDto> TLivroCaixaBlo::SelectByCodGerador(const QString &docGerador)
{
    QStringList sql = GetDefaultSelect();
    sql << QStringLiteral("WHERE livro_caixa.docGerador = :docGerador")
        << QStringLiteral("ORDER BY livro_caixa.idLivroCaixa");
    return GetListParams(sql, {{QStringLiteral(":docGerador"), docGerador}});
}
