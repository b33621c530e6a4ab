/*
 * Takes an exclusive, non-blocking flock on a lock file in the data folder. Keeping the descriptor
 * open holds the lock, and the destructor closes it.
 */
#include "logic/shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& dataDir) : m_dataDir(dataDir) {}

SingleInstance::~SingleInstance() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

SingleInstance::Result SingleInstance::acquire() {
    // A second call while the lock is held returns Acquired without opening the file again.
    if (m_descriptor >= 0)
        return Result::Acquired;
    // Checked first, so a missing folder is reported as NoFolder rather than as a failed open.
    if (!QFileInfo(m_dataDir).isDir())
        return Result::NoFolder;
    const QByteArray path = QFile::encodeName(lockFilePath());
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return Result::Unwritable;
    // LOCK_NB makes the call return at once. Only EWOULDBLOCK means another holder; any other
    // error counts as Unwritable. The descriptor is closed in both cases.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? Result::AlreadyRunning : Result::Unwritable;
    }
    m_descriptor = descriptor;
    // The holder's process number, for a person who looks; the lock itself needs no bytes, so a
    // full disk does not keep the console from starting.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    // The result is not checked: the lock is already held, whether or not the process number was
    // written.
    const bool noted =
        ::ftruncate(descriptor, 0) == 0 &&
        ::write(descriptor, pid.constData(), static_cast<size_t>(pid.size())) == pid.size();
    Q_UNUSED(noted)
    return Result::Acquired;
}

QString SingleInstance::lockFilePath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(kLockFileName));
}
