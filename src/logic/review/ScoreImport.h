#pragma once

#include <QString>

#include <optional>

class ReviewQuery;

// Importsub: takes reviewed scores from a temporary collection table into the permanent records,
// test scores into TestScore_Collection and practice scores into Chn_Homescore (this is the one
// writer of both). Each row is matched against what the permanent table holds for the same
// student: a test score by name, ID and seat number in any session, a practice score by name,
// ID and batch label, both within the subject. A better score replaces the stored row; an equal
// or worse one is a duplicate, listed in the duplicates file. The whole import is one
// transaction: it lands with its duplicates file, or nothing is written at all.
class ScoreImport {
public:
    struct Request {
        bool testMode = true;
        QString subject; // "CHN", "ENG", "NUM" or "JPN"
        // Written to Serial: the review session (test) or the review batch label (practice).
        QString label;
        // Names the duplicates file: the review session (test) or class batch (practice).
        QString fileLabel;
        QString driveDir; // where the duplicates file goes
    };

    struct Result {
        int imported = 0;
        int duplicates = 0;
        QString duplicatesPath; // empty when there were no duplicates
    };

    // Nothing was written; `reason` says what failed.
    struct Failure {
        QString reason;
    };

    // Why the request cannot run, before anything is written: a subject that is none of the four
    // or a file label that cannot name a file. nullopt when it can.
    static std::optional<QString> refusal(const Request& request);

    // Imports the rows of `rows` (ReviewQuery::ticked, or a view's forImport), the best score
    // first. Throws Failure.
    static Result run(const Request& request, const ReviewQuery& rows);

    // The permanent table's Subject text of a practice score ("中文輸入", ...).
    static QString practiceSubject(const QString& subject);
};
