/*
 * Exercises the console's control channel end to end. Each test starts the server through the
 * fixture, connects one or more student PCs as TestClients, sends bracketed text commands and
 * checks both the replies and the database rows those commands leave behind. waitFor can fill an
 * out-string with everything received before the expected reply, so an empty string proves that no
 * extra answer was sent. roundTrip is used as a barrier: once it returns, earlier messages have
 * been handled. Fixture context fields are set before startServer, or between messages, to steer
 * the server's answers.
 */
#include "ServerFixture.h"

#include <QSignalSpy>

namespace {
// Expected reply whenever the score flag a PC sends agrees with the console's test or practice
// mode.
const QString kAllowed = QStringLiteral("[ServerAllowSendScore] 允許學生開始傳送");

// Eleven comma-separated login fields follow the keyword. The fourth field, the class, is fixed,
// and so is everything after the seat; the test on class lists reads back seat 8 as ClassNum,
// followed by StuNum, Teacher, Sex, Birthday, Keyin and Scode.
QString enterMode(const QString& id, const QString& name, const QString& seat) {
    return QStringLiteral("[EnterMode] OA_Keyin,%1,%2,一年一班,%3,11001,王老師,男,2010/01/02,CHN,"
                          "123456")
        .arg(id, name, seat);
}
} // namespace

class ControlProtocol : public ServerFixture {};

TEST_F(ControlProtocol, CheckUserExitAnswersWhetherThePcIsListed) {
    startServer();
    TestClient& pc = connectPc();
    // The PC has sent nothing yet, so it has no row to find.
    pc.send(QStringLiteral("[CheckUserExit] "));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[CheckUserExit=False] ,監控不到學生資料")));
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    // Lower-case spelling: the keyword is matched regardless of case.
    pc.send(QStringLiteral("[checkuserexit] "));
    QString before;
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[CheckUserExit=True] ,監控到學生資料"), &before));
    EXPECT_EQ(before, QString()); // ClientSystemSet outside a test start gets no answer
}

TEST_F(ControlProtocol, EnterModeRegistersTheStudentAndAnswersTheOfferedClasses) {
    // Only the rows marked 是 should be offered, so 一年二班 is left out of the reply.
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher, IsVisable) VALUES "
                        "('一年一班', '王老師', '是'), ('一年二班', '李老師', '否'), "
                        "('一年三班', '李老師', '是')"));
    startServer();
    TestClient& pc = connectPc();
    pc.send(enterMode(QStringLiteral("A123456789"), QStringLiteral("陳小明"), QStringLiteral("7")));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[EnterSeccess] 一年一班,一年三班")));
    // The element's tag becomes "name,seat" from the login.
    EXPECT_EQ(server->elements().value(0).tag, QStringLiteral("陳小明,7"));

    // The same ID and name again: the register row is overwritten, not doubled; the class
    // list comes from the cache until it is invalidated.
    exec(QStringLiteral(
        "INSERT INTO RemotClassTable (ClassName, IsVisable) VALUES ('二年一班', '是')"));
    // Same ID and name with seat 8 instead of 7: the row's ClassNum changes to 8 and the row count
    // stays at 1.
    pc.send(enterMode(QStringLiteral("A123456789"), QStringLiteral("陳小明"), QStringLiteral("8")));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[EnterSeccess] 一年一班,一年三班")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ClassNum || '|' || StuNum || '|' || Teacher || '|' || "
                                    "Sex || '|' || Birthday || '|' || Keyin || '|' || Scode "
                                    "FROM Personal_Collection"))
                  .toString(),
              QStringLiteral("8|11001|王老師|男|2010/01/02|CHN|123456"));
    // After invalidation the next login rereads the table, which now also includes 二年一班.
    server->invalidateClassList();
    pc.send(enterMode(QStringLiteral("B223456789"), QStringLiteral("林小華"), QStringLiteral("9")));
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[EnterSeccess] 一年一班,一年三班,二年一班")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 2);
}

TEST_F(ControlProtocol, ClassListOfATeacherHoldsOnlyTheirOfferedClasses) {
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher, IsVisable) VALUES "
                        "('一年一班', '王老師', '是'), ('一年三班', '李老師', '是')"));
    // With a current user set, only classes whose Teacher matches are offered; 一年一班 belongs to 王老師
    // and drops out.
    context.currentUser = QStringLiteral("李老師");
    startServer();
    TestClient& pc = connectPc();
    pc.send(enterMode(QStringLiteral("A1"), QStringLiteral("陳小明"), QStringLiteral("7")));
    QString before;
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[EnterSeccess] 一年三班"), &before));
    // A round trip with nothing before its reply shows the login was answered exactly once.
    EXPECT_TRUE(pc.roundTrip(&before));
    EXPECT_EQ(before, QString());
}

TEST_F(ControlProtocol, ClientReadytoSendScoreComparesWithTheCollectionMode) {
    // The flag is compared case-insensitively with the mode: "TRUE" with test mode and "FALSE"
    // with practice mode are allowed, "true" still counts as a test score, and a mismatch gets a
    // reply naming which kind the console collects.
    const struct {
        bool testMode;
        const char* flag;
        QString reply;
    } cases[] = {
        {true, "TRUE", kAllowed},
        {false, "FALSE", kAllowed},
        {true, "FALSE",
         QStringLiteral("[ServerNotAllowSendScore] 教師端收錄測驗成績，並非練習成績")},
        {false, "true",
         QStringLiteral("[ServerNotAllowSendScore] 教師端收錄練習成績，並非測驗成績")},
    };
    startServer();
    TestClient& pc = connectPc();
    for (const auto& testCase : cases) {
        // Changed between messages: the mode is read when each message arrives, not only at
        // startup.
        context.mode.testMode = testCase.testMode;
        pc.send(QStringLiteral("[ClientReadytoSendScore] x,%1").arg(QLatin1String(testCase.flag)));
        QString before;
        EXPECT_TRUE(pc.waitFor(testCase.reply, &before)) << testCase.flag;
        EXPECT_EQ(before, QString());
    }
}

TEST_F(ControlProtocol, AskSchoolCodAnswersTheSchoolOrNothing) {
    // If either the school name or the code is empty, both parts of the reply become "Nothing".
    const struct {
        QString name;
        QString code;
        QString reply;
    } cases[] = {
        {QStringLiteral("市立測試國中"), QStringLiteral("123456"),
         QStringLiteral("[SchoolName] 市立測試國中,123456")},
        {QStringLiteral("市立測試國中"), QString(), QStringLiteral("[SchoolName] Nothing,Nothing")},
        {QString(), QStringLiteral("123456"), QStringLiteral("[SchoolName] Nothing,Nothing")},
    };
    startServer();
    TestClient& pc = connectPc();
    for (const auto& testCase : cases) {
        context.school.name = testCase.name;
        context.school.code = testCase.code;
        pc.send(QStringLiteral("[AskSchoolCod] "));
        EXPECT_TRUE(pc.waitFor(testCase.reply)) << testCase.reply.toStdString();
    }
}

TEST_F(ControlProtocol, ClientSystemSetAtTestStartGetsTheSchoolReply) {
    startServer();
    TestClient& pc = connectPc();
    // The third argument is the test-start state; only then does ClientSystemSet get a reply, with
    // an empty bracket tag.
    pc.send(systemSet(QStringLiteral("陳小明"), 7, QStringLiteral("準備進行測驗一")));
    QString before;
    EXPECT_TRUE(pc.waitFor(QStringLiteral("[] 市立測試國中,123456"), &before));
    EXPECT_EQ(before, QString());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE IP_ADD = '127.0.0.2'")), 1);
}

TEST_F(ControlProtocol, StateReportsUpdateTheRowWithoutAnswering) {
    startServer();
    TestClient& pc = connectPc();
    TestClient& other = connectPc(QStringLiteral("127.0.0.3"));
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    other.send(systemSet(QStringLiteral("林小華"), 8));
    ASSERT_TRUE(other.roundTrip());
    // Marks every row selected, so the final check shows the acknowledgements cleared these marks.
    exec(QStringLiteral("UPDATE Survora SET Selected = 1"));

    // Reads one column expression from the first PC's row only.
    const auto column = [this](const char* name) {
        return scalar(QStringLiteral("SELECT %1 FROM Survora WHERE IP_ADD = '127.0.0.2'")
                          .arg(QLatin1String(name)));
    };
    const struct {
        QString message;
        const char* column;
        QVariant expected;
    } steps[] = {
        {QStringLiteral("[UpdateState] 0107,準備進行測驗一"), "TestNum || NowModule",
         QStringLiteral("0107準備進行測驗一")},
        {QStringLiteral("[UpdateState] 0999,測驗中,多一欄"), "TestNum || NowModule",
         QStringLiteral("0107準備進行測驗一")},
        {QStringLiteral("[FileSendedSucess] "), "FileSended", 1},
        {QStringLiteral("[ClientRecivedFiled] 已收到試卷, 共 2 個"), "memos",
         QStringLiteral("已收到試卷, 共 2 個")},
        {QStringLiteral("[SubtractScoreSuccess] 3"), "SubtractScore", QStringLiteral("3")},
        {QStringLiteral("[DisableZYSuccess] False"), "DisableZY", 0},
        {QStringLiteral("[EndSendScore] anything"), "DisableZY", 0},
        {QStringLiteral("[NotACommand] anything"), "DisableZY", 0},
    };
    for (const auto& step : steps) {
        pc.send(step.message);
        QString before;
        ASSERT_TRUE(pc.roundTrip(&before)) << step.message.toStdString();
        EXPECT_EQ(before, QString()) << step.message.toStdString();
        EXPECT_EQ(column(step.column).toString(), step.expected.toString())
            << step.message.toStdString();
    }
    // The acknowledgements cleared every selection mark, and the other PC kept its values.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE Selected = 1")), 0);
    // The second PC's values, read as one concatenated string, stay as systemSet left them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SubtractScore || DisableZY || FileSended FROM Survora "
                                    "WHERE IP_ADD = '127.0.0.3'"))
                  .toString(),
              QStringLiteral("210"));
}

TEST_F(ControlProtocol, QuitClosesTheConnection) {
    startServer();
    TestClient& pc = connectPc();
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    ASSERT_TRUE(pc.roundTrip());
    QSignalSpy closed(server.get(), &ControlServer::elementClosed);
    pc.send(QStringLiteral("[QUIT] "));
    EXPECT_TRUE(pc.waitForClosed());
    // The signal may already have fired during waitForClosed, so an existing count of 1 is
    // accepted before waiting.
    ASSERT_TRUE(closed.count() == 1 || closed.wait(10000));
    // The signal's first argument is the element number; the first PC takes element 1.
    EXPECT_EQ(closed.first().first().toInt(), 1);
    // Nothing was handed in: the PC leaves the list.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_EQ(errorLog(), QString());
}

TEST_F(ControlProtocol, TwoMessagesInOneWriteAreBothHandledInOrder) {
    startServer();
    TestClient& pc = connectPc();
    // Four commands in one write, split at each '['. ClientSystemSet without a test start is not
    // answered, so the SchoolName reply comes first and CheckUserExit second.
    pc.send(systemSet(QStringLiteral("陳小明"), 7) + QStringLiteral("[UpdateState] 0107,測驗中") +
            QStringLiteral("[AskSchoolCod] [CHECKUSEREXIT] "));
    QString before;
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[CheckUserExit=True] ,監控到學生資料"), &before));
    EXPECT_EQ(before, QStringLiteral("[SchoolName] 市立測試國中,123456"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNum || NowModule FROM Survora")).toString(),
              QStringLiteral("0107測驗中"));
}

TEST_F(ControlProtocol, MessageSplitIntoSingleBytesIsHandledOnceAndWhole) {
    // Generous settle time: the test must not depend on how fast single bytes follow each other.
    context.settings.settleMs = 300;
    startServer();
    TestClient& pc = connectPc();
    // 加 ends in byte 0x5B ('[') in code page 950.
    const QString name = QStringLiteral("加藤[久]");
    // Sends one byte per write, so the server must reassemble the message and cut it only once it
    // is whole.
    pc.writeBytewise(
        TextCodec::cp950().encode(systemSet(name, 7, QStringLiteral("準備進行測驗一"))));
    QString before;
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[] 市立測試國中,123456"), &before));
    EXPECT_EQ(before, QString());
    ASSERT_TRUE(pc.roundTrip(&before));
    EXPECT_EQ(before, QString()); // answered once
    // One row with the full name, decoded intact from code page 950.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT StuName FROM Survora")).toString(), name);
}
