/*
 * Reads and writes Survora, one row per student PC, found by IP_ADD. A row holds the student, seat
 * (ClassNum), module, tick (Selected) and hand-in marks (score, Err, TestNum, memos, FileSended).
 * registerPc creates or refreshes a row, and the mark methods record a handed-in score for
 * ScoreFiling::write. disconnect removes a row or keeps it unlinked, depending on whether its PC
 * handed in. Writes that return bool report whether their statements changed any row.
 */
#include "records/StudentPcTable.h"

#include "store/RelaxedSync.h"
#include "store/Sql.h"
#include "wire/ControlMessage.h"

namespace {
// StuName of a row whose PC is connected but nobody has logged in: three ideographic spaces.
const QString kBlankName = QStringLiteral("　　　");
// Memo of a row whose PC is connected with nobody logged in. registerPc sets it on both the update
// path and the insert path.
const QString kNotLoggedInMemo = QStringLiteral("學生尚未登入身份");
// Seat numbers are a few digits; anything bigger is not a seat.
constexpr int kLargestSeat = 99999;
} // namespace

void StudentPcTable::clear() {
    RelaxedSync relaxed;
    Sql::exec(QStringLiteral("DELETE FROM Survora"));
}

// fields[0] to fields[4] are read at once, so the caller must pass at least five. fields[5] and
// fields[1] are parsed only after the not-logged-in branch, so a PC reporting no student needs no
// valid seat.
bool StudentPcTable::registerPc(const QString& ip, const QStringList& fields) {
    const QString& hostName = fields[0];
    const QString& subtractScore = fields[2];
    const QString& nowModule = fields[3];
    const QString& stuName = fields[4];
    const bool loggedIn = stuName != notLoggedInName();

    // The earlier row's score chooses the branch: no row inserts, a NULL score refreshes, and a
    // set score also clears the previous user's hand-in marks.
    const std::optional<QVariantList> row =
        Sql::firstRow(QStringLiteral("SELECT score FROM Survora WHERE IP_ADD = ?"), {ip});
    RelaxedSync relaxed;

    // A row whose NowModule is finishedModule() keeps it; any other row takes the reported module.
    // A PC with no row and no student falls through to the insert.
    if (row && !loggedIn) {
        // Nobody at the PC now: blank the student, keep a finished test's module.
        return Sql::exec(
                   QStringLiteral(
                       "UPDATE Survora SET StuName = ?, ClassNum = 0, memos = ?, IsLinking = 1, "
                       "NowModule = CASE WHEN NowModule <> ? THEN ? ELSE NowModule END "
                       "WHERE IP_ADD = ?"),
                   {kBlankName, kNotLoggedInMemo, finishedModule(), nowModule, ip}) > 0;
    }

    // Parsed against the range 0 to kLargestSeat before any write.
    const int classNum =
        ControlMessage::integer(fields[5], QStringLiteral("ClassNum"), 0, kLargestSeat);
    const bool disableZy = ControlMessage::truth(fields[1], QStringLiteral("DisableZY"));
    // A logged-in student's new row gets a one-space memo and a blank PC's row the not-logged-in
    // memo. IsLinking starts at 1.
    if (!row) {
        return Sql::exec(
                   QStringLiteral("INSERT INTO Survora (Selected, StuName, ClassNum, "
                                  "LocalHostName, IP_ADD, DisableZY, IsLinking, SubtractScore, "
                                  "NowModule, memos) VALUES (0, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                   {stuName, classNum, hostName, ip, disableZy, subtractScore, nowModule,
                    loggedIn ? QStringLiteral(" ") : kNotLoggedInMemo}) > 0;
    }
    const QVariantList values{stuName, classNum, hostName, subtractScore, disableZy, nowModule, ip};
    // A NULL score means nothing was handed in on this row, so score, TestNum, Err and FileSended
    // are left as they are.
    if (row->first().isNull()) {
        return Sql::exec(QStringLiteral("UPDATE Survora SET StuName = ?, ClassNum = ?, memos = '', "
                                        "LocalHostName = ?, SubtractScore = ?, DisableZY = ?, "
                                        "IsLinking = 1, NowModule = ? WHERE IP_ADD = ?"),
                         values) > 0;
    }
    // A new login on a PC whose previous user handed in: clear the hand-in marks.
    return Sql::exec(QStringLiteral("UPDATE Survora SET StuName = ?, score = 0, TestNum = '', "
                                    "FileSended = 0, Err = 0, ClassNum = ?, memos = '', "
                                    "LocalHostName = ?, SubtractScore = ?, DisableZY = ?, "
                                    "IsLinking = 1, NowModule = ? WHERE IP_ADD = ?"),
                     values) > 0;
}

// A hand-added row is unlinked (IsLinking 0), blank and at seat 0, and takes no RelaxedSync guard.
void StudentPcTable::addByHand(const QString& hostName, const QString& ip) {
    Sql::exec(QStringLiteral("INSERT INTO Survora (Selected, StuName, ClassNum, LocalHostName, "
                             "IP_ADD, IsLinking) VALUES (0, ?, 0, ?, ?, 0)"),
              {kBlankName, hostName, ip});
}

// Test mode keeps rows whose module is finished or whose memo is the hand-in memo, marks them
// unlinked, and deletes the rest. Practice mode keeps only rows with the hand-in memo. coalesce
// makes a NULL module or memo count as not matching, so such rows are deleted.
bool StudentPcTable::disconnect(const QString& ip, bool testMode) {
    RelaxedSync relaxed;
    int changed = 0;
    if (testMode) {
        changed +=
            Sql::exec(QStringLiteral("DELETE FROM Survora WHERE IP_ADD = ? AND "
                                     "coalesce(NowModule, '') <> ? AND coalesce(memos, '') <> ?"),
                      {ip, finishedModule(), handedInMemo()});
        changed += Sql::exec(QStringLiteral("UPDATE Survora SET IsLinking = 0 WHERE IP_ADD = ? AND "
                                            "(NowModule = ? OR memos = ?)"),
                             {ip, finishedModule(), handedInMemo()});
    } else {
        changed += Sql::exec(
            QStringLiteral("DELETE FROM Survora WHERE IP_ADD = ? AND coalesce(memos, '') <> ?"),
            {ip, handedInMemo()});
        changed += Sql::exec(
            QStringLiteral("UPDATE Survora SET IsLinking = 0 WHERE IP_ADD = ? AND memos = ?"),
            {ip, handedInMemo()});
    }
    // True when the PC's row was deleted or unlinked; false when the IP had no row.
    return changed > 0;
}

bool StudentPcTable::contains(const QString& ip) {
    return Sql::firstRow(QStringLiteral("SELECT 1 FROM Survora WHERE IP_ADD = ? LIMIT 1"), {ip})
        .has_value();
}

bool StudentPcTable::updateState(const QString& ip, const QString& testNum,
                                 const QString& nowModule) {
    RelaxedSync relaxed;
    return Sql::exec(
               QStringLiteral("UPDATE Survora SET TestNum = ?, NowModule = ? WHERE IP_ADD = ?"),
               {testNum, nowModule, ip}) > 0;
}

bool StudentPcTable::setFileSended(const QString& ip) {
    RelaxedSync relaxed;
    return Sql::exec(QStringLiteral("UPDATE Survora SET FileSended = 1 WHERE IP_ADD = ?"), {ip}) >
           0;
}

bool StudentPcTable::setMemo(const QString& ip, const QString& memo) {
    RelaxedSync relaxed;
    return Sql::exec(QStringLiteral("UPDATE Survora SET memos = ? WHERE IP_ADD = ?"), {memo, ip}) >
           0;
}

bool StudentPcTable::setDisableZy(const QString& ip, bool disabled) {
    RelaxedSync relaxed;
    const int changed = Sql::exec(
        QStringLiteral("UPDATE Survora SET DisableZY = ? WHERE IP_ADD = ?"), {disabled, ip});
    // The second statement clears the tick of every row, not only this PC's, and its count of
    // changed rows is added to the result.
    return changed + Sql::exec(QStringLiteral("UPDATE Survora SET Selected = 0")) > 0;
}

bool StudentPcTable::setSubtractScore(const QString& ip, const QString& value) {
    RelaxedSync relaxed;
    const int changed = Sql::exec(
        QStringLiteral("UPDATE Survora SET SubtractScore = ? WHERE IP_ADD = ?"), {value, ip});
    return changed + Sql::exec(QStringLiteral("UPDATE Survora SET Selected = 0")) > 0;
}

// Takes no RelaxedSync; ScoreFiling::write calls it inside the savepoint and guard of
// storeInPassBatch. An IP with no row changes nothing.
void StudentPcTable::markPracticeScore(const QString& ip, double score, double err) {
    Sql::exec(QStringLiteral("UPDATE Survora SET score = ?, Err = ?, memos = ? WHERE IP_ADD = ?"),
              {score, err, handedInMemo(), ip});
}

void StudentPcTable::markTestScore(const QString& ip, double score, double err,
                                   const QString& testNum, const QString& id, const QString& tno) {
    Sql::exec(QStringLiteral("UPDATE Survora SET score = ?, TestNum = ?, Err = ?, "
                             "memos = ?, ID = ?, Tno = ? WHERE IP_ADD = ?"),
              {score, testNum, err, handedInMemo(), id, tno, ip});
}

// Updates the PC's row, or inserts one from the returned record when there is none. Either way
// NowModule becomes finishedModule() and memos the returned memo.
void StudentPcTable::markReturnedTestScore(const QString& ip, const ReturnedScore& returned) {
    if (Sql::exec(QStringLiteral("UPDATE Survora SET score = ?, Err = ?, TestNum = ?, "
                                 "NowModule = ?, memos = ?, ID = ?, Tno = ? WHERE IP_ADD = ?"),
                  {returned.score, returned.err, returned.testNum, finishedModule(), returnedMemo(),
                   returned.id, returned.tno, ip}) > 0)
        return;
    // The new row is linked (IsLinking 1), and its seat comes from seatOf applied to the test
    // number.
    Sql::exec(QStringLiteral("INSERT INTO Survora (TestNum, StuName, ClassNum, IsLinking, score, "
                             "Err, LocalHostName, IP_ADD, NowModule, memos, ID, Tno) "
                             "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {returned.testNum, returned.stuName, seatOf(returned.testNum), returned.score,
               returned.err, returned.hostName, ip, finishedModule(), returnedMemo(), returned.id,
               returned.tno});
}

// The seat is the last two characters of the trimmed test number, so "A1203" gives 3. "", "7x" and
// a negative such as "-5" all give 0.
int StudentPcTable::seatOf(const QString& testNum) {
    bool ok = false;
    const int seat = testNum.trimmed().right(2).toInt(&ok);
    return ok && seat >= 0 ? seat : 0;
}

// Marks the files received and the PC unlinked in one statement.
bool StudentPcTable::setFilesReturned(const QString& ip) {
    RelaxedSync relaxed;
    return Sql::exec(
               QStringLiteral("UPDATE Survora SET FileSended = 1, IsLinking = 0 WHERE IP_ADD = ?"),
               {ip}) > 0;
}

QString StudentPcTable::testNumOf(const QString& ip) {
    return Sql::value(QStringLiteral("SELECT TestNum FROM Survora WHERE IP_ADD = ?"), {ip})
        .toString();
}

void StudentPcTable::setSelected(qint64 rowid, bool selected) {
    Sql::exec(QStringLiteral("UPDATE Survora SET Selected = ? WHERE rowid = ?"),
              {selected ? 1 : 0, rowid});
}

void StudentPcTable::setAllSelected(bool selected) {
    Sql::exec(QStringLiteral("UPDATE Survora SET Selected = ?"), {selected ? 1 : 0});
}

// Returns only ticked rows in the given module, in row order. Empty and repeated addresses are
// dropped, so two rows of one IP give one entry.
QStringList StudentPcTable::selectedAddresses(const QString& module) {
    QStringList addresses;
    for (const QVariant& address :
         Sql::column(QStringLiteral("SELECT IP_ADD FROM Survora WHERE Selected = 1 AND "
                                    "NowModule = ? ORDER BY rowid"),
                     {module})) {
        const QString ip = address.toString();
        if (!ip.isEmpty() && !addresses.contains(ip))
            addresses << ip;
    }
    return addresses;
}

// count(score) counts only rows with a non-NULL score, so the second value is how many rows hold a
// handed-in score, beside the total.
StudentPcTable::Counts StudentPcTable::counts() {
    const std::optional<QVariantList> row =
        Sql::firstRow(QStringLiteral("SELECT count(*), count(score) FROM Survora"));
    return row ? Counts{row->at(0).toInt(), row->at(1).toInt()} : Counts{};
}

// coalesce turns the NULL sum of an empty table into 0. Selected <> 0 counts any non-zero tick.
StudentPcTable::Selection StudentPcTable::selection() {
    const std::optional<QVariantList> row = Sql::firstRow(
        QStringLiteral("SELECT count(*), coalesce(sum(Selected <> 0), 0) FROM Survora"));
    return row ? Selection{row->at(0).toInt(), row->at(1).toInt()} : Selection{};
}

void StudentPcTable::setClassSeat(const QString& ip, const QString& name,
                                  const QVariant& classNum) {
    Sql::exec(QStringLiteral("UPDATE Survora SET ClassNum = ? WHERE IP_ADD = ? AND StuName = ?"),
              {classNum, ip, name});
}

// Finds rows by exact score, Err and StuName, so every matching row changes. A stored score that
// differs from the double passed matches none.
void StudentPcTable::correctSeat(double score, double err, const QString& name,
                                 const QVariant& classNum, const QString& testNum) {
    Sql::exec(QStringLiteral("UPDATE Survora SET ClassNum = ?, TestNum = ? "
                             "WHERE score = ? AND Err = ? AND StuName = ?"),
              {classNum, testNum, score, err, name});
}

// All inserts run in one transaction. Seats run from first to last inclusive, so 1 and 3 add three
// rows, and first above last adds none.
void StudentPcTable::addBlankSeats(int first, int last, const QString& blankName) {
    Sql::transaction([&] {
        for (int seat = first; seat <= last; ++seat)
            Sql::exec(QStringLiteral("INSERT INTO Survora (Selected, ClassNum, StuName) "
                                     "VALUES (0, ?, ?)"),
                      {seat, blankName});
    });
}

// Keeps the first count rows by TestNum then rowid and deletes every other row. A count of 0
// deletes all.
void StudentPcTable::keepFirstRows(int count) {
    Sql::exec(QStringLiteral("DELETE FROM Survora WHERE rowid NOT IN (SELECT rowid FROM Survora "
                             "ORDER BY TestNum, rowid LIMIT ?)"),
              {count});
}

// Returns every row's ClassNum in no set order; a NULL seat reads as 0.
QList<int> StudentPcTable::classSeats() {
    QList<int> seats;
    for (const QVariant& seat : Sql::column(QStringLiteral("SELECT ClassNum FROM Survora")))
        seats << seat.toInt();
    return seats;
}
