// The packing list of a stock adjustment or loss: the movement's items in portrait, without
// fiscal or price columns, titled by the movement's direction and kind, with each loss item's
// motive on the line below it. Shown modally; the table of screens binds it to the stock
// screens' packing-list hook.
#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;
class TConexao;

// "ENTRADA de AJUSTE", "SAÍDA de AJUSTE", "AVARIA"; other kinds the direction alone.
QString TituloRomaneioEstoque(const QString &modoMov, const QString &tpNota);

// Reads the movement and its items and previews the list modally; a movement that does not
// exist gives "Não existe dados para exibir." (Aviso).
void ImprimirRomaneioEstoque(TConexao &conexao, qint64 idMovimentacao, const QString &modoMov, QWidget *parent);
