// Files, folders, versions and the workstation: the operations that the start-up, the
// program update and the settings screens share (the error log, the update package, ZIP
// archives, the map page, Base64, product pictures kept in the database).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// The folder of the settings files, "Log", "Backup" and "Imagens": the executable's folder
// unless the environment variable KELMORA_HOME names another. Ends with a separator.
QString ProgramFolder();
// The small installation file beside the program ("instalacao.ini", section "Instalacao")
// that holds what each deployment sets for itself; the value or the default when absent.
QString InstallationFileName();
QString InstallationSetting(const QString &key, const QString &defaultValue = QString());
void SetInstallationSetting(const QString &key, const QString &value);

// The product code that names the settings files and the version records ("ZUVO").
QString GetProductCode();
// The program's version as four numbers ("0.1.0.0"); build constants stand in for the
// version resource of the program file, so the path is accepted but not read.
QString GetFileVersion(const QString &filePath = QString());
// "FileVersion" and "COD" from the build constants; any other name gives an empty text.
QString GetVersionInfoValue(const QString &valueName, const QString &filePath = QString());
// 0 when equal, 1 when a is newer, 2 when a is older; parts compared as numbers.
int CompareVersions(const QString &a, const QString &b);

// The log folder ("Log" in the program folder, created when missing), with a separator.
QString LogFolder();
// Appends "hh:nn:ss  text" to today's error log; shows the text in an error box when asked.
// Raises when the log cannot be written (after showing the box).
void WriteErrorLog(const QString &text, bool show = false);
QString ErrorLogFileName(const QDate &day);
// Saves the lines as that file in the log folder; the full path, empty on failure.
QString SaveToLogFolder(const QString &fileName, const QStringList &lines);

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

// Adds the names of the folder's files matching "*." + extension ("*": every file).
void ListFiles(const QString &folder, const QString &extension, QStringList &list);
// Full path of the file of exactly that name in the folder (and below when recursive),
// the last match winning; empty when none.
QString FindFileRecursive(const QString &folder, const QString &fileName, bool recursive);
// Opens the system's file manager on the file's folder.
void ShowInExplorer(const QString &filePath);

// The map page: marker lines "latitude,longitude|text"; lines whose coordinates are not two
// numbers are left out. The centre is the last marker, else the installation's default.
QString MapPageHtml(const QStringList &markerLines, const QString &title);
// Writes "mapa.html" in the program folder and returns its path.
QString WriteMapPage(const QStringList &markerLines, const QString &title);

// MD5 digest of the file as 32 upper-case hexadecimal digits; raises when unreadable.
QString FileMD5(const QString &filePath);
// MIME Base64: lines of 76 characters separated by CR LF; decoding ignores line breaks and
// raises on any other character outside the alphabet.
QString StreamToBase64(const QByteArray &bytes);
QByteArray Base64ToStream(const QString &text);

// Pictures of products (group false) and product groups (group true), JPEG in Base64, at
// most 102400 bytes. Nothing is committed.
void SaveImageBase64(const QString &key, const QString &filePath, bool group, QSqlDatabase db);
QImage LoadImageBase64(const QString &key, bool group, QSqlDatabase db);
void DeleteImage(const QString &key, bool group, QSqlDatabase db);

// The workstation identifier, in capitals and without blanks, read once per run.
QString GetMachineSerial();

// Returns memory the process no longer uses to the system and lets pending events through.
void TrimWorkingSet();
