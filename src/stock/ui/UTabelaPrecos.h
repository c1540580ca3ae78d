// The price tables: their list (with the bulk adjustment of the selected table) and their
// record screen, over the data module's shared price-table dataset.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

class QPushButton;

// The screens' buttons in the rights catalogue under "Tabelas de Preço"; called once at start.
void RegistrarDireitosTabelaPrecos();

class TlstTabelaPrecos : public TlstBase
{
    Q_OBJECT
public:
    TlstTabelaPrecos();

    // "Ajuste por Tabela": the bulk operations on the current table, in a modal dialog.
    void Button1Click();
    QPushButton *Button1;

protected:
    void FormShow() override;
};

class TfchTabelasPrecos : public TfchBase
{
    Q_OBJECT
public:
    TfchTabelasPrecos();

protected:
    // A new table starts active with no commission (the insert writes every column).
    void FormShow() override;
};
