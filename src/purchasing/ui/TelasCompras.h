// What the order and store-transfer screens share: the state checks and field reads of their
// queries, their bound edits and coded combos, the "[key] text" lists of a fixed statement, the
// period filter of their lists and the next item number of a detail.
#pragma once

#include <QString>
#include <QStringList>

class QHBoxLayout;
class QWidget;
class TComboBoxEx2;
class TConexao;
class TDBEditEx;
class TDataSet;
class TDateEditEx;

// The query is being edited or inserted into.
bool TelasCompras_Editando(const TDataSet *q);
// The field's text, trimmed; empty when the field is missing or null.
QString TelasCompras_Campo(const TDataSet *q, const char *campo);
// Puts a browsing, non-empty query into edit.
void TelasCompras_Editar(TDataSet *q);

// An edit named `nome` bound to the query's field; a read-only one takes focus only by click.
TDBEditEx *TelasCompras_Edit(QWidget *pai, TDataSet *q, const char *nome, const char *campo, bool somenteLeitura);
// A coded combo named `nome` that does not drop down by itself.
TComboBoxEx2 *TelasCompras_Combo(QWidget *pai, const char *nome);

// "[key] text" rows of a fixed statement (no value of the user in it).
QStringList TelasCompras_Itens(TConexao &conexao, const QString &sql);
// The code between the brackets of the current entry as a number; 0 when nothing is chosen.
int TelasCompras_CodigoNumero(const TComboBoxEx2 *c);
// The code between the brackets of the current entry; empty when nothing is chosen.
QString TelasCompras_Codigo(const TComboBoxEx2 *c);

// The "Período de: ... a ..." filter of a list, added to `h`: from the first to the last day of
// the current month.
void TelasCompras_Periodo(QWidget *filtros, QHBoxLayout *h, TDateEditEx *&inicio, TDateEditEx *&fim);

// The highest item number of the rows plus one, 1 without rows; reads the buffered rows without
// moving, so a row being inserted stays as it is.
int TelasCompras_ProximoItem(const TDataSet &itens);
