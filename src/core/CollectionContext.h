#pragma once

#include <QString>

// The collection the teacher set up: the subject, class and session whose scores are collected
// now. Returned result files land in the folders of this subject; the monitoring views' filters
// never change it.
struct CollectionContext {
    QString subject;   // "CHN", "ENG", "NUM", "JPN" or empty
    QString className; // a class name, "*" for all
    QString session;   // a two-digit session, "*" for all
    // The session as chosen at set-up, kept while a review target replaces `session`.
    QString savedSession;
};
