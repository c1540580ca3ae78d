// A driver of the manifest, chosen among the registered natural persons.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QPushButton;
class TDBEditEx;

class TfchMotorista : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchMotorista();
    void btnPessoaClick();

    QPushButton *btnPessoa;
    TDBEditEx *razaoSocial;
    TDBEditEx *cpfCnpj;

protected:
    void FormCreate() override;
    bool Validar() override;
};
