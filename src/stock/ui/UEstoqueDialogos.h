// The dialogs of the stock lookup as the user sees them: the search dialog and the two
// choosers, installed into TEstoque by the program's start (and by screen tests).
#pragma once

// Installs the real dialogs, replacing whatever was installed.
void InstalarDialogosEstoque();
