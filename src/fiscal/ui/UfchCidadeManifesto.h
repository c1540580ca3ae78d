// A loading or unloading city of a manifest: chosen in the city search (narrowed to one state
// when the editor gives it), refused when the manifest already has it as a city of that kind.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QPushButton;
class TDBEditEx;

enum class TTipoCidade { tcCarregamento, tcDescarregamento };

class TfchCidadeManifesto : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchCidadeManifesto();

    TTipoCidade TipoCidade = TTipoCidade::tcCarregamento;
    QString Estado; // empty: every state
    // Binds the form to the loading or unloading query; a new row opens the search at once.
    void Executar();
    void btnCidadeClick();

    QPushButton *btnCidade;
    TDBEditEx *cidade;
    TDBEditEx *uf;

protected:
    bool Validar() override;
    void Outro() override;
};
