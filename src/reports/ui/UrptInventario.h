// "Inventário do Estoque": every product's balance at a date and time from the movement
// records, valued at its purchase price, by group, with the group and grand totals.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TCheckListBoxEx;
class TComboBoxEx2;

class TrptInventario : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptInventario(QWidget *parent = nullptr);

    QDateTimeEdit *dpFim;
    QComboBox *cbStatus;
    TComboBoxEx2 *cbGrupo;
    QLineEdit *edtMarca;
    QPushButton *btnVendedor;
    QCheckBox *cbUtilizarCSTCadastro;
    QLabel *lblCST;
    TCheckListBoxEx *clbCST;
    TCheckListBoxEx *clbCfopEntrada;
    TCheckListBoxEx *clbCfopSaida;

protected:
    void Filtrar() override;
};
