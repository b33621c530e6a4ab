#pragma once

#include <QString>
#include <QStringList>

// What the return connections need from the monitoring window and the control server.
class ReturnHost {
public:
    virtual ~ReturnHost() = default;

    // Whether the teacher wants the test files to come back with the score (the monitoring
    // window's return-files box).
    virtual bool returnFilesRequested() const = 0;

    // Records the student of a login (the EnterMode fields split on ","), as the control channel
    // does. False, with `error`, when it could not be recorded.
    virtual bool registerStudent(const QStringList& fields, const QString& ip, QString* error) = 0;
};
