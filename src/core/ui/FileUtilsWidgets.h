// The file helpers that need a window: the label of the start-up status line, the progress
// window of the update package and the map page opened for a screen.
#pragma once

#include "core/ufrmStatus.h"

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// Remembers the label that ShowStatusText (core/ufrmStatus.h) writes into, letting pending
// events through after each text; nullptr forgets it.
void SetStatusLabel(QLabel *label);

// Unpacks the program's update package into the folder with a small progress window.
void UnpackUpdateArchive(const QString &packagePath, const QString &targetFolder);

// Writes "mapa.html" in the program folder and opens it with the system's browser.
void ShowMapPage(QWidget *parent, const QStringList &markerLines, const QString &title);
