// Files, folders, versions and the workstation: the operations that the start-up, the
// program update and the settings screens share.
#pragma once

#include <QString>

// The product code that names the settings files and the version records ("ZUVO").
QString GetProductCode();
// The program's version as four numbers ("0.1.0.0"); build constants stand in for the
// version resource of the program file, so the path is accepted but not read.
QString GetFileVersion(const QString &filePath = QString());
// 0 when equal, 1 when a is newer, 2 when a is older; parts compared as numbers.
int CompareVersions(const QString &a, const QString &b);
