/*
 * Multiplies the free blocks open to unprivileged processes (f_bavail) by the fragment size
 * statvfs reports; a failed call gives -1.
 */
#include "store/DiskSpace.h"

#include <QFile>

#include <sys/statvfs.h>

namespace DiskSpace {
qint64 availableBytes(const QString& path) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}
} // namespace DiskSpace
