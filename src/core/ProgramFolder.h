// The program folder and what the installation says of itself: the installation file beside the
// program, the product code and the program's version.
#pragma once

#include <QString>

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
