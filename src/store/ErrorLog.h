#pragma once

#include <QString>

struct SqlError;

// Appends failure records to KeyinErrMsg.log in the data folder. Writing errors are swallowed:
// the caller always goes on.
class ErrorLog {
public:
    explicit ErrorLog(const QString& dataDir);

    static constexpr const char* kFileName = "KeyinErrMsg.log";

    QString path() const { return m_path; }
    void write(const QString& module, const QString& reason, const QString& code,
               const QString& remark) const;
    // A statement that failed in `module`: its statement and the database's message.
    void write(const QString& module, const SqlError& error) const;

private:
    QString m_path;
};
