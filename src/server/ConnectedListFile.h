#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// StuIP.txt in the drive folder: the addresses of the connected PCs, one per line, written every
// tenth tick of the dispatch console's one-second timer while any PC is connected. The file is
// written under a temporary name and renamed, so a reader never sees half a list.
class ConnectedListFile {
public:
    static constexpr int kTicksPerSave = 10;
    static constexpr const char* kFileName = "StuIP.txt";

    explicit ConnectedListFile(const QString& driveDir);

    QString path() const { return m_path; }

    struct Saved {
        bool ok = true;
        QString error; // why the file could not be written
    };
    // Counts one tick. On the tenth the count starts again and, when `addresses` is not empty,
    // the file is replaced; nullopt when nothing was written.
    std::optional<Saved> tick(const QStringList& addresses);

    static Saved write(const QString& path, const QStringList& addresses);

private:
    QString m_path;
    int m_ticks = 0;
};
