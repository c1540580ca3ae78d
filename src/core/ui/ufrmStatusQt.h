// The status and progress windows behind core/ufrmStatus.h.
#pragma once

// Makes the real windows the default status presenter.
void InstallStatusWindows();
