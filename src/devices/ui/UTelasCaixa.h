// The screens of the register controller, put in the controller's hooks: the cash count, the
// withdrawal form in closing mode and the report preview, each shown modally over the main window.
#pragma once

void RegistrarTelasCaixa();
