// What the catalogues of registers, cash accounts and cost centres share: the captions of a
// shared dataset's fields, the search dialog that moves the list to the chosen row, a refusal
// in an error box with the focus moved, the coded key of a combo, and the rights of a list and
// its record screen under one group.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QWidget;
class TDataSet;
class TlstAuxiliar;

// Gives the dataset's fields these captions (by field name, any case); other fields keep theirs.
void CadastrosFinanceiro_Rotular(TDataSet *query, const QList<QPair<QString, QString>> &rotulos);
// Shows the search dialog titled "Busca" over `sql` (run through `executar` when set, else
// exec()); on OK the row whose `campoChave` equals the chosen row's `colunaChave` becomes
// current in the list and the grid takes the focus.
void CadastrosFinanceiro_Buscar(QWidget *dono, TDataSet *query, QAbstractItemView *grade, const QStringList &sql,
                                const QString &colunaChave, const QString &campoChave,
                                const std::function<int(TlstAuxiliar &)> &executar);
// The error box titled `caption`, the focus to `controle`; always false.
bool CadastrosFinanceiro_Recusar(const QString &mensagem, const QString &caption, QWidget *controle);
// The code of the chosen coded item; empty when nothing is chosen or the item has no code.
QString CadastrosFinanceiro_Chave(const QComboBox *combo);
// Sets a field of the dataset's current row: an empty text clears it.
void CadastrosFinanceiro_Gravar(TDataSet *query, const QString &campo, const QString &valor);
// The list's Adicionar, Editar, Apagar and Buscar and the record's Salvar under `grupo`.
void CadastrosFinanceiro_Direitos(const QString &lista, const QString &ficha, const QString &grupo);
