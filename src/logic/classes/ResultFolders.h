#pragma once

#include <QString>
#include <QStringList>

// The folders that returned test result files land in: DATA/Test/<subject>/<session>/ and one
// folder per seat, <session>01 .. <session>99.
class ResultFolders {
public:
    static constexpr int kSeats = 99;

    struct Outcome {
        bool ok = true;
        QStringList created; // folders made this time, in order
        QString failedPath;  // the folder that could not be made
    };

    // DATA/Test/<subject folder>/<session>; without a subject code the session sits in Test.
    static QString sessionPath(const QString& dataDir, const QString& subjectCode,
                               const QString& session);
    // The seat folder's name: the session and the seat as two digits.
    static QString seatName(const QString& session, int seat);
    // A session can name a folder only when it stays one plain path component.
    static bool isSafeName(const QString& session);

    // Makes every folder that is missing and leaves the others as they are.
    static Outcome prepare(const QString& dataDir, const QString& subjectCode,
                           const QString& session);
};
