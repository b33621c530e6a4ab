/*
 * Works out and creates the tree of result folders. `prepare` first rejects session names that are
 * not a single path component. It then makes each level from the top down: Test, the subject
 * folder when the code maps to one, the session, and then seats 1 to 99. It stops at the first
 * folder it cannot make and reports the folders made before it. `sessionPath` and `prepare` build
 * the same path, so the subject step must match in both.
 */
#include "logic/classes/ResultFolders.h"

#include "core/TypingSubjects.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A folder that already exists counts as success and is not listed in `created`; mkpath also makes
// any missing parents.
bool ensureFolder(const QString& path, ResultFolders::Outcome& outcome) {
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        outcome.ok = false;
        outcome.failedPath = path;
        return false;
    }
    outcome.created << path;
    return true;
}
} // namespace

QString ResultFolders::sessionPath(const QString& dataDir, const QString& subjectCode,
                                   const QString& session) {
    QString path = dataDir + QStringLiteral("/Test");
    const QString subject = TypingSubjects::folderOf(subjectCode);
    // An empty subject folder puts the session straight under Test.
    if (!subject.isEmpty())
        path += QLatin1Char('/') + subject;
    return path + QLatin1Char('/') + session;
}

QString ResultFolders::seatName(const QString& session, int seat) {
    // The seat is zero-padded to two digits: session "03" and seat 7 give "0307", and seat 99
    // gives "0399".
    return session + QStringLiteral("%1").arg(seat, 2, 10, QLatin1Char('0'));
}

bool ResultFolders::isSafeName(const QString& session) {
    // "." and ".." would name the current or parent folder instead of a new one.
    if (session.isEmpty() || session == QStringLiteral(".") || session == QStringLiteral(".."))
        return false;
    for (const QChar c : session) {
        // Slashes, backslashes and a colon would split the name or point at a drive; control
        // characters are refused too.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

ResultFolders::Outcome ResultFolders::prepare(const QString& dataDir, const QString& subjectCode,
                                              const QString& session) {
    Outcome outcome;
    // `failedPath` here holds the rejected session name rather than a folder, and nothing has been
    // created.
    if (!isSafeName(session)) {
        outcome.ok = false;
        outcome.failedPath = session;
        return outcome;
    }
    const QString test = dataDir + QStringLiteral("/Test");
    if (!ensureFolder(test, outcome))
        return outcome;
    const QString subject = TypingSubjects::folderOf(subjectCode);
    if (!subject.isEmpty() && !ensureFolder(test + QLatin1Char('/') + subject, outcome))
        return outcome;
    const QString sessionDir = sessionPath(dataDir, subjectCode, session);
    if (!ensureFolder(sessionDir, outcome))
        return outcome;
    // Seats run from 1 to 99 inclusive. If seat 12 fails, `created` ends with seat 11, provided it
    // was new.
    for (int seat = 1; seat <= kSeats; ++seat) {
        if (!ensureFolder(sessionDir + QLatin1Char('/') + seatName(session, seat), outcome))
            return outcome;
    }
    return outcome;
}
