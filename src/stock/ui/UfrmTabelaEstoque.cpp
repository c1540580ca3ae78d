/*
 * Gives the shared chooser a query for the active stock locations; the text in :pFiltro is matched
 * against both the id and the description, and the rows come in id order.
 */
#include "stock/ui/UfrmTabelaEstoque.h"

TfrmTabelaEstoque::TfrmTabelaEstoque(QWidget *owner, TConexao &conexao)
    : TfrmEscolhaTabela(owner, conexao, QStringLiteral("Tabela de Estoque"),
                        {QStringLiteral("SELECT idEstoque AS ID, descricao AS Estoque FROM estoque"),
                         QStringLiteral("WHERE status = 'A' AND (idEstoque LIKE :pFiltro OR descricao LIKE :pFiltro)"),
                         QStringLiteral("ORDER BY idEstoque")},
                        QStringLiteral("cdsEstoque"), QStringLiteral("Estoque"), QString())
{
    setObjectName(QStringLiteral("frmTabelaEstoque"));
}
