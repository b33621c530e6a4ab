#pragma once

#include "store/LogRotation.h"

#include <QString>

#include <memory>

class Settings;
struct SqlError;
class LogRateLimiter;

// Appends failure records to KeyinErrMsg.log in the data folder, which starts a new file past a
// size (setting logs/maxBytes). A record that cannot be written (a full disk) goes to standard
// error instead; the caller always goes on. Every
// field is written on its one line: line breaks and other control characters in it are escaped
// (a student's text cannot forge records), and an overlong field is cut.
class ErrorLog {
public:
    // The console's log: its data folder and the size its settings give. Records caused by
    // student PCs (writeFromPeer) pass `limiter`, which may be shared by several logs; without
    // one they are all written.
    explicit ErrorLog(const Settings& settings, std::shared_ptr<LogRateLimiter> limiter = nullptr);
    explicit ErrorLog(const QString& dataDir, qint64 maxBytes = LogRotation::kDefaultLimit,
                      std::shared_ptr<LogRateLimiter> limiter = nullptr);

    static constexpr const char* kFileName = "KeyinErrMsg.log";
    // Longest field written, in characters.
    static constexpr int kMaxFieldChars = 2000;

    QString path() const { return m_path; }
    void write(const QString& module, const QString& reason, const QString& code,
               const QString& remark) const;
    // A statement that failed in `module`: its statement and the database's message.
    void write(const QString& module, const SqlError& error) const;
    // A failure caused by the student PC at `address`. Beyond the limiter's records a minute for
    // that address, records are only counted; the count is written as one record once the minute
    // is over (at the next record or flush).
    void writeFromPeer(const QString& address, const QString& module, const QString& reason,
                       const QString& code, const QString& remark) const;
    // Writes the counts of minutes that are over; `all`: every count, e.g. when the console stops.
    void flushSuppressed(bool all = false) const;

    // `text` on one line: backslash, line breaks and control characters written as escapes.
    static QString escaped(const QString& text);

private:
    QString m_path;
    qint64 m_maxBytes;
    std::shared_ptr<LogRateLimiter> m_limiter;
};
