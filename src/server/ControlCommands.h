#pragma once

#include "records/ScoreFiling.h"
#include "wire/ProtocolFailure.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
struct SchoolIdentity;
class ClassListCache;
class StudentPcTable;
class StudentRegister;

// What the server does after one message was handled.
struct CommandOutcome {
    QStringList replies;        // written back on the same connection, in order
    std::optional<QString> tag; // new tag of the connection ("name,seat")
    bool closeConnection = false;
    bool pcTableChanged = false;
    // A checked score record: acknowledged once it is stored.
    std::optional<ScoreFiling::Record> score;
    std::optional<ProtocolFailure> failure; // set: nothing is replied, the failure path runs
    // The message reads parameters, so its last field may still grow: bytes without a head of
    // their own that follow it soon are its rest (MessageContinuation).
    bool mayContinue = false;
};

// The student-to-console command catalogue of the control channel: acts on one decoded message
// from the PC at `ip` and says what to answer. Knows nothing of sockets.
class ControlCommands {
public:
    ControlCommands(const AppContext& context, StudentPcTable& pcs, ScoreFiling& scores,
                    StudentRegister& students, ClassListCache& classes);

    CommandOutcome handle(const QString& ip, const QString& text);

    // "[SchoolName] " + name + "," + code, or "[SchoolName] Nothing,Nothing" when one is empty.
    // The office-test console answers the same way.
    QString schoolNameReply() const;
    static QString schoolNameReply(const SchoolIdentity& school);

private:
    void dispatch(const QString& ip, const QString& text, CommandOutcome& outcome);

    const AppContext& m_context;
    StudentPcTable& m_pcs;
    ScoreFiling& m_scores;
    StudentRegister& m_students;
    ClassListCache& m_classes;
};
