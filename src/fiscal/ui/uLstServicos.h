// The list of service documents of one direction (ServicoSaida: exits to customers or entries
// from suppliers) over the shared service query, filtered by period and situation; a sent
// document in blue, a received one in green, a cancelled one struck out; printing numbers the
// items of a waiting document first (asked by the exchange) and prints its RPS.
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class QComboBox;
class TDateEditEx;
class TlstAuxiliar;

// The buttons of the three service screens in the rights catalogue, group "Serviços".
void RegistrarDireitosServicos();
// How the service screens run a search dialog: exec() unless a test answers it.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaServicos;
int ExecutarBuscaServicosDlg(TlstAuxiliar &busca);

class TlstServicos : public TlstBase
{
    Q_OBJECT
public:
    TlstServicos();

    void cbSituacaoChange();
    void BtnPrintServicoClick();
    void BtnDeleteServicoClick();

    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    QComboBox *cbSituacao;

protected:
    void FormCreate() override;
    void FormShow() override;
};
