#pragma once

#include <QString>
#include <QStringList>

// Files a typing test score that a student PC sends on the file socket: the score row of
// Temp_TestScore_Collection (overwriting the student's earlier row for the same paper on the
// same computer) and the PC's row of the student PC table, created when the PC has none.
class ReturnedScoreFiler {
public:
    // Fields of the typing test record.
    static constexpr int kFieldCount = 19;

    // The memo the student PC table shows once a score came in this way.
    static QString memo() { return QStringLiteral("檔案繳交完成"); }
    // The seat within the session: the last two digits of the four-digit seat number.
    static int seatOf(const QString& testNum);

    // `fields` is the record split on "|". False, with `error`, when the record is short or a
    // statement fails; nothing is then half-written.
    static bool file(const QStringList& fields, const QString& ip, QString* error);
};
