/*
 * Builds the pipe-joined score lines an office-test PC sends. Each field comes from the student
 * profile, the paper number, the drawn score and the day. A PC's program follows from its number,
 * and its file number is that program's initial followed by the paper number padded to two digits.
 */
#include "OaScoreRecord.h"

#include <QStringList>

namespace {
const QString kDay = QStringLiteral("yyyy/MM/dd");

// Example: PC 2 takes Excel, so paper 7 gives "E07".
QString fileNum(const StudentProfile& student, int paper) {
    return OaScoreRecord::program(student).left(1) +
           QStringLiteral("%1").arg(paper, 2, 10, QLatin1Char('0'));
}
} // namespace

QString OaScoreRecord::program(const StudentProfile& student) {
    static const QStringList programs{QStringLiteral("Word"), QStringLiteral("Excel"),
                                      QStringLiteral("PowerPoint"), QStringLiteral("Access")};
    // The index relies on pcNumber being 1 or more. PC 1 takes Word and PC 5 takes Word again,
    // because the four programs repeat in turn.
    return programs[(student.pcNumber - 1) % programs.size()];
}

QString OaScoreRecord::test(const StudentProfile& student, int paper, const TypingScore& score,
                            const QDateTime& when) {
    // The test record carries the paper twice, as "T07" and as the file number, and the adjusted
    // score twice, after score1 and the fixed "100". The day comes before the host name.
    const QStringList fields{QStringLiteral("OA_CAI"),
                             QStringLiteral("NetWorkScore"),
                             student.id,
                             student.name,
                             program(student),
                             QStringLiteral("T%1").arg(paper, 2, 10, QLatin1Char('0')),
                             fileNum(student, paper),
                             QString::number(score.score1),
                             QStringLiteral("100"),
                             QString::number(score.score),
                             QString::number(score.score),
                             when.toString(kDay),
                             student.hostName,
                             student.className};
    return fields.join(u'|');
}

QString OaScoreRecord::practice(const StudentProfile& student, int paper, const TypingScore& score,
                                const QDateTime& when) {
    // Unlike the test record, the practice record has no "T" number, puts the host name before the
    // day, and labels the unit with the paper number unpadded.
    const QStringList fields{QStringLiteral("OA_CAI"),
                             QStringLiteral("TrainScore"),
                             student.id,
                             student.name,
                             program(student),
                             fileNum(student, paper),
                             QString::number(score.score1),
                             QStringLiteral("100"),
                             QString::number(score.score),
                             QStringLiteral("練習單元%1").arg(paper),
                             student.hostName,
                             when.toString(kDay),
                             student.className};
    return fields.join(u'|');
}
