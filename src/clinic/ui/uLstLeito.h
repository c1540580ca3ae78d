// The catalogue of the hospitalisation area's beds: the list ("Lista de Leitos") and the record
// of one bed ("Ficha de Leito"), both under the rights group "Leitos".
#pragma once

#include "clinic/Dto.Leitos.h"
#include "core/uReturnCustom.h"
#include "shell/ui/Base.Ficha.h"
#include "shell/ui/Base.Lista.h"

class TEditEx;

// The rights of the two bed screens' buttons; the program's start calls it.
void RegistrarDireitosLeitos();

class TfchLeito : public TbaseFichaDto<TLeitosDto>
{
    Q_OBJECT
public:
    explicit TfchLeito(QWidget *parent = nullptr);

    // The identification as typed (untrimmed) must not be empty.
    TReturnBoolean ValidarLeito();

    TEditEx *edtNumReg;
    TEditEx *edtIdentificacao;

protected:
    void Preencher(const TLeitosDto &aDto) override;
    bool Validar() override;
    void Gravar(TLeitosDto &aDto) override;
};

class TlstLeito : public TbaseListaDto<TLeitosDto>
{
    Q_OBJECT
public:
    explicit TlstLeito(QWidget *parent = nullptr);
};
