// A seal: of the manifest itself, or of the transport unit chosen in the editor.
#pragma once

#include "fiscal/ui/UfchFilhoManifesto.h"

class TDBEditEx;

enum class TTipoLacre { tlExterno, tlInterno };

class TfchLacreManifesto : public TfchFilhoManifesto
{
    Q_OBJECT
public:
    TfchLacreManifesto();

    TTipoLacre TipoLacre = TTipoLacre::tlExterno;
    // Binds the form to the manifest's seals or to the unit's.
    void Executar();
    TDBEditEx *nLacre;

protected:
    bool Validar() override;
};
