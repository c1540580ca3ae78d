// The status window (a title and a status line for long device and document work) and the
// progress window (a title, a detail and a gauge for long file jobs). Each update lets pending
// events through so the screen repaints. Business code may call these: no widgets here.
// The windows are found by objectName: "frmStatus" (labels "lbl1", "lblStatus") and
// "frmProgresso" (labels "lblTitulo", "lblDetalhe", gauge "pbProgresso").
#pragma once

#include <QString>

// Empty texts leave their label as it was.
void ShowStatus(const QString &title, const QString &status);
void HideStatus();

// The maximum is taken only when the window is built (the first call after HideProgress).
void ShowProgress(const QString &caption, const QString &title, const QString &detail, int maximum);
void StepProgress(int milliseconds = 0);
void HideProgress();
