#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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
    // A PC entered by the teacher: its name and address, not connected, nobody logged in.
    void addByHand(const QString& hostName, const QString& ip);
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
    // A test score that came with the result files on the file socket.
    struct ReturnedScore {
        double score = 0;
        double err = 0;
        QString testNum;
        QString id;
        QString tno;
        QString stuName;
        QString hostName;
    };
    static QString returnedMemo() { return QStringLiteral("檔案繳交完成"); }
    // The PC's row shows the test finished and handed in by file; a PC without a row (it never
    // registered on the control channel) gets one, its seat the last two digits of TestNum.
    void markReturnedTestScore(const QString& ip, const ReturnedScore& returned);
    static int seatOf(const QString& testNum);
    // The PC has sent its result files and closed the file connection.
    bool setFilesReturned(const QString& ip);
    // The seat number (TestNum) of the PC's row; empty when it has none.
    QString testNumOf(const QString& ip);

    // The roster: blank rows for the seats `first`..`last` (nobody there yet), or only the first
    // `count` rows in seat-number order kept (rows that tie keep their order of arrival).
    void addBlankSeats(int first, int last, const QString& blankName);
    void keepFirstRows(int count);
    // The class seat of every row.
    QList<int> classSeats();

    // Seat corrections of the teacher: the class seat of a PC's row (by address and name), or
    // the class seat and seat number of the student found by score, error count and name.
    void setClassSeat(const QString& ip, const QString& name, const QVariant& classNum);
    void correctSeat(double score, double err, const QString& name, const QVariant& classNum,
                     const QString& testNum);

    // The teacher's selection marks (`Selected`): one row by rowid, every row, or clearing them.
    void setSelected(qint64 rowid, bool selected);
    void setAllSelected(bool selected);
    // Addresses of the selected rows whose program shows `module`, in registration order, each
    // address once.
    QStringList selectedAddresses(const QString& module);

    struct Counts {
        int rows = 0;     // PCs listed
        int handedIn = 0; // rows with a score
    };
    Counts counts();

    struct Selection {
        int rows = 0;     // PCs listed
        int selected = 0; // rows the teacher ticked
    };
    Selection selection();

private:
};
