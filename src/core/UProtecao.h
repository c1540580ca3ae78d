// The protected form in which stored passwords are kept (settings table and settings file):
// AES-256-GCM under the installation's key, bound to the place it belongs to (`context`), so
// a value can neither be read without the key nor moved to another setting.
//
// The key is read from the environment variable KELMORA_CONFIG_KEY (base64 of 32 bytes) or
// from the file "configuracoes.key" in the program folder, created at random (mode 0600) on
// first use. Every workstation of a company must use the same key: the installer copies that
// file to each workstation.
#pragma once

#include <QByteArray>
#include <QString>

// "ENC1:" followed by base64 of IV, cipher text and tag.
QString ProtectSecret(const QString &plain, const QString &context);
// The plain text; a value without the protected form is returned unchanged; raises core's
// Exception when the value was protected under another key or altered.
QString UnprotectSecret(const QString &stored, const QString &context);
bool IsProtectedSecret(const QString &stored);
// Overrides the key (tests, or an installation that keeps it elsewhere); empty restores the lookup.
void SetProtectionKey(const QByteArray &key);
