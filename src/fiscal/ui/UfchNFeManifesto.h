// An NF-e carried to the unloading city chosen in the editor: picked among the company's emitted
// NF-e that no live manifest carries (to the unloading city, or from the loading city when the
// unloading city is the company's own), or typed; the key must pass the access-key check.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class QPushButton;
class TDBEditEx;

class TfchNFeManifesto : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchNFeManifesto();

    QString CodCidadeOrigem, CodCidadeDestino;
    // A new row opens the search at once; a row picked from a movement stays read-only.
    void Executar();
    void BitBtn3Click();

    TDBEditEx *chaveNFe;
    TDBEditEx *pesoNFe;
    TDBEditEx *totalNFe;
    TDBEditEx *nomePessoa;
    QPushButton *BitBtn3;

protected:
    bool Validar() override;

private:
    void travar(bool travado);
};
