// Reports laid out as lines of several kinds (a master row, the heads of its detail, detail rows,
// totals, a monospaced block), for the reports whose details nest under each row: the lines are
// built at each print from the statements and drawn one free band per line.
#pragma once

#include "stock/URelatoriosEstoque.h"

#include <QList>
#include <QStringList>
#include <vector>

class QDateEdit;
class QWidget;
class TDataSet;
class TReport;

// Where the cells of a kind of line go: the left edge of each cell and the right end of the last
// (millimetres), and which cells are right-aligned.
struct TColunasLinha
{
    std::vector<double> X;
    std::vector<bool> Direita;
};

struct TLinhaRelatorio
{
    const TColunasLinha *Colunas = nullptr; // none: the cells joined, from the left
    QStringList Celulas;
    bool Cinza = false; // shaded light grey
    bool Negrito = false;
    bool Riscado = false; // struck out (a cancelled item)
    bool Mono = false;    // a monospaced text line
    bool Regua = false;   // a rule under the line
};

// The report's rows become the lines; one band of `alturaMm` per line.
void InstalarLinhas(TReport &relatorio, const QList<TLinhaRelatorio> &linhas, double alturaMm = 4.5);

// Opens a built statement on a read-only dataset.
void AbrirSqlRelatorio(TDataSet &q, const TSqlRelatorio &sql);

// The period row of whole days: "De " and " a " with two date fields named dtpInicio and dtpFim.
QWidget *CriarPeriodoDias(QWidget *pai, QDateEdit *&inicio, QDateEdit *&fim);
// Both fields on the first and the last day of the current month.
void PeriodoDoMes(QDateEdit *inicio, QDateEdit *fim);
// "dd/MM/yyyy".
QString TextoData(const QDate &dia);

// The hourglass while the statements run; the normal cursor back when it goes out of scope.
class TCursorEspera
{
public:
    TCursorEspera();
    ~TCursorEspera();
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;
};
