// The letter templates of `mala_direta` (tipo 0): their list ("Lista de Malas diretas") and
// their record ("Ficha de montagem de mala direta") with the letter fields beside the text.
#pragma once

#include "core/IFieldBinding.h"
#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

#include <functional>

class TEditorMalaDireta;
class TlstAuxiliar;

class TlstMontaMalaDireta : public TlstBase
{
    Q_OBJECT
public:
    TlstMontaMalaDireta();

    // How "Buscar" is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnLocalizarClick();

protected:
    void FormShow() override;
};

class TfchMontaMalaDireta : public TfchBase
{
    Q_OBJECT
public:
    TfchMontaMalaDireta();
    ~TfchMontaMalaDireta() override;

    TDBEditEx *edtDescricao = nullptr;
    TEditorMalaDireta *Editor = nullptr;

protected:
    bool PostarJunto() override;

private:
    TFieldLink m_texto;
};
