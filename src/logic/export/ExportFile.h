#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file an export writes: nothing appears under its name until commit() has written all of it.
// Every failure throws ExportFailure naming the file.
class ExportFile {
public:
    enum class Existing { Replace, Keep };

    // `existing`: Keep refuses, at commit, a name that another file has taken meanwhile.
    ExportFile(const QString& path, Existing existing);

    // `path` as a file the teacher names: a name without an extension gets `extension`
    // ("TSC", "xlsx"), as the save dialogs and the `export` command give it.
    static QString withExtension(const QString& path, const QString& extension);

    const QString& path() const { return m_path; }
    void write(const QByteArray& bytes);
    void commit();

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    Existing m_existing;
    QSaveFile m_file;
};
