/*
 * Drives score filing end to end: a logged-in PC sends a record, and the server stores it in the
 * table of the running collection, marks the PC's Survora row and acknowledges. The cases cover
 * each record kind and its overwrite, a key that ignores letter case, refusals by mode that keep
 * the connection open, and broken records that close it and write an error record. They also cover
 * rollback of a statement failing part way, a commit on disk before the acknowledgement, and many
 * PCs sharing commits while each keeps its own order. ScoreBatch calls ScoreFiling directly,
 * without a server, to see the result of each record in one batch.
 */
#include "records/ScoreFiling.h"
#include "ScoreFilingFixture.h"
#include "store/Database.h"
#include "SyncWatch.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {
using scorefiling::scoreMessage;
using scorefiling::typingTest;
const QString kReceived = scorefiling::received();

// Twenty-one fields; field 15 is the value stored as Average, and the cases table below relies on
// that index.
QStringList typingPractice() {
    return {QStringLiteral("OA_Keyin"), QStringLiteral("TrainScore"), QStringLiteral("A123456789"),
            QStringLiteral("陳小明"),   QStringLiteral("第一課"),     QStringLiteral("CHN002"),
            QStringLiteral("CHN"),      QStringLiteral("10:00"),      QStringLiteral("unused"),
            QStringLiteral("1"),        QStringLiteral("500"),        QStringLiteral("2024/05/01"),
            QStringLiteral("480"),      QStringLiteral("20"),         QStringLiteral("4"),
            QStringLiteral("48"),       QStringLiteral("錯字"),       QStringLiteral("PC-7"),
            QStringLiteral("一年一班"), QStringLiteral("7"),          QStringLiteral("一年二班")};
}

// Thirteen fields; field 6 is the FinalScore that the cases table reads back.
QStringList oaPractice() {
    return {QStringLiteral("OA_CAI"),  QStringLiteral("TrainScore"), QStringLiteral("A123456789"),
            QStringLiteral("陳小明"),  QStringLiteral("Word"),       QStringLiteral("W01"),
            QStringLiteral("90"),      QStringLiteral("95"),         QStringLiteral("100"),
            QStringLiteral("排版"),    QStringLiteral("PC-7"),       QStringLiteral("2024/05/01"),
            QStringLiteral("一年一班")};
}

// Fourteen fields; field 10 is the stored Score and field 11 the date that
// OfficeRecordsAreCheckedWhole varies.
QStringList oaTest() {
    return {QStringLiteral("OA_CAI"), QStringLiteral("NetWorkScore"), QStringLiteral("A123456789"),
            QStringLiteral("陳小明"), QStringLiteral("Excel"),        QStringLiteral("T01"),
            QStringLiteral("E01"),    QStringLiteral("70"),           QStringLiteral("75"),
            QStringLiteral("100"),    QStringLiteral("72"),           QStringLiteral("2024/05/01"),
            QStringLiteral("PC-7"),   QStringLiteral("一年一班")};
}

} // namespace

TEST_F(ScoreFilingTest, EachKindIsInsertedThenOverwritten) {
    const struct {
        const char* name;
        QString workMode;
        QString subMode;
        bool testMode;
        QStringList fields;
        int scoreField;
        const char* table;
        const char* scoreColumn;
        // For the two OA kinds, score and Err stay null and memos is a single space, while only
        // the typing kinds fill TestNum, ID and Tno.
        const char* survoraMarks; // score|Err|memos|TestNum|ID|Tno after filing
    } cases[] = {
        {"typing test", QStringLiteral("OA_Keyin"), QString(), true, typingTest(), 12,
         "Temp_TestScore_Collection", "Score", "85.0|3.0|手動繳交完成|0107|A123456789|CHN001"},
        {"typing practice", QStringLiteral("OA_Keyin"), QString(), false, typingPractice(), 15,
         "Temp_Homescore", "Average", "48.0|4.0|手動繳交完成|||"},
        {"OA practice", QStringLiteral("OA_CAI"), QStringLiteral("OA_Train"), false, oaPractice(),
         6, "Temp_STD_SCORE_Collection", "FinalScore", "null|null| |||"},
        {"OA test", QStringLiteral("OA_CAI"), QStringLiteral("OA_Test"), false, oaTest(), 10,
         "Temp_STD_TestScore_Collection", "Score", "null|null| |||"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The mode is set before loggedInPc, which starts a new server because the previous round
        // reset it at the end of the loop body.
        context.mode.workMode = testCase.workMode;
        context.mode.subMode = testCase.subMode;
        context.mode.testMode = testCase.testMode;
        TestClient& pc = loggedInPc();
        const QString table = QLatin1String(testCase.table);
        const QString scoreSql =
            QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(testCase.scoreColumn), table);

        ASSERT_TRUE(fileScore(pc, testCase.fields));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ") + table), 1);
        // The values are compared as numbers because the stored score reads back as a decimal, for
        // example 85.0 for the sent "85".
        EXPECT_EQ(scalar(scoreSql).toDouble(), testCase.fields[testCase.scoreField].toDouble());
        // Concatenating the name with Selected checks in one query that the row belongs to the
        // student and that its tick starts at 0.
        EXPECT_EQ(scalar(QStringLiteral("SELECT StuName || Selected FROM ") + table).toString(),
                  QStringLiteral("陳小明0"));
        const QString uploadDay =
            scalar(QStringLiteral("SELECT UploadDay FROM ") + table).toString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(uploadDay)
                .hasMatch())
            << uploadDay.toStdString();
        // coalesce turns nulls into 'null' or an empty string, so the PC's whole Survora row folds
        // into one string that can be compared with survoraMarks.
        EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(score, 'null') || '|' || "
                                        "coalesce(Err, 'null') || '|' || memos || '|' || "
                                        "coalesce(TestNum, '') || '|' || coalesce(ID, '') || '|' "
                                        "|| coalesce(Tno, '') FROM Survora"))
                      .toString(),
                  QString::fromUtf8(testCase.survoraMarks));

        // The same record with only the score changed keeps its key, so the row count must stay 1
        // while the value becomes 99.
        QStringList again = testCase.fields;
        again[testCase.scoreField] = QStringLiteral("99");
        ASSERT_TRUE(fileScore(pc, again));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ") + table), 1);
        EXPECT_EQ(scalar(scoreSql).toDouble(), 99.0);
        // Dropping the clients and the server lets the next round's loggedInPc start a server
        // under the next mode.
        clients.clear();
        server.reset();
    }
}

// Changing the paper (field 5) makes a second row. Lower-casing the ID (field 2) and the PC name
// (field 17) hits the existing key, so the count stays 2.
TEST_F(ScoreFilingTest, AnotherPaperAddsARowAndTheKeyIgnoresLetterCase) {
    TestClient& pc = loggedInPc();
    ASSERT_TRUE(fileScore(pc, typingTest()));
    QStringList other = typingTest();
    other[5] = QStringLiteral("CHN009");
    ASSERT_TRUE(fileScore(pc, other));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 2);
    QStringList sameInOtherCase = typingTest();
    sameInOtherCase[2] = QStringLiteral("a123456789");
    sameInOtherCase[17] = QStringLiteral("pc-7");
    ASSERT_TRUE(fileScore(pc, sameInOtherCase));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 2);
}

// An empty or non-numeric subtract score is stored as "0", while a decimal such as 0.5 is kept as
// sent. All three cases reuse one row through overwriting.
TEST_F(ScoreFilingTest, SubtractScoreThatIsNoNumberIsStoredAsZero) {
    const struct {
        QString sent;
        QString stored;
    } cases[] = {{QString(), QStringLiteral("0")},
                 {QStringLiteral("abc"), QStringLiteral("0")},
                 {QStringLiteral("0.5"), QStringLiteral("0.5")}};
    TestClient& pc = loggedInPc();
    for (const auto& testCase : cases) {
        ASSERT_TRUE(fileScore(
            pc, typingTest(QStringLiteral("陳小明"), QStringLiteral("85"), testCase.sent)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT SubtractScore FROM Temp_TestScore_Collection"))
                      .toString(),
                  testCase.stored);
    }
}

// A refusal is answered on the open connection, so one PC serves all four cases. Afterwards all
// four score tables are empty, Survora has no score, and the error log stays empty, because this
// is not the failure path.
TEST_F(ScoreFilingTest, RecordsOfAnotherCollectionAreRefusedAndNothingIsStored) {
    const struct {
        QString workMode;
        QString subMode;
        QStringList fields;
        QString reply;
    } cases[] = {
        {QStringLiteral("OA_Keyin"), QString(), oaTest(),
         QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集輸入類成績，請繳交此類成績")},
        {QStringLiteral("OA_CAI"), QStringLiteral("OA_Test"), typingTest(),
         QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集ZAZID成績，請繳交此類成績")},
        {QStringLiteral("OA_Other"), QString(), typingTest(),
         QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集「OA_Other 」成績\r\n\r\n"
                        "教師端無法判別學生電腦傳送的成績類別")},
        // The right work mode but a kind the running collection does not take.
        {QStringLiteral("OA_CAI"), QStringLiteral("OA_Train"), oaTest(),
         QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集ZAZID成績，請繳交此類成績")},
    };
    TestClient& pc = loggedInPc();
    for (const auto& testCase : cases) {
        context.mode.workMode = testCase.workMode;
        context.mode.subMode = testCase.subMode;
        EXPECT_TRUE(fileScore(pc, testCase.fields, testCase.reply)) << testCase.reply.toStdString();
    }
    for (const char* table : {"Temp_TestScore_Collection", "Temp_Homescore",
                              "Temp_STD_SCORE_Collection", "Temp_STD_TestScore_Collection"})
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ") + QLatin1String(table)), 0) << table;
    EXPECT_TRUE(scalar(QStringLiteral("SELECT score FROM Survora")).isNull());
    EXPECT_EQ(errorLog(), QString());
}

// Quotes and statement text in the name and ID are read back exactly as sent, and the Survora
// table still exists afterwards.
TEST_F(ScoreFilingTest, SqlMetacharactersAreStoredExactlyAsSent) {
    const QString name = QStringLiteral("O'Brien\"; DROP TABLE Survora;--");
    TestClient& pc = loggedInPc();
    QStringList fields = typingTest(name);
    fields[2] = QStringLiteral("x' OR '1'='1");
    ASSERT_TRUE(fileScore(pc, fields));
    EXPECT_EQ(scalar(QStringLiteral("SELECT StuName FROM Temp_TestScore_Collection")).toString(),
              name);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM Survora")).toString(), fields[2]);
    EXPECT_TRUE(Database::tableExists(QStringLiteral("Survora")));
}

TEST_F(ScoreFilingTest, ScoreIsOnDiskBeforeTheAcknowledgement) {
    // The database is opened again through a watch of its disk syncs.
    SyncWatch watch;
    // The watch is created before the database is reopened, so every sync of this connection is
    // counted.
    ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    TestClient& pc = loggedInPc();
    const int syncsBefore = SyncWatch::logSyncs();
    pc.send(scoreMessage(typingTest()));
    ASSERT_TRUE(pc.waitFor(kReceived));
    // The score's commit reached the disk before the acknowledgement left: the log was synced,
    // and nothing written to it since is waiting for a sync.
    EXPECT_GT(SyncWatch::logSyncs(), syncsBefore);
    EXPECT_EQ(SyncWatch::unsyncedLogBytes(), 0);
    // A second connection sees it.
    {
        // The reader stays inside a block so that its QSqlDatabase and QSqlQuery handles are
        // destroyed before removeDatabase, which Qt needs to drop the connection without it still
        // being in use.
        QSqlDatabase reader =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(Database::filePath(dataDir()));
        ASSERT_TRUE(reader.open());
        QSqlQuery query(reader);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM Temp_TestScore_Collection")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    // Clients, server and database are closed here, while the local watch is still alive.
    clients.clear();
    server.reset();
    Database::close();
}

TEST_F(ScoreFilingTest, BrokenRecordsTakeTheFailurePathAndWriteNothing) {
    const struct {
        const char* name;
        QStringList fields;
    } cases[] = {
        {"too few fields", typingTest().mid(0, 18)},
        {"only the mode", {QStringLiteral("OA_Keyin")}},
        {"score not a number", typingTest(QStringLiteral("陳小明"), QStringLiteral("八十"))},
    };
    startServer();
    TestClient& bystander = connectPc(QStringLiteral("127.0.0.9"));
    int records = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // ++records makes the cases expect the 1st, 2nd and 3rd failure record in turn.
        expectRefused(testCase.fields, ++records);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE score IS NOT NULL")), 0);
        EXPECT_TRUE(bystander.roundTrip());
    }
}

// An office-test record is checked field by field like a typing one, and whole: its scores are
// numbers of a paper's points, its ID and name are there, its date is a date, it has exactly its
// fields and no control characters. Anything else is not acknowledged and stores nothing.
TEST_F(ScoreFilingTest, OfficeRecordsAreCheckedWhole) {
    // Copies the valid office record and replaces a single field, so each case breaks exactly one
    // rule.
    const auto with = [](int field, const QString& value) {
        QStringList fields = oaTest();
        fields[field] = value;
        return fields;
    };
    const struct {
        const char* name;
        QStringList fields;
    } cases[] = {
        {"score that is no number", with(10, QStringLiteral("abc"))},
        {"empty score", with(10, QString())},
        {"negative score", with(7, QStringLiteral("-5"))},
        {"score past any number", with(9, QStringLiteral("1e309"))},
        {"score past a paper's points", with(8, QStringLiteral("1001"))},
        {"empty ID", with(2, QString())},
        {"empty name", with(3, QStringLiteral(" "))},
        {"date that is none", with(11, QStringLiteral("tomorrow"))},
        {"date past the calendar", with(11, QStringLiteral("2024/02/30"))},
        {"control character", with(3, QStringLiteral("陳\x01小明"))},
        {"a field too many", oaTest() << QStringLiteral("extra")},
    };
    // The mode must be in place before startServer, so that the office records reach the
    // office-test check rather than a mode refusal.
    context.mode.workMode = QStringLiteral("OA_CAI");
    context.mode.subMode = QStringLiteral("OA_Test");
    startServer();
    int records = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        expectRefused(testCase.fields, ++records);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_STD_TestScore_Collection")), 0);
    // The same record as the clients write it is taken, dates with a time of day or in the
    // Republic's years included.
    for (const QString& day :
         {QStringLiteral("2024/05/01"), QStringLiteral("2024-5-1 下午 03:20:00"),
          QStringLiteral("113/05/01")}) {
        TestClient& pc = loggedInPc();
        ASSERT_TRUE(fileScore(pc, with(11, day))) << day.toStdString();
    }
}

// The trigger fires on the Survora score update, after the score row was inserted. Its abort must
// undo that insert, which leaves zero rows, close the PC without an answer, and log both the
// trigger's message and the StatementFailed code. A PC from another address is still served
// afterwards.
TEST_F(ScoreFilingTest, StatementFailingPartWayRollsTheRecordBack) {
    TestClient& pc = loggedInPc();
    // The score row goes in first; the hand-in mark on the PC's row then fails.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_mark BEFORE UPDATE OF score ON Survora "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    pc.send(scoreMessage(typingTest()));
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(pc.unread(), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("disk full")));
    EXPECT_TRUE(
        errorLog().contains(QStringLiteral("錯誤代碼：%1").arg(ProtocolFailure::StatementFailed)));
    TestClient& again = connectPc(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(again.roundTrip());
}

// Uses a database without a server. ScoreFiling is built over the mode and the PC table that it is
// given, and it is reset before the database fixture tears down.
class ScoreBatch : public TestDatabase {
protected:
    void TearDown() override {
        filing.reset();
        TestDatabase::TearDown();
    }

    void SetUp() override {
        TestDatabase::SetUp();
        filing = std::make_unique<ScoreFiling>(context.mode, pcs);
    }

    AppContext context;
    StudentPcTable pcs;
    std::unique_ptr<ScoreFiling> filing;
};

// Each PC first gets its Survora row, so check yields a record that marks a PC. The trigger
// refuses only 10.0.0.2. storeInPassBatch returns one result per record, empty on success, and
// only the second record's writes are undone: ID0 and ID2 and their two Survora scores stay.
TEST_F(ScoreBatch, ARecordThatFailsLeavesTheOthersOfItsCommitStored) {
    const QString ips[] = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                           QStringLiteral("10.0.0.3")};
    QList<ScoreFiling::Record> records;
    for (int i = 0; i < 3; ++i) {
        exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName) VALUES (?, 'x')"), {ips[i]});
        QStringList fields = typingTest();
        fields[2] = QStringLiteral("ID%1").arg(i);
        QString refusal;
        // On refusal check returns nothing and fills refusal, which is printed if the assertion
        // fails.
        const std::optional<ScoreFiling::Record> record = filing->check(ips[i], fields, &refusal);
        ASSERT_TRUE(record) << refusal.toStdString();
        EXPECT_TRUE(record->marksPc());
        records << *record;
    }
    // The second PC's hand-in mark fails after its score row was written.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_second BEFORE UPDATE OF score ON Survora "
                        "WHEN NEW.IP_ADD = '10.0.0.2' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QList<std::optional<ProtocolFailure>> results = filing->storeInPassBatch(records);
    ASSERT_EQ(results.size(), 3);
    EXPECT_FALSE(results[0]);
    ASSERT_TRUE(results[1]);
    EXPECT_EQ(results[1]->code, ProtocolFailure::StatementFailed);
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE ID IN "
                                   "('ID0', 'ID2')")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE ID = 'ID1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE score IS NOT NULL")), 2);
}

TEST(ScoreFilingText, RefusalsByWorkMode) {
    EXPECT_EQ(
        ScoreFiling::refusal(QStringLiteral("OA_Keyin")),
        QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集輸入類成績，請繳交此類成績"));
    // An empty work mode still yields the generic text, with a blank inside the quote marks.
    EXPECT_EQ(ScoreFiling::refusal(QString()),
              QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集「 」成績\r\n\r\n"
                             "教師端無法判別學生電腦傳送的成績類別"));
}

// Many PCs hand in at once, each sending a second score and a probe in the same write as its
// first score: every PC's messages are handled in order (the second score overwrites the first,
// the probe is answered after both acknowledgements), while the scores of all PCs share commits.
TEST_F(ScoreFilingTest, ScoresHandedInTogetherKeepEachPcsOrder) {
    startServer();
    constexpr int kPcs = 12;
    std::vector<TestClient*> pcs;
    for (int i = 0; i < kPcs; ++i) {
        TestClient& pc = connectPc(QStringLiteral("127.0.0.%1").arg(10 + i));
        pc.send(systemSet(QStringLiteral("學生%1").arg(i), i + 1));
        ASSERT_TRUE(pc.roundTrip());
        pcs.push_back(&pc);
    }
    for (int i = 0; i < kPcs; ++i) {
        QStringList first = typingTest(QStringLiteral("學生%1").arg(i), QStringLiteral("50"));
        first[2] = QStringLiteral("ID%1").arg(i);
        QStringList second = first;
        second[12] = QString::number(60 + i);
        // Three messages in one write: a first score of 50, a second of 60 + i, and the probe. For
        // example, PC 3 must end with 63.
        pcs[i]->send(scoreMessage(first) + scoreMessage(second) +
                     QStringLiteral("[CheckUserExit] "));
    }
    // Per PC the order must be two acknowledgements with nothing in front of them, then the
    // probe's answer, which begins with "[CheckUserExit=" and is read up to its marker text.
    for (int i = 0; i < kPcs; ++i) {
        SCOPED_TRACE(i);
        QString before;
        ASSERT_TRUE(pcs[i]->waitFor(kReceived, &before));
        EXPECT_EQ(before, QString());
        ASSERT_TRUE(pcs[i]->waitFor(kReceived, &before));
        EXPECT_EQ(before, QString());
        ASSERT_TRUE(pcs[i]->waitFor(QStringLiteral("學生資料"), &before));
        EXPECT_TRUE(before.startsWith(QStringLiteral("[CheckUserExit="))) << before.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT Score FROM Temp_TestScore_Collection WHERE ID = ?"),
                         {QStringLiteral("ID%1").arg(i)})
                      .toDouble(),
                  60 + i);
    }
    // Exactly one row per PC, because each second score overwrote the first.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), kPcs);
    EXPECT_EQ(errorLog(), QString());
}

// A PC that closes right behind its score: the score is kept, and its element serves the next PC.
TEST_F(ScoreFilingTest, ScoreOfAPcThatLeavesAtOnceIsKept) {
    // The PC closes straight after the write; the score must still be stored, the connection count
    // must fall to zero, and a PC from another address must be served.
    startServer();
    TestClient& pc = loggedInPc();
    pc.send(scoreMessage(typingTest()) + QStringLiteral("[CheckUserExit] "));
    pc.close();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")) == 1; },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 0; }, 10000));
    TestClient& next = connectPc(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(next.roundTrip());
    EXPECT_EQ(errorLog(), QString());
}
