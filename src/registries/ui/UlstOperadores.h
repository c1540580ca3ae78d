// The operators' links to sectors: the list over the shared link query, whose record screen
// is TfchOperadores, and the rights of both screens under the group "Operadores por Setor".
#pragma once

#include "shell/ui/UlstBase.h"

// The buttons of both screens in the rights catalogue.
void RegistrarDireitosOperadores();

class TlstOperadores : public TlstBase
{
    Q_OBJECT
public:
    TlstOperadores();

protected:
    void FormShow() override;
};
