// The Qt side of the shared dialogs: the message box, the timed message window and the
// password box as real dialogs, and the status and progress windows. The program's start and
// the screen tests install them once; engine code only sees core/UMensagens.h.
#pragma once

// Makes the Qt dialogs the default message presenter.
void InstallQtMessagePresenter();
// The Qt dialogs and the status and progress windows, in one call.
void InstallQtPresenters();
