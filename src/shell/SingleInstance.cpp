#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>

SingleInstance::SingleInstance(const QString& dataDir)
    : m_dataDir(dataDir), m_lock(QDir(dataDir).filePath(QString::fromLatin1(kLockFileName))) {
    // Staleness is decided by whether the owning process still runs, never by the lock's age:
    // the console keeps its lock for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::Result SingleInstance::acquire() {
    if (m_lock.isLocked())
        return Result::Acquired;
    if (!QFileInfo(m_dataDir).isDir())
        return Result::NoFolder;
    if (m_lock.tryLock(0))
        return Result::Acquired;
    return m_lock.error() == QLockFile::LockFailedError ? Result::AlreadyRunning
                                                        : Result::Unwritable;
}

QString SingleInstance::lockFilePath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(kLockFileName));
}
