// The itemised lines of an account: their list ("Lista de Adicionais") over the data module's
// lines of the current account, and their record ("Ficha de Adicionais"), whose total is the
// quantity times the unit value. Rights group "Adicionais".
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

class TDBEditEx;

// The buttons of both windows in the rights catalogue; the program's start calls it once.
void RegistrarDireitosDescriminacao();

class TlstDescriminacao : public TlstBase
{
    Q_OBJECT
public:
    explicit TlstDescriminacao(QWidget *parent = nullptr);

protected:
    void FormShow() override;
};

class TfchDescriminacao : public TfchBase
{
    Q_OBJECT
public:
    explicit TfchDescriminacao(QWidget *parent = nullptr);

    // "Salvar": the description and the total are required.
    void Salvar();
    // Total = quantity × unit value.
    void CalcularTotal();
    // The number the next new line takes.
    int ProximoItem() const { return m_proximo; }

    TDBEditEx *edtNome;
    TDBEditEx *edtQtde;
    TDBEditEx *edtValUn;
    TDBEditEx *edtVTotal;

private:
    void novaLinha();

    int m_proximo = 1;
};
