/*
 * Counts timer ticks and, on every kTicksPerSave-th one, replaces the address list file through
 * QSaveFile, reporting either success or the error text of the step that failed.
 */
#include "server/ConnectedListFile.h"

#include <QDir>
#include <QSaveFile>

ConnectedListFile::ConnectedListFile(const QString& driveDir)
    : m_path(QDir(driveDir).filePath(QString::fromLatin1(kFileName))) {}

std::optional<ConnectedListFile::Saved> ConnectedListFile::tick(const QStringList& addresses) {
    // The count is raised before the test, so with kTicksPerSave 10 ticks one to nine return at
    // once and the tenth goes on.
    if (++m_ticks < kTicksPerSave)
        return std::nullopt;
    m_ticks = 0;
    // The count has already been reset, so an empty list waits another ten ticks and the file last
    // written is left as it was.
    if (addresses.isEmpty())
        return std::nullopt;
    return write(m_path, addresses);
}

ConnectedListFile::Saved ConnectedListFile::write(const QString& path,
                                                  const QStringList& addresses) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // CR LF line ends: the file is read by the school's Windows tools as well as by the list
    // import.
    QByteArray text;
    for (const QString& address : addresses)
        text += address.toUtf8() + "\r\n";
    // A short write is cancelled rather than committed, so the existing file keeps its previous
    // content.
    if (file.write(text) != text.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {};
}
