/*
 * Runs two roster commands over the student PC table. Each opens a `StudentPcTable` for the call,
 * logs a SqlError under the name of its click handler and stops there, and talks to the teacher
 * through `Dialogs`.
 */
#include "logic/monitor/RosterCommands.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/StudentListPresenter.h"
#include "records/StudentPcTable.h"
#include "store/ErrorLog.h"
#include "store/SqlError.h"

#include <QSet>

RosterCommands::RosterCommands(const AppContext& context, Dialogs& dialogs,
                               StudentListPresenter& lists)
    : m_context(context), m_dialogs(dialogs), m_lists(lists) {}

// There are three cases. With 30 rows and an expected 35, seats 31 to 35 are added as blank rows.
// An expected 30 changes nothing and returns false. An expected 25 asks the teacher first and then
// keeps only the first 25 rows.
bool RosterCommands::applyRosterSize(int expected) {
    try {
        StudentPcTable pcs;
        const int rows = pcs.counts().rows;
        if (expected > rows) {
            pcs.addBlankSeats(rows + 1, expected, QString::fromUtf8(kBlankName));
            return true;
        }
        if (expected == rows)
            return false;
        const QString question =
            QStringLiteral("您選擇了 %1 人，比目前人數 %2 還少").arg(expected).arg(rows) +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("%1 號以後的學生將被刪除，請問是否繼續").arg(expected);
        // If the teacher declines, the table is left as it was and false is returned.
        if (!m_dialogs.question(question, Dialogs::defaultTitle()))
            return false;
        pcs.keepFirstRows(expected);
        return true;
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Command1_Click"), error);
        return false;
    }
}

void RosterCommands::showAbsentSeats(int expected) {
    QSet<int> seats;
    int rows = 0;
    try {
        const QList<int> classSeats = StudentPcTable().classSeats();
        // The row count includes repeated seats, while the set keeps each seat only once.
        rows = static_cast<int>(classSeats.size());
        seats = QSet<int>(classSeats.begin(), classSeats.end());
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Command3_Click"), error);
        return;
    }
    if (rows == 0) {
        m_dialogs.information(QStringLiteral("學生清單沒有何任資料"));
        return;
    }
    // The expected number may not be smaller than the number of rows.
    if (expected < rows) {
        m_dialogs.information(QStringLiteral("應到考人數必須設定大於目前連線人數"));
        return;
    }
    QStringList absent;
    // For example, with an expected 5 and seats {1, 2, 4}, seats 3 and 5 are listed as absent.
    for (int seat = 1; seat <= expected; ++seat) {
        if (!seats.contains(seat))
            absent << QStringLiteral("座號：") + QString::number(seat);
    }
    m_lists.showStudentList(absent, QStringLiteral("列出缺考座號"));
}
