#pragma once

#include <QByteArray>
#include <QString>

namespace store {
// The first 40 bytes a peer sent, with anything unprintable shown as '.', for logs and reports.
QString printablePreview(const QByteArray& bytes);
} // namespace store
