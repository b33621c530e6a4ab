/*
 * Tests `RosterCommands` against the fixture's `Survora` table, with a presenter that records
 * lists instead of showing them. `applyRosterSize` pads or trims the table to the roster size,
 * asks before deleting, and returns whether it changed anything. `showAbsentSeats` lists the seat
 * numbers with no row, or reports why it cannot. `seats()` reads back "seat:name" pairs in seat
 * order, so results do not depend on insertion order.
 */
#include "logic/monitor/RosterCommands.h"
#include "core/StudentListPresenter.h"
#include "ViewsFixture.h"

#include <QSqlQuery>

namespace {
// Records each call's caption and lines so that tests can check what would have been shown.
class RecordingLists : public StudentListPresenter {
public:
    void showStudentList(const QStringList& shown, const QString& caption) override {
        captions << caption;
        lines << shown;
    }
    QStringList captions;
    QList<QStringList> lines;
};
} // namespace

class RosterCommandsTest : public ViewsFixture {
protected:
    // Rows for seats 1..n, with seat numbers 0101.. in reverse order of arrival.
    void addSeats(int n) {
        // Rows are inserted from the highest seat down, so a correct result must come from sorting
        // and not from arrival order.
        for (int seat = n; seat >= 1; --seat)
            addPc(QStringLiteral("10.0.0.%1").arg(seat), QStringLiteral("生%1").arg(seat), seat,
                  QStringLiteral("01%1").arg(seat, 2, 10, QLatin1Char('0')));
    }
    QStringList seats() {
        QStringList list;
        QSqlQuery query(QStringLiteral("SELECT ClassNum || ':' || StuName FROM Survora ORDER BY "
                                       "ClassNum"));
        while (query.next())
            list << query.value(0).toString();
        return list;
    }

    RecordingLists lists;
    // `lists` is declared first, so it is built before `roster`, which is given it.
    RosterCommands roster{context, dialogs, lists};
};

TEST_F(RosterCommandsTest, AnEmptyTableGetsEveryRowBlank) {
    // On an empty table every seat up to 3 gets a blank-name row. Repeating the same size changes
    // nothing, so the second call returns false.
    EXPECT_TRUE(roster.applyRosterSize(3));
    EXPECT_EQ(seats(), (QStringList{QStringLiteral("1:空白"), QStringLiteral("2:空白"),
                                    QStringLiteral("3:空白")}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(roster.applyRosterSize(3));
}

TEST_F(RosterCommandsTest, ALargerRosterAddsTheMissingSeats) {
    addSeats(25);
    // Going from 25 to 30 keeps the existing rows and adds blank rows for seats 26 to 30, with no
    // question asked.
    EXPECT_TRUE(roster.applyRosterSize(30));
    const QStringList all = seats();
    ASSERT_EQ(all.size(), 30);
    EXPECT_EQ(all.at(24), QStringLiteral("25:生25"));
    for (int seat = 26; seat <= 30; ++seat)
        EXPECT_EQ(all.at(seat - 1), QStringLiteral("%1:空白").arg(seat));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(RosterCommandsTest, ASmallerRosterAsksThenKeepsTheFirstSeatNumbers) {
    addSeats(25);
    // The recorded dialog answers the shrink question with "no", so the call returns false and all
    // 25 rows stay.
    dialogs.answers << false;
    EXPECT_FALSE(roster.applyRosterSize(20));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 25);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("您選擇了 20 人，比目前人數 25 還少\r\n\r\n20 號以後的學生將被刪除，"
                             "請問是否繼續"));
    dialogs.answers << true;
    // Once confirmed, seats 1 to 20 are kept and seats 21 to 25 are deleted.
    EXPECT_TRUE(roster.applyRosterSize(20));
    const QStringList kept = seats();
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.first(), QStringLiteral("1:生1"));
    EXPECT_EQ(kept.last(), QStringLiteral("20:生20"));
}

TEST_F(RosterCommandsTest, AbsentSeatsAreListed) {
    for (int seat : {1, 2, 4, 5, 6})
        addPc(QStringLiteral("10.0.0.%1").arg(seat), QStringLiteral("生"), seat);
    // With rows for seats 1, 2, 4, 5 and 6 and 7 expected, the missing seats are 3 and 7.
    roster.showAbsentSeats(7);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(lists.lines.size(), 1);
    EXPECT_EQ(lists.lines.first(),
              (QStringList{QStringLiteral("座號：3"), QStringLiteral("座號：7")}));
    EXPECT_EQ(lists.captions, QStringList{QStringLiteral("列出缺考座號")});
}

TEST_F(RosterCommandsTest, AbsentSeatsNeedRowsAndAnExpectedNumberAtLeastTheRows) {
    // On an empty table the call only reports that the list has no data.
    roster.showAbsentSeats(5);
    for (int seat = 1; seat <= 3; ++seat)
        addPc(QStringLiteral("10.0.0.%1").arg(seat), QStringLiteral("生"), seat);
    // Three rows against an expected 2 produce the second message, and no list is shown for either
    // call.
    roster.showAbsentSeats(2);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("學生清單沒有何任資料"),
                                            QStringLiteral("應到考人數必須設定大於目前連線人數")}));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_TRUE(lists.captions.isEmpty());
}
