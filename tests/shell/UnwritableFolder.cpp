/*
 * Makes a folder refuse new files by dropping its write permission and, only if a probe file can
 * still be created, by chattr +i. The destructor undoes both.
 */
#include "UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

UnwritableFolder::UnwritableFolder(const QString& path) : m_path(path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    if (!refusesNewFiles()) {
        m_immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    m_unwritable = refusesNewFiles();
}

UnwritableFolder::~UnwritableFolder() {
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    QFile::setPermissions(m_path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Probes by creating and removing a file; any failure to open counts as refusal, whatever its
// cause.
bool UnwritableFolder::refusesNewFiles() const {
    QFile probe(QDir(m_path).filePath(QStringLiteral(".write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.remove();
    return false;
}
