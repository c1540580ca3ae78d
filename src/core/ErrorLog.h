// The log folder of the program and the dated error log in it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The log folder ("Log" in the program folder, created when missing), with a separator.
QString LogFolder();
// Appends "hh:nn:ss  text" to today's error log; shows the text in an error box when asked.
// Raises when the log cannot be written (after showing the box).
void WriteErrorLog(const QString &text, bool show = false);
QString ErrorLogFileName(const QDate &day);
// Saves the lines as that file in the log folder; the full path, empty on failure.
QString SaveToLogFolder(const QString &fileName, const QStringList &lines);
