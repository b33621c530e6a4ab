#pragma once

#include "store/LogRotation.h"

#include <QHash>
#include <QString>

// Remembers, for this run of the console, which student PC last delivered a file into each
// return folder, and appends a record to the anomaly file when another PC delivers into it.
class OverwriteRecorder {
public:
    static constexpr const char* kFileName = "測驗檔案收錄異常.txt";

    // The anomaly file goes into `driveDir` and is rotated at `maxBytes`.
    explicit OverwriteRecorder(const QString& driveDir,
                               qint64 maxBytes = LogRotation::kDefaultLimit);

    QString path() const { return m_path; }

    // Notes that `ip` delivered `fileName` into `folder`; true when a record was appended
    // because a different PC had delivered there before.
    bool fileLanded(const QString& folder, const QString& seat, const QString& fileName,
                    const QString& ip);

private:
    void append(const QString& folder, const QString& seat, const QString& fileName,
                const QString& ip, const QString& earlierIp) const;

    QString m_path;
    qint64 m_maxBytes;
    QHash<QString, QString> m_lastSender;
};
