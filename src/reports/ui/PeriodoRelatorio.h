// The period filter of the sales map and the prospecting indicator: "Período de:" over the
// first date, " a " and the last date in a filter grid's first three columns.
#pragma once

class QDate;
class QDateEdit;
class QGridLayout;
class QWidget;

// The two dates (`dpInicio`, `dpFim`, with a calendar) at rows 0 and 1 of the grid's columns 0 to 2.
void PeriodoRelatorio_Montar(QWidget *filtros, QGridLayout *g, const QDate &inicio, const QDate &fim,
                             QDateEdit *&dpInicio, QDateEdit *&dpFim);
// False, after warning in a box titled as the window, when the period ends before it starts.
bool PeriodoRelatorio_Valido(QWidget *tela, const QDateEdit *dpInicio, const QDateEdit *dpFim);
