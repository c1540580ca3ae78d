// Files, folders and the workstation: listing and searching folders, file digests, the
// workstation identifier. The other file helpers, one header per concern, come with this one:
//   core/ProgramFolder.h   the program folder, the installation file, the product code and versions
//   core/ErrorLog.h        the log folder and the dated error log
//   core/Archives.h        the program's update package and ZIP archives
//   core/MapPage.h         the map page of the prospecting screens
//   core/Base64Pictures.h  Base64 and the product pictures kept in the database
#pragma once

#include "core/Archives.h"
#include "core/Base64Pictures.h"
#include "core/ErrorLog.h"
#include "core/MapPage.h"
#include "core/ProgramFolder.h"

#include <QString>
#include <QStringList>

// Adds the names of the folder's files matching "*." + extension ("*": every file).
void ListFiles(const QString &folder, const QString &extension, QStringList &list);
// Full path of the file of exactly that name in the folder (and below when recursive),
// the last match winning; empty when none.
QString FindFileRecursive(const QString &folder, const QString &fileName, bool recursive);
// Opens the system's file manager on the file's folder.
void ShowInExplorer(const QString &filePath);

// MD5 digest of the file as 32 upper-case hexadecimal digits; raises when unreadable.
QString FileMD5(const QString &filePath);
// The workstation identifier, in capitals and without blanks, read once per run.
QString GetMachineSerial();

// Returns memory the process no longer uses to the system and lets pending events through.
void TrimWorkingSet();
