#pragma once

#include <QString>
#include <QStringList>

// The table of student PCs (`Survora`): one row per PC, keyed by its IP address. Written by the
// control-protocol handlers, shown live by the monitoring window. Statements that fail throw
// SqlError. Every write reports whether a row changed, so the window re-queries only then.
class StudentPcTable {
public:
    // The name a client sends while nobody has logged in at that PC.
    static QString notLoggedInName() { return QStringLiteral("尚未登入"); }
    static QString handedInMemo() { return QStringLiteral("手動繳交完成"); }
    static QString finishedModule() { return QStringLiteral("測驗完畢"); }

    // Empties the table (window start, teacher's reset).
    void clear();
    // Registers or refreshes the PC from the fields of ClientSystemSet: 0 LocalHostName,
    // 1 DisableZY, 2 SubtractScore, 3 NowModule, 4 StuName or "尚未登入", 5 ClassNum.
    bool registerPc(const QString& ip, const QStringList& fields);
    // The PC's connection ended: it leaves the list unless it handed in (or, in test mode,
    // finished the test); then it stays, unlinked. Rows of other PCs are not touched.
    bool disconnect(const QString& ip, bool testMode);

    bool contains(const QString& ip);
    bool updateState(const QString& ip, const QString& testNum, const QString& nowModule);
    bool setFileSended(const QString& ip);
    bool setMemo(const QString& ip, const QString& memo);
    // The PC acknowledged a setting; every selection mark is cleared as well.
    bool setDisableZy(const QString& ip, bool disabled);
    bool setSubtractScore(const QString& ip, const QString& value);

    // Hand-in marks of a filed score (run inside the score's transaction).
    void markPracticeScore(const QString& ip, double score, double err);
    void markTestScore(const QString& ip, double score, double err, const QString& testNum,
                       const QString& id, const QString& tno);

    struct Counts {
        int rows = 0;     // PCs listed
        int handedIn = 0; // rows with a score
    };
    Counts counts();

private:
};
