#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ScoreCommits;

// What the return connections need from the monitoring window and the control server.
class ReturnHost {
public:
    virtual ~ReturnHost() = default;

    // Whether the teacher wants the test files to come back with the score (the monitoring
    // window's return-files box).
    virtual bool returnFilesRequested() const = 0;

    // Records the student of a login (the EnterMode fields split on ","), as the control channel
    // does. Returns why it could not be recorded; nothing when it was.
    virtual std::optional<QString> registerStudent(const QStringList& fields,
                                                   const QString& ip) = 0;

    // Where a score on the file socket goes, as one on the control channel does: into the pass's
    // batch, acknowledged once the log is synced, waiting while the database cannot store it.
    virtual ScoreCommits& scoreCommits() = 0;
};
