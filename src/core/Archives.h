// Archives: the program's own update package (one zlib stream of counted entries) and ZIP
// archives (deflate, through libzip).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Reports "Descompactando: i de n" while an update package is unpacked.
using TUnpackProgress = std::function<void(const QString &)>;
// Writes every entry of the program's update package into the folder, all or nothing: raises
// on a short, corrupt or unsafe package or on an entry that cannot be put in place (a folder
// of that name, a name too long), and then leaves the folder as it was.
void UnpackUpdateArchive(const QString &packagePath, const QString &targetFolder, const TUnpackProgress &progress);

// A new ZIP archive (deflate): files under their own name, a folder's files (not its
// subfolders, nor its symbolic links) under the last `levels` folder names of the folder.
// True; raises on failure.
bool ZipFiles(const QStringList &paths, const QString &archivePath, int levels);
