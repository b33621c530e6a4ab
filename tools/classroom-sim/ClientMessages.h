#pragma once

#include "StudentProfile.h"
#include "TypingScore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The control-channel texts of the typing client: what a student PC sends, and the console's
// replies it waits for. Every message is "[Keyword] parameters" without a terminator.
class ClientMessages {
public:
    // Console replies.
    static QString greeting() { return QStringLiteral("[ConnectionMode] Survora"); }
    static QString loginKeyword() { return QStringLiteral("[EnterSeccess]"); }
    static QString allowScore() {
        return QStringLiteral("[ServerAllowSendScore] 允許學生開始傳送");
    }
    static QString scoreReceived() { return QStringLiteral("[ServerReciviedScore] 已收到成績"); }
    static QString userFound() { return QStringLiteral("[CheckUserExit=True] ,監控到學生資料"); }
    // Replies that refuse what the PC asked for.
    static QStringList refusalKeywords() {
        return {QStringLiteral("[ServerNotAllowSendScore]"), QStringLiteral("[ErrSendMode]"),
                QStringLiteral("[CheckUserExit=False]")};
    }

    // "[ClientSystemSet] PC-01,False,1,主程式,<name or 尚未登入>,<seat>"
    static QString systemSet(const StudentProfile& student, bool loggedIn);
    // "[EnterMode] OA_Keyin,<ID>,<name>,<class>,<seat>,<stuNum>,<teacher>,<sex>,<birthday>,..."
    static QString enterMode(const StudentProfile& student, const QString& subject);
    static QString updateState(const StudentProfile& student, const QString& module);
    static QString readyToSendScore(bool test);
    static QString checkUserExit() { return QStringLiteral("[CheckUserExit] "); }
    // "[ScoreSendFromClient] " + the 19-field test record or the 21-field practice record.
    static QString scoreMessage(const QString& record);
    static QString testRecord(const StudentProfile& student, const QString& subject,
                              const QString& paper, const TypingScore& score,
                              const QDateTime& when);
    static QString practiceRecord(const StudentProfile& student, const QString& subject,
                                  const QString& paper, const TypingScore& score,
                                  const QDateTime& when);

    // What the student program reports with UpdateState while it works, in order, and when done.
    static QStringList progressModules(bool test);
    static QString finishedModule(bool test);

    static constexpr const char* kSchoolCode = "013301";
};
