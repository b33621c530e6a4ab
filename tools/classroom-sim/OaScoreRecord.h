#pragma once

#include "StudentProfile.h"
#include "TypingScore.h"

#include <QDateTime>
#include <QString>

// The office-test client's score records on the control channel ("OA_CAI"): the 14-field test
// record ("NetWorkScore") and the 13-field practice record ("TrainScore"). The drawn score is
// the adjusted total; the raw and earned marks are derived from it.
class OaScoreRecord {
public:
    static QString test(const StudentProfile& student, int paper, const TypingScore& score,
                        const QDateTime& when);
    static QString practice(const StudentProfile& student, int paper, const TypingScore& score,
                            const QDateTime& when);
    // The office program a PC's paper is for: Word, Excel, PowerPoint or Access in turn.
    static QString program(const StudentProfile& student);
};
