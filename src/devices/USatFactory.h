// The SAT driver the workstation's settings choose: created through the drivers registered by
// equipment kind, configured from the SAT settings and the company record, started, and handed
// to the shell as its SAT reference and as the main menu's SAT operations.
#pragma once

#include "devices/USat.h"

#include <functional>

class TConexao;

class TSatFactory
{
public:
    // The driver of equipment kind 1 (SAT device) or 2 (MF-e integrator): usually the driver
    // class's GetInstance.
    using TCriarDriver = std::function<ISat()>;
    static void RegistrarDriver(int aEquipamento, TCriarDriver aCriar);
    static void RemoverDriver(int aEquipamento);

    // Empty when the settings name no equipment (0); otherwise the driver of the equipment
    // kind, given SetConfigSat, SetConfigRede and SetConfigImpressao in this order and then
    // Iniciar (whose result is not looked at). Any failure - an equipment value other than 0, 1
    // or 2, a kind without a driver, a settings or driver error - is raised as
    // "TSatFactory.GetTSat: " followed by its message, and no driver is handed out. The
    // settings are read on `aConexao` (the data module's connection when none is given).
    static ISat GetTSat(TConexao *aConexao = nullptr);
};

// Registers the SAT device driver (1) and the MF-e integrator driver (2).
void RegistrarDriversSat();

// A SAT session number from the database's one sequence (table sessoes_cfe), the row naming the
// device; in a unit of work of its own, whose number stays taken even when it is undone. Raises
// with the database's message.
int NovaSessaoCFe(TConexao &conexao, const QString &equipamento);

// Installs the factory as the shell's FabricaSat: the main window keeps the driver as SatAtual
// and gives it to the main menu as its SAT operations.
void InstalarFabricaSat();
// The driver the main window holds as SatAtual; empty when none.
ISat GetSatAtual();
