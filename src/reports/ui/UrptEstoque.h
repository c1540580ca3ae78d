// "Posição do Estoque": every product's balance now, of every stock location or of one, with
// its minimum and its value at the sale price of a chosen price table, by group.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TComboBoxEx2;

class TrptEstoque : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptEstoque(QWidget *parent = nullptr);

    // Fills the group list again (each time the window is shown).
    void MontaBomboGrupo();

    TComboBoxEx2 *ComboGrupo;
    TComboBoxEx2 *cbEstoque;
    TComboBoxEx2 *cbTabelaPrecos;
    QLineEdit *edtMarca;
    QPushButton *btnVendedor;
    QWidget *rgStatus;
    QRadioButton *rbAtivo;
    QRadioButton *rbInativo;
    QRadioButton *rbTodos;

protected:
    void Filtrar() override;
    void showEvent(QShowEvent *event) override;
};
