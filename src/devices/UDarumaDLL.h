// The receipt-printer driver through the printer maker's own library: lines in the library's tag
// language, printed by its text export; the library is loaded from the absolute path the settings
// name for each job and released after it.
#pragma once

#include "devices/UMiniImpressora.h"

class TDarumaDLL : public AMiniImpressora
{
public:
    // Loads the library and has it find the printer; raises when either fails.
    TDarumaDLL();
    ~TDarumaDLL() override;

    void TratarRetorno(short codigo) override;
    bool Imprimir(bool LimparBuffer) override;
    // Sends a 200 x 200 or 576 x 200 logo to the printer's memory.
    void CarregarImagem(const QString &Arquivo) override;
    void AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte = nullptr) override;
    void AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo) override;
    void AddCorte() override;
    void AddImagem() override;
    void LimparBuf() override;
    void AbrirGaveta() override;

    // Puts the printer's network address ("host" or "host:porta") into the library's
    // configuration file "DarumaFrameWork.xml" in the program folder (DUAL/PortaComunicacao).
    static void SetIp(const QString &ip);
};

// The library binding, program-wide: loads the library the settings file's
// MiniImpressora/BibliotecaDaruma names (refusing a file or folder that another user could
// change) with the exports the driver calls; raises with the reason.
void CarregaDarumaFramework();
// Releases the library, ignoring errors, and returns the memory it held.
void LiberaDarumaFramework();
bool DarumaFrameworkCarregada();
