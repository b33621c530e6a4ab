#pragma once

#include "LogRotation.h"

#include <QString>

class Settings;
struct SqlError;

// Appends failure records to KeyinErrMsg.log in the data folder, which starts a new file past a
// size (setting logs/maxBytes). Writing errors are swallowed: the caller always goes on.
class ErrorLog {
public:
    // The console's log: its data folder and the size its settings give.
    explicit ErrorLog(const Settings& settings);
    explicit ErrorLog(const QString& dataDir, qint64 maxBytes = LogRotation::kDefaultLimit);

    static constexpr const char* kFileName = "KeyinErrMsg.log";

    QString path() const { return m_path; }
    void write(const QString& module, const QString& reason, const QString& code,
               const QString& remark) const;
    // A statement that failed in `module`: its statement and the database's message.
    void write(const QString& module, const SqlError& error) const;

private:
    QString m_path;
    qint64 m_maxBytes;
};
