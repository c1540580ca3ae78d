// The map page of the prospecting screens: an HTML page with one marker per coordinate line,
// written beside the program.
#pragma once

#include <QString>
#include <QStringList>

// The map page: marker lines "latitude,longitude|text"; lines whose coordinates are not two
// numbers are left out. The centre is the last marker, else the installation's default.
QString MapPageHtml(const QStringList &markerLines, const QString &title);
// Writes "mapa.html" in the program folder and returns its path.
QString WriteMapPage(const QStringList &markerLines, const QString &title);
