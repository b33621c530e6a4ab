/*
 * Backs the roster buttons on the Survora student PC table. applyRosterSize grows the table with
 * blank-named placeholder rows or, after the user confirms, trims it to the expected count, and
 * reports whether anything changed. showAbsentSeats lists the seat numbers from 1 to the expected
 * count that no row's ClassNum holds. ViewSql failures are logged under the button's name and end
 * the command without a change.
 */
#include "RosterCommands.h"

#include "shell/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/StudentListPresenter.h"
#include "ViewSql.h"

#include <QSet>

namespace {
int rowCount() {
    return ViewSql::scalar(QStringLiteral("select count(*) from Survora")).toInt();
}
} // namespace

RosterCommands::RosterCommands(AppContext& context, Dialogs& dialogs, StudentListPresenter& lists)
    : m_context(context), m_dialogs(dialogs), m_lists(lists) {}

bool RosterCommands::applyRosterSize(int expected) {
    try {
        const int rows = rowCount();
        // With 30 rows and 35 expected, seats 31 to 35 are inserted unselected; numbering follows
        // the row count, not the highest ClassNum.
        if (expected > rows) {
            ViewSql::transaction([&] {
                for (int seat = rows + 1; seat <= expected; ++seat)
                    ViewSql::run(QStringLiteral("insert into Survora (Selected, ClassNum, StuName) "
                                                "values (0, ?, ?)"),
                                 {seat, QString::fromUtf8(kBlankName)});
            });
            return true;
        }
        if (expected == rows)
            return false;
        const QString question =
            QStringLiteral("您選擇了 %1 人，比目前人數 %2 還少").arg(expected).arg(rows) +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("%1 號以後的學生將被刪除，請問是否繼續").arg(expected);
        // Declining leaves the table as it is and reports no change.
        if (!m_dialogs.question(question, Dialogs::defaultTitle()))
            return false;
        // The first rows in seat-number order stay; rows that tie keep their order of arrival.
        ViewSql::run(QStringLiteral("delete from Survora where rowid not in (select rowid from "
                                    "Survora order by TestNum, rowid limit ?)"),
                     {expected});
        return true;
    } catch (const ViewSql::Failure& failure) {
        ViewSql::log(m_context, QStringLiteral("Command1_Click"), failure);
        return false;
    }
}

void RosterCommands::showAbsentSeats(int expected) {
    QSet<int> seats;
    int rows = 0;
    try {
        QSqlQuery query = ViewSql::run(QStringLiteral("select ClassNum from Survora"));
        while (query.next()) {
            ++rows;
            seats.insert(query.value(0).toInt());
        }
    } catch (const ViewSql::Failure& failure) {
        ViewSql::log(m_context, QStringLiteral("Command3_Click"), failure);
        return;
    }
    if (rows == 0) {
        m_dialogs.information(QStringLiteral("學生清單沒有何任資料"));
        return;
    }
    // The expected count must be at least the number of rows; a count below that is refused with a
    // message.
    if (expected < rows) {
        m_dialogs.information(QStringLiteral("應到考人數必須設定大於目前連線人數"));
        return;
    }
    QStringList absent;
    // With 5 expected and ClassNum values {1, 2, 4}, the list reads "座號：3" and "座號：5"; duplicate
    // seats count once in the set but each adds to rows.
    for (int seat = 1; seat <= expected; ++seat) {
        if (!seats.contains(seat))
            absent << QStringLiteral("座號：") + QString::number(seat);
    }
    m_lists.showStudentList(absent, QStringLiteral("列出缺考座號"));
}
