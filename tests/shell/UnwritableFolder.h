#pragma once

#include <QString>

// Makes an existing folder refuse new files for the life of the object: read-only permissions,
// and for a root user (whom permissions do not stop) the immutable attribute as well.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // False when this machine offers no way to make the folder unwritable; the test then skips.
    bool isUnwritable() const { return m_unwritable; }

private:
    bool refusesNewFiles() const;

    QString m_path;
    bool m_immutable = false;
    bool m_unwritable = false;
};
