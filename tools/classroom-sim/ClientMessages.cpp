/*
 * Builds the typing client's control-channel texts from a student profile and a score. Status
 * messages join their fields with commas after a bracketed keyword. Score records join their
 * fields with '|' and are wrapped by scoreMessage. The wrong-character fields are filled with
 * made-up characters, and their length equals the error count. The progress helpers give the
 * module names a PC reports through updateState, in the order it reports them.
 */
#include "ClientMessages.h"

namespace {
// Used by both record kinds for the time of the attempt.
const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Characters typed wrongly, for the ErWords fields (the console stores them as text).
QString wrongWords(const QString& subject, int count) {
    // Every index is (i * 7) modulo the pool size, so the output is deterministic. With the
    // 19-letter latin pool and count 3, the indices are 0, 7 and 14, which gives "qig". A count of
    // 0 gives an empty string, and any subject other than "CHN" draws from the latin pool.
    static const QString chinese = QStringLiteral("鍵盤輸入練習測驗速度正確");
    static const QString latin = QStringLiteral("qwertyuiopasdfghjkl");
    const QString& pool = subject == QLatin1String("CHN") ? chinese : latin;
    QString words;
    for (int i = 0; i < count; ++i)
        words += pool.at((i * 7) % pool.size());
    return words;
}
} // namespace

// A PC that has not logged in sends the placeholder name and seat "0" instead of the student's.
QString ClientMessages::systemSet(const StudentProfile& student, bool loggedIn) {
    const QStringList fields{student.hostName,
                             QStringLiteral("False"),
                             QStringLiteral("1"),
                             QStringLiteral("主程式"),
                             loggedIn ? student.name : QStringLiteral("尚未登入"),
                             loggedIn ? QString::number(student.classSeat) : QStringLiteral("0")};
    return QStringLiteral("[ClientSystemSet] ") + fields.join(u',');
}

// Sends eleven comma-joined fields, ending with the subject and the fixed school code.
QString ClientMessages::enterMode(const StudentProfile& student, const QString& subject) {
    const QStringList fields{QStringLiteral("OA_Keyin"),
                             student.id,
                             student.name,
                             student.className,
                             QString::number(student.classSeat),
                             student.studentNum,
                             student.teacher,
                             student.sex,
                             student.birthday,
                             subject,
                             QString::fromLatin1(kSchoolCode)};
    return QStringLiteral("[EnterMode] ") + fields.join(u',');
}

QString ClientMessages::updateState(const StudentProfile& student, const QString& module) {
    // Carries the student's test number and the module name now reported.
    return QStringLiteral("[UpdateState] ") + student.testNum + u',' + module;
}

QString ClientMessages::readyToSendScore(bool test) {
    // Sends a fixed first field "x", followed by TRUE for a test or FALSE for practice.
    return QStringLiteral("[ClientReadytoSendScore] x,") +
           (test ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QString ClientMessages::scoreMessage(const QString& record) {
    return QStringLiteral("[ScoreSendFromClient] ") + record;
}

// Builds 19 '|'-joined fields; the two wrong-word fields are err1 and err2 characters long.
QString ClientMessages::testRecord(const StudentProfile& student, const QString& subject,
                                   const QString& paper, const TypingScore& score,
                                   const QDateTime& when) {
    const QStringList fields{QStringLiteral("OA_Keyin"),
                             QStringLiteral("TestScore"),
                             student.id,
                             student.name,
                             student.testNum,
                             paper,
                             subject,
                             QString::number(score.score1),
                             QString::number(score.err1),
                             QString::number(score.score2),
                             QString::number(score.err2),
                             when.toString(kDateFormat),
                             QString::number(score.score),
                             QString::number(score.errors),
                             QStringLiteral("1"),
                             wrongWords(subject, score.err1),
                             wrongWords(subject, score.err2),
                             student.hostName,
                             student.session};
    return fields.join(u'|');
}

// Builds 21 '|'-joined fields. The correct count is totalChars minus errors, so 200 typed with 12
// errors gives 188. className appears twice, and the single wrong-word field is `errors`
// characters long.
QString ClientMessages::practiceRecord(const StudentProfile& student, const QString& subject,
                                       const QString& paper, const TypingScore& score,
                                       const QDateTime& when) {
    const QStringList fields{QStringLiteral("OA_Keyin"),
                             QStringLiteral("TrainScore"),
                             student.id,
                             student.name,
                             QStringLiteral("基本指法練習"),
                             paper,
                             subject,
                             QString::number(score.minutes),
                             QStringLiteral("0"),
                             QStringLiteral("1"),
                             QString::number(score.totalChars),
                             when.toString(kDateFormat),
                             QString::number(score.totalChars - score.errors),
                             QString::number(score.errors),
                             score.errorPercent(),
                             QString::number(score.score),
                             wrongWords(subject, score.errors),
                             student.hostName,
                             student.className,
                             QString::number(student.classSeat),
                             student.className};
    return fields.join(u'|');
}

QStringList ClientMessages::progressModules(bool test) {
    // A test reports four stages and practice reports two; finishedModule gives the name sent
    // after the last one.
    if (test)
        return {QStringLiteral("準備進行測驗一"), QStringLiteral("測驗一進行中"),
                QStringLiteral("準備進行測驗二"), QStringLiteral("測驗二進行中")};
    return {QStringLiteral("準備進行練習"), QStringLiteral("練習進行中")};
}

QString ClientMessages::finishedModule(bool test) {
    return test ? QStringLiteral("測驗完畢") : QStringLiteral("練習完畢");
}
