#pragma once

#include <QString>

// The student sitting at one simulated PC: a made-up but realistic identity, derived only from
// the PC's number, so that every run of a scenario sends the same data.
class StudentProfile {
public:
    int pcNumber = 0;   // 1, 2, ...
    QString hostName;   // "PC-01"
    QString id;         // national ID style "A123456789", with a valid check digit
    QString name;       // Chinese name
    QString sex;        // "男" or "女", matching the ID
    QString birthday;   // "2008/03/15"
    QString className;  // "資訊一甲"
    int classSeat = 0;  // seat within the class
    QString studentNum; // school number "1110105"
    QString teacher;    // class teacher
    QString session;    // two-digit test session, "01"
    QString testNum;    // session + two-digit seat, "0105"

    static constexpr int kSeatsPerSession = 60;
    static constexpr int kStudentsPerClass = 40;

    // The profile of PC number `pcNumber` (1-based); seats are filled session by session,
    // starting at `firstSession`.
    static StudentProfile forPc(int pcNumber, int firstSession = 1);

    // Whether `id` is a well-formed ID with a correct check digit.
    static bool isValidId(const QString& id);
};
