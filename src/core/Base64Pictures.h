// Base64 in its MIME form, and the pictures of products and product groups kept as Base64 JPEG
// in the database. Its QImage is why core links Qt Gui (with ShowInExplorer of FileUtils.h).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>

// MIME Base64: lines of 76 characters separated by CR LF; decoding ignores line breaks and
// raises on any other character outside the alphabet.
QString StreamToBase64(const QByteArray &bytes);
QByteArray Base64ToStream(const QString &text);

// Pictures of products (group false) and product groups (group true), JPEG in Base64, at
// most 102400 bytes. Nothing is committed.
void SaveImageBase64(const QString &key, const QString &filePath, bool group, QSqlDatabase db);
QImage LoadImageBase64(const QString &key, bool group, QSqlDatabase db);
void DeleteImage(const QString &key, bool group, QSqlDatabase db);
