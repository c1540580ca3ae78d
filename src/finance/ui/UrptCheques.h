// The cheque report ("Relatório de Cheques"): the cheques of a period by date recorded or by
// "good for" date, of a state and an account kind, with counts and sums by state. Its filter
// panel is shared with the position report (UrptPosicaoCheques).
#pragma once

#include "finance/Cheques.h"
#include "shell/ui/UrptFiltrado.h"

class TComboBoxEx2;
class TDateEditEx;
class TRadioGroupEx;

// The filter panel and the statement of both cheque reports.
class TrptFiltroCheques : public TrptFiltrado
{
    Q_OBJECT
public:
    TFiltroCheques FiltroAtual() const;

    TRadioGroupEx *rgFiltro = nullptr;
    TDateEditEx *dtpInicio = nullptr;
    TDateEditEx *dtpFim = nullptr;
    TComboBoxEx2 *cbStatus = nullptr;
    TComboBoxEx2 *cbTipo = nullptr;

protected:
    explicit TrptFiltroCheques(QWidget *parent);
    // The filter's conditions, then `ordem`; the caption line.
    void FiltrarCheques(const QString &ordem);
};

class TrptCheques : public TrptFiltroCheques
{
    Q_OBJECT
public:
    explicit TrptCheques(QWidget *parent = nullptr);

protected:
    void Filtrar() override;
};
