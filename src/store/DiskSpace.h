#pragma once

#include <QString>

// How much room is left on the disk of a folder.
namespace DiskSpace {
// Below this, the console gives back the room its write-ahead log holds.
constexpr qint64 kLowBytes = 64LL * 1024 * 1024;

// Bytes an unprivileged process may still write on the file system of `path`; -1 when unknown.
qint64 availableBytes(const QString& path);
} // namespace DiskSpace
