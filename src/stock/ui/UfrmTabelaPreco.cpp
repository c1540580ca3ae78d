/*
 * Gives the shared chooser a query for the active price tables. It differs from the stock-location
 * chooser in passing "Padrão" as last argument and in switching BuscaDigitada on after the base is
 * built.
 */
#include "stock/ui/UfrmTabelaPreco.h"

TfrmTabelaPreco::TfrmTabelaPreco(QWidget *owner, TConexao &conexao)
    : TfrmEscolhaTabela(owner, conexao, QStringLiteral("Tabela de Preços"),
                        {QStringLiteral("SELECT idTabelaPreco AS ID, nome AS Tabela FROM tabela_precos"),
                         QStringLiteral("WHERE status = 'A' AND (idTabelaPreco LIKE :pFiltro OR descricao LIKE "
                                        ":pFiltro)"),
                         QStringLiteral("ORDER BY idTabelaPreco")},
                        QStringLiteral("cdsTabelaPrecos"), QStringLiteral("Tabela"), QStringLiteral("Padrão"))
{
    setObjectName(QStringLiteral("frmTabelaPreco"));
    BuscaDigitada = true;
}
