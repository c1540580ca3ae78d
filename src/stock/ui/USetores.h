// The shop's sectors: the list over the shared sector query with its search, the record screen
// with its name check, and the buttons of both in the rights group "Setores".
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <functional>

class TlstAuxiliar;

// The sector screens' and the request screens' buttons in the rights catalogue.
void RegistrarDireitosSetores();

class TlstSetores : public TlstBase
{
    Q_OBJECT
public:
    TlstSetores();
    // Buscar: the search dialog titled "Busca" over "ID" and "Nome"; the chosen sector is located.
    void BtnLocalizarClick();
    // How a search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    void FormShow() override;
};

class TfchSetores : public TfchBase
{
    Q_OBJECT
public:
    TfchSetores();
    // Salvar: an empty name is refused with "Informe o nome do setor.".
    void Salvar();

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
};
