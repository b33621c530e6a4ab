#pragma once

#include <QByteArray>
#include <QString>

namespace store {
// True when the text holds no single quote; teacher-typed names are refused otherwise.
bool quoteCheck(const QString& text);
// Size of the file in bytes, 0 when it does not exist.
double fileSize(const QString& path);
// The first 40 bytes a peer sent, with anything unprintable shown as '.', for logs and reports.
QString printablePreview(const QByteArray& bytes);
} // namespace store
