// What the accounts jobs' windows share: the coded combos of cash-chart accounts, payment types
// and registers with nothing chosen at start, the code of the chosen item, and the commit or
// rollback of a job on the shared connection with its cause shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QFormLayout;
class QProgressBar;
class TComboBoxEx2;
class QWidget;

// A coded combo named `nome`, added to the form under its caption.
TComboBoxEx2 *CombosFinanceiro_Combo(QFormLayout *form, const char *nome, const QString &rotulo);
// The items, nothing chosen.
void CombosFinanceiro_Itens(TComboBoxEx2 *combo, const QStringList &itens);
// The code of the chosen item ("" when nothing is chosen).
QString CombosFinanceiro_Codigo(const QComboBox *combo);
// The registers the logged-in operator may use, without the combined first entry when there
// are several.
QStringList CombosFinanceiro_Caixas();
// The lists of the contract jobs' windows: the five competence months (the current one chosen),
// the leaf receivable cash-chart accounts that are no transfer accounts, the payment types.
void CombosFinanceiro_CarregarContrato(TComboBoxEx2 *competencia, TComboBoxEx2 *planoContas, TComboBoxEx2 *tipoPg);
// The checks of the contract jobs before they run, each failing one shown in an error box titled
// `titulo`: a logged-in operator, a cash-chart account and a payment type chosen.
bool CombosFinanceiro_EscolhasContrato(const QString &titulo, const QComboBox *planoContas, const QComboBox *tipoPg);
// A run's progress on the bar, letting the window paint.
std::function<void(int atual, int total)> CombosFinanceiro_Progresso(QProgressBar *barra);
// Runs the job on the shared connection and commits; any failure rolls everything back and shows
// the cause in an error box titled `titulo`. True when committed.
bool CombosFinanceiro_Transacao(const QString &titulo, const std::function<void()> &job);
