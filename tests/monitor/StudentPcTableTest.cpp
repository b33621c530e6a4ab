/*
 * Tests how StudentPcTable writes and removes Survora rows, and checks StatusCounters on its own
 * and through a running server. registerPc inserts or updates the one row for an IP. It throws
 * ProtocolFailure before writing anything when the fields cannot be read. disconnect deletes a
 * PC's row or keeps it unlinked, depending on the mode, the memo and the module. The server cases
 * then check that a peer closing its socket follows the same rule, and that the counters follow
 * rows, connections and rosters.
 */
#include "records/StudentPcTable.h"
#include "server/StatusCounters.h"
#include "ServerFixture.h"

#include <QTest>

namespace {
const QString kIp = QStringLiteral("10.0.0.5");

// The field order, traced from the expected rows, is host name, DisableZY flag, SubtractScore,
// module, name and seat.
QStringList systemFields(const QString& name, const QString& seat,
                         const QString& module = QStringLiteral("主程式")) {
    return {
        QStringLiteral("PC-5"), QStringLiteral("True"), QStringLiteral("2"), module, name, seat};
}
} // namespace

class StudentPcRows : public TestDatabase {
protected:
    QString row(const QString& ip = kIp) {
        // coalesce keeps NULL columns from blanking the whole string, and score shows 'null' when
        // unset, so a score set to 0 ("0.0") can be told apart from no score.
        return scalar(QStringLiteral("SELECT StuName || '|' || ClassNum || '|' || "
                                     "coalesce(LocalHostName, '') || '|' || DisableZY || '|' || "
                                     "IsLinking || '|' || coalesce(SubtractScore, '') || '|' || "
                                     "coalesce(NowModule, '') || '|' || memos || '|' || "
                                     "coalesce(score, 'null') || '|' || coalesce(TestNum, '') || "
                                     "'|' || FileSended FROM Survora WHERE IP_ADD = ?"),
                      {ip})
            .toString();
    }

    StudentPcTable pcs;
};

TEST_F(StudentPcRows, RegisterCoversEveryBranch) {
    // New PC, nobody logged in.
    EXPECT_TRUE(pcs.registerPc(kIp, systemFields(QStringLiteral("尚未登入"), QStringLiteral("0"))));
    // A seat of "0" gives ClassNum 0, the not-logged-in memo is written and FileSended starts at
    // 0.
    EXPECT_EQ(row(), QStringLiteral("尚未登入|0|PC-5|1|1|2|主程式|學生尚未登入身份|null||0"));
    // The student logs in.
    pcs.registerPc(kIp, systemFields(QStringLiteral("陳小明"), QStringLiteral("07")));
    // The seat "07" is stored as the number 7 and the memo is cleared.
    EXPECT_EQ(row(), QStringLiteral("陳小明|7|PC-5|1|1|2|主程式||null||0"));
    // Logged out again: blank name, module follows.
    pcs.registerPc(kIp, systemFields(QStringLiteral("尚未登入"), QStringLiteral("x"),
                                     QStringLiteral("準備進行測驗一")));
    // When nobody is logged in, an unreadable seat such as "x" gives 0 instead of throwing, and
    // the name becomes three full-width spaces.
    EXPECT_EQ(row(), QStringLiteral("　　　|0|PC-5|1|1|2|準備進行測驗一|學生尚未登入身份|null||0"));
    // A finished test keeps its module when nobody is logged in.
    exec(QStringLiteral("UPDATE Survora SET NowModule = '測驗完畢', IsLinking = 0"));
    pcs.registerPc(kIp, systemFields(QStringLiteral("尚未登入"), QStringLiteral("0")));
    // The finished module survives although the fields say otherwise, and IsLinking returns to 1.
    EXPECT_EQ(row(), QStringLiteral("　　　|0|PC-5|1|1|2|測驗完畢|學生尚未登入身份|null||0"));
    // A new login on a PC whose previous user handed in clears the hand-in marks.
    exec(QStringLiteral("UPDATE Survora SET score = 88, TestNum = '0107', FileSended = 1, "
                        "Err = 3, memos = '手動繳交完成'"));
    pcs.registerPc(kIp, systemFields(QStringLiteral("林小華"), QStringLiteral("8")));
    // Score 88 becomes 0.0, TestNum and the memo are emptied and FileSended goes back to 0; Err is
    // checked on the next line because row() omits it.
    EXPECT_EQ(row(), QStringLiteral("林小華|8|PC-5|1|1|2|主程式||0.0||0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Err FROM Survora")).toDouble(), 0.0);
    // A new PC whose student is already logged in: memo is one blank.
    pcs.registerPc(QStringLiteral("10.0.0.6"),
                   {QStringLiteral("PC-6"), QStringLiteral("false"), QStringLiteral("0.5"),
                    QStringLiteral("主程式"), QStringLiteral("王大同"), QStringLiteral("9")});
    // "false" gives DisableZY 0 and "0.5" is kept as it is.
    EXPECT_EQ(row(QStringLiteral("10.0.0.6")),
              QStringLiteral("王大同|9|PC-6|0|1|0.5|主程式| |null||0"));
    // Every call for the first IP updated the same row, so only two rows exist.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 2);
}

TEST_F(StudentPcRows, UnreadableSeatOrFlagWritesNothing) {
    // The first case has a non-numeric seat with a logged-in name; the second has a flag that is
    // neither true nor false.
    const QStringList bad[] = {systemFields(QStringLiteral("陳小明"), QStringLiteral("七")),
                               {QStringLiteral("PC-5"), QStringLiteral("perhaps"),
                                QStringLiteral("2"), QStringLiteral("主程式"),
                                QStringLiteral("陳小明"), QStringLiteral("7")}};
    for (const QStringList& fields : bad) {
        // A zero row count after the throw shows the check runs before any insert.
        EXPECT_THROW(pcs.registerPc(kIp, fields), ProtocolFailure);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    }
}

TEST_F(StudentPcRows, DisconnectKeepsOnlyHandedInOrFinishedPcs) {
    const struct {
        bool testMode;
        const char* memo;
        const char* module;
        const char* expected; // IsLinking afterwards, or "gone"
    } cases[] = {
        {false, "", "主程式", "gone"},
        {false, "手動繳交完成", "主程式", "0"},
        {false, "", "測驗完畢", "gone"},
        {true, "", "主程式", "gone"},
        {true, "手動繳交完成", "主程式", "0"},
        {true, "", "測驗完畢", "0"},
        {true, "學生尚未登入身份", "測驗完畢", "0"},
    };
    // Each case starts from two linked rows, and only the first is disconnected.
    for (const auto& testCase : cases) {
        exec(QStringLiteral("DELETE FROM Survora"));
        for (const QString& ip : {kIp, QStringLiteral("10.0.0.6")})
            exec(
                QStringLiteral("INSERT INTO Survora (IP_ADD, StuName, IsLinking, memos, NowModule) "
                               "VALUES (?, 'x', 1, ?, ?)"),
                {ip, QString::fromUtf8(testCase.memo), QString::fromUtf8(testCase.module)});
        // A hand-in memo keeps the row in both modes, while a finished module keeps it only in
        // test mode; any kept row is left with IsLinking 0.
        pcs.disconnect(kIp, testCase.testMode);
        const QVariant linking =
            scalar(QStringLiteral("SELECT IsLinking FROM Survora WHERE IP_ADD = ?"), {kIp});
        // scalar gives an invalid QVariant when the row was deleted, which is shown as "gone".
        EXPECT_EQ(linking.isValid() ? linking.toString() : QStringLiteral("gone"),
                  QString::fromLatin1(testCase.expected))
            << testCase.testMode << testCase.memo << testCase.module;
        // The other PC is untouched.
        EXPECT_EQ(scalar(QStringLiteral("SELECT IsLinking FROM Survora WHERE IP_ADD = '10.0.0.6'"))
                      .toInt(),
                  1);
    }
}

// Each count is a roster minus another count, floored at zero: for 30, 25 and 10, absent is
// 30-25=5 and not handed in is 30-10=20.
TEST(StatusCountersText, DifferencesNeverGoNegative) {
    const struct {
        int roster;
        int listed;
        int handedIn;
        int absent;
        int notHandedIn;
    } cases[] = {{30, 25, 10, 5, 20}, {20, 25, 25, 0, 0}, {0, 3, 1, 0, 0}, {5, 0, 0, 5, 5}};
    for (const auto& testCase : cases) {
        StatusCounters counters;
        counters.connected = 2;
        counters.listed = testCase.listed;
        counters.handedIn = testCase.handedIn;
        counters.testRoster = testCase.roster;
        counters.practiceRoster = testCase.roster;
        EXPECT_EQ(counters.missingText(true), QStringLiteral("缺考人數：%1").arg(testCase.absent));
        EXPECT_EQ(counters.missingText(false),
                  QStringLiteral("未繳人數：%1").arg(testCase.notHandedIn));
        EXPECT_EQ(counters.handedInText(), QStringLiteral("已繳交人數：%1").arg(testCase.handedIn));
        // Unlike the other texts, the connected text has a space before the number.
        EXPECT_EQ(counters.connectedText(), QStringLiteral("已連線人數： 2"));
    }
    // Surrounding spaces are ignored, and both non-numeric and negative text give 0.
    EXPECT_EQ(StatusCounters::rosterFromText(QStringLiteral(" 35 ")), 35);
    EXPECT_EQ(StatusCounters::rosterFromText(QStringLiteral("三十")), 0);
    EXPECT_EQ(StatusCounters::rosterFromText(QStringLiteral("-4")), 0);
}

class StudentPcConnections : public ServerFixture {};

TEST_F(StudentPcConnections, PeerCloseAppliesTheRuleOfTheCollectionMode) {
    for (const bool testMode : {false, true}) {
        context.mode.testMode = testMode;
        startServer();
        TestClient& leaving = connectPc(QStringLiteral("127.0.0.2"));
        TestClient& finished = connectPc(QStringLiteral("127.0.0.3"));
        TestClient& staying = connectPc(QStringLiteral("127.0.0.4"));
        leaving.send(systemSet(QStringLiteral("陳小明"), 7));
        // The state report is sent in the same write as the login, so the finished PC has a
        // finished module when it closes.
        finished.send(systemSet(QStringLiteral("林小華"), 8) +
                      QStringLiteral("[UpdateState] 0108,測驗完畢"));
        staying.send(systemSet(QStringLiteral("王大同"), 9));
        // A round trip makes sure the server has handled every message before the sockets close.
        for (TestClient* pc : {&leaving, &finished, &staying})
            ASSERT_TRUE(pc->roundTrip());

        leaving.close();
        finished.close();
        // connectedCount falling to 1 shows that both closes were processed before the rows are
        // checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 1; }, 10000));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE IP_ADD = '127.0.0.2'")), 0);
        // A finished test survives only in test mode, unlinked.
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE IP_ADD = '127.0.0.3' AND "
                                       "IsLinking = 0")),
                  testMode ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT IsLinking FROM Survora WHERE IP_ADD = '127.0.0.4'"))
                      .toInt(),
                  1);
        // The clients and the server are dropped before the next mode starts a fresh server.
        clients.clear();
        server.reset();
    }
}

TEST_F(StudentPcConnections, CountersFollowConnectionsRowsAndRosters) {
    startServer();
    TestClient& a = connectPc(QStringLiteral("127.0.0.2"));
    TestClient& b = connectPc(QStringLiteral("127.0.0.3"));
    a.send(systemSet(QStringLiteral("陳小明"), 7));
    b.send(systemSet(QStringLiteral("林小華"), 8));
    ASSERT_TRUE(a.roundTrip());
    ASSERT_TRUE(b.roundTrip());
    // Setting a score directly is what counts this PC as handed in.
    exec(QStringLiteral("UPDATE Survora SET score = 90 WHERE IP_ADD = '127.0.0.2'"));
    owner.settings.testRoster = 5;
    owner.settings.practiceRoster = 1;
    // The counters are read after the rosters are set: absent is testRoster 5 minus 2 listed, 3,
    // and not handed in is practiceRoster 1 minus 1 handed in, 0.
    const StatusCounters counters = server->counters();
    EXPECT_EQ(counters.connected, 2);
    EXPECT_EQ(counters.listed, 2);
    EXPECT_EQ(counters.handedIn, 1);
    EXPECT_EQ(counters.absent(), 3);
    EXPECT_EQ(counters.notHandedIn(), 0);
}
