/*
 * Writes an export through QSaveFile, so the data stays in a temporary file until `commit`, and
 * every failure becomes a thrown ExportFailure naming the path. The calls go in order: the
 * constructor opens, `write` adds bytes, and `commit` publishes.
 */
#include "logic/export/ExportFile.h"

#include "logic/export/ExportFailure.h"

#include <QFileInfo>

ExportFile::ExportFile(const QString& path, Existing existing)
    : m_path(path), m_existing(existing), m_file(path) {
    // An open failure throws from the constructor, so no object is left to write to.
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

QString ExportFile::withExtension(const QString& path, const QString& extension) {
    // Any suffix counts: "scores" becomes "scores.TSC", while "scores.txt" stays as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + extension : path;
}

void ExportFile::write(const QByteArray& bytes) {
    if (m_file.write(bytes) != bytes.size())
        fail(m_file.errorString());
}

void ExportFile::commit() {
    // Checked just before publishing; cancelWriting discards the temporary data, so the file
    // already under that name is kept.
    if (m_existing == Existing::Keep && QFileInfo::exists(m_path)) {
        m_file.cancelWriting();
        throw ExportFailure{m_path, QStringLiteral("已有相同檔名的檔案，未覆寫"), true};
    }
    if (!m_file.commit())
        fail(m_file.errorString());
}

void ExportFile::fail(const QString& reason) const {
    throw ExportFailure{m_path, reason};
}
