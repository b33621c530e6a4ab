#pragma once

#include <QString>

// What the review windows show and import into: written by the collection set-up, by the
// monitoring views' subject, session and class filters and by the review-target dialog.
struct ReviewSelection {
    QString subject;   // "CHN", "ENG", "NUM", "JPN" or empty
    QString className; // the class batch (`ClassNameB`) of practice scores, "*" for all
    QString session;   // the session (`TestNumB`) of test scores, "*" for all, or a review name
    QString target;    // the review target label chosen in the review-target dialog
    bool confirmed = false; // the review-target dialog was confirmed
    bool reload = false;    // the duplicate seat editor saved changes; the review view re-reads
    // The review was started from the monitoring console ("覆核成績"): its import is the
    // console's copy, which frames the label and the path in 【】 and opens no editor.
    bool fromConsole = false;
};
