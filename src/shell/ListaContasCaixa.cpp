/*
 * Builds one SELECT over contas_caixa from the two filters and hands it to ListFromQuery, which
 * makes the item list. The overload without a connection only checks the data module and forwards
 * its shared connection.
 */
#include "shell/ListaContasCaixa.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "database/UDM1.h"

QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista)
{
    // Both pointers are tested because the connection is dereferenced below.
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("GetListaContasCaixa: sem conexão com o banco de dados."));
    }
    return GetListaContasCaixa(tipoLancamento, tipoLista, *DM1->ZConnection);
}

QStringList GetListaContasCaixa(const QString &tipoLancamento, int tipoLista, TConexao &conexao)
{
    QString sql = QStringLiteral("SELECT codContasCaixa, descricao FROM contas_caixa WHERE tipo = 'L'");
    // Only the two entry types reach the statement, as literals of its own.
    if (tipoLancamento == QLatin1String("C") || tipoLancamento == QLatin1String("D")) {
        sql += QStringLiteral(" AND tipoLancamento = '%1'").arg(tipoLancamento);
    } else if (!tipoLancamento.isEmpty()) {
        throw Exception(QStringLiteral("GetListaContasCaixa: tipo de lançamento inválido (%1).").arg(tipoLancamento));
    }
    // An account without the flag is no transfer account.
    if (tipoLista == 1) {
        sql += QStringLiteral(" AND IFNULL(tpTransferencia, 0) = 1");
    } else if (tipoLista == 2) {
        // Without IFNULL a NULL flag would equal neither 1 nor 0, and the account would show only
        // when no kind filter is set.
        sql += QStringLiteral(" AND IFNULL(tpTransferencia, 0) = 0");
    }
    sql += QStringLiteral(" ORDER BY codContasCaixa");
    return ListFromQuery(conexao.Db(), sql, QStringLiteral("codContasCaixa"), false, QString(),
                         QStringLiteral("descricao"));
}
