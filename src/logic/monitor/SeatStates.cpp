/*
 * Turns each row of the student PC list into a board seat and a SeatState, and gives each state
 * its fixed look. ofRows makes two passes over the rows. The first gathers, for each positive
 * seat, the set of trimmed addresses that claim it. The second gives each row its seat, and its
 * state: Conflict when more than one distinct address claims that seat, otherwise the state own()
 * derives. The row helpers read their columns by positions that Columns resolves once per call.
 */
#include "logic/monitor/SeatStates.h"

#include "records/StudentPcTable.h"
#include "store/SqlRows.h"

#include <QHash>
#include <QSet>

namespace {
// Text colours that look() shares: kDarkText on the lighter fills, kLightText on HandedIn,
// Conflict and LeftAfterHandIn.
const QColor kDarkText(0x1a, 0x1a, 0x1a);
const QColor kLightText(Qt::white);

// The column positions are looked up by name once, so the per-row helpers index the rows directly.
struct Columns {
    int ip, classNum, memos, linking, module;
    explicit Columns(const SqlRows& rows)
        : ip(rows.columnIndex(QStringLiteral("IP_ADD"))),
          classNum(rows.columnIndex(QStringLiteral("ClassNum"))),
          memos(rows.columnIndex(QStringLiteral("memos"))),
          linking(rows.columnIndex(QStringLiteral("IsLinking"))),
          module(rows.columnIndex(QStringLiteral("NowModule"))) {}
};

// A row stands for a PC only when its trimmed IP_ADD is non-empty; a blank roster row fails this.
bool hasPc(const SqlRows& rows, const Columns& columns, int row) {
    return !rows.value(row, columns.ip).toString().trimmed().isEmpty();
}

// A row without a PC has seat 0, and so does a ClassNum that is zero, negative or not a number
// (toInt gives 0). For example, "12" gives 12 and "-3" gives 0.
int seat(const SqlRows& rows, const Columns& columns, int row) {
    if (!hasPc(rows, columns, row))
        return 0;
    const int classNum = rows.value(row, columns.classNum).toInt();
    return classNum > 0 ? classNum : 0;
}

// Only the two StudentPcTable memos, after trimming, count as a hand-in; an empty or any other
// memo does not.
bool handedIn(const SqlRows& rows, const Columns& columns, int row) {
    const QString memo = rows.value(row, columns.memos).toString().trimmed();
    return memo == StudentPcTable::handedInMemo() || memo == StudentPcTable::returnedMemo();
}

// The checks run in this order: no PC gives Absent; not linking gives one of the two Left states,
// chosen by the hand-in; a linked row that has handed in is HandedIn even with seat 0; only then
// does seat 0 give NotLoggedIn. Example: a linked row with ClassNum 5, no hand-in memo and
// NowModule "主程式" is LoggedIn; any other non-empty module is Working.
SeatState own(const SqlRows& rows, const Columns& columns, int row) {
    if (!hasPc(rows, columns, row))
        return SeatState::Absent;
    const bool handed = handedIn(rows, columns, row);
    const bool linking = rows.value(row, columns.linking).toBool();
    if (!linking)
        return handed ? SeatState::LeftAfterHandIn : SeatState::LeftWithoutHandIn;
    if (handed)
        return SeatState::HandedIn;
    if (seat(rows, columns, row) == 0)
        return SeatState::NotLoggedIn;
    const QString module = rows.value(row, columns.module).toString().trimmed();
    // The student program's main menu is where a logged-in student waits.
    if (module.isEmpty() || module == QStringLiteral("主程式"))
        return SeatState::LoggedIn;
    return SeatState::Working;
}
} // namespace

namespace seatstates {

// own() never yields Conflict; only ofRows assigns it. Absent and NotLoggedIn get dashed borders,
// and Conflict is the only hatched look.
SeatLook look(SeatState state) {
    switch (state) {
    case SeatState::Absent:
        return {QColor(0xf4, 0xf4, 0xf4), QColor(0x6a, 0x6a, 0x6a), QStringLiteral("缺席"), true};
    case SeatState::NotLoggedIn:
        return {QColor(Qt::white), kDarkText, QStringLiteral("未登入"), true};
    case SeatState::LoggedIn:
        return {QColor(0xf7, 0xd1, 0x54), kDarkText, QStringLiteral("已登入")};
    case SeatState::Working:
        return {QColor(0x7d, 0xbb, 0xef), kDarkText, QStringLiteral("作答中")};
    case SeatState::LeftWithoutHandIn:
        return {QColor(0xe0, 0x7b, 0x1f), kDarkText, QStringLiteral("離線未繳")};
    case SeatState::HandedIn:
        return {QColor(0x22, 0x83, 0x4a), kLightText, QStringLiteral("已繳交")};
    case SeatState::Conflict:
        return {QColor(0xa5, 0x1f, 0x1f), kLightText, QStringLiteral("座號重複"), false, true};
    case SeatState::LeftAfterHandIn:
        return {QColor(0x3b, 0x3b, 0x3b), kLightText, QStringLiteral("繳後離線")};
    }
    // Reached only for a value outside the enumerators: a default look with an empty word.
    return {};
}

// NotLoggedIn is left out, since own() gives it only to rows whose seat is 0, and those have no
// place on the board.
QList<SeatState> boardStates() {
    return {SeatState::Absent,   SeatState::LoggedIn,        SeatState::Working,
            SeatState::HandedIn, SeatState::LeftAfterHandIn, SeatState::LeftWithoutHandIn,
            SeatState::Conflict};
}

QList<RowSeat> ofRows(const SqlRows& rows) {
    const Columns columns(rows);
    // A set, so two rows from the same address with one seat count once and do not conflict.
    QHash<int, QSet<QString>> addressesBySeat;
    for (int row = 0; row < rows.size(); ++row) {
        if (const int at = seat(rows, columns, row); at > 0)
            addressesBySeat[at].insert(rows.value(row, columns.ip).toString().trimmed());
    }
    QList<RowSeat> seats;
    seats.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const int at = seat(rows, columns, row);
        // Example: two rows from addresses A and B, both with ClassNum 7, give a set of two, so
        // both rows become Conflict. Two rows both from A keep their own states. Seat 0 is never
        // disputed.
        const bool disputed = at > 0 && addressesBySeat.value(at).size() > 1;
        // The hand-in flag is computed apart from the state, so a Conflict row still reports its
        // own hand-in; a row without a PC never counts as handed in.
        seats.append({at, disputed ? SeatState::Conflict : own(rows, columns, row),
                      hasPc(rows, columns, row) && handedIn(rows, columns, row)});
    }
    return seats;
}

} // namespace seatstates
