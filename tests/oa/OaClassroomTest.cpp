/*
 * Drives whole classrooms end to end. An OfficeClassroom of simulated PCs connects to the
 * fixture's server, then console-side logic (PaperDispatch, StudentPcImport) acts on them while
 * the test waits on both sides. One test dispatches a paper to forty PCs and matches each
 * confirmation line in the sent pane. The other imports a PC list, has the console call each
 * listed address, and checks that the PCs connect again. Each wait is bounded by QTest::qWaitFor
 * or QSignalSpy::wait, so a stuck client fails the test instead of hanging it.
 */
#include "logic/oa/PaperDispatch.h"
#include "logic/pclist/StudentPcImport.h"
#include "OaServerFixture.h"
#include "OfficeClassroom.h"

#include <QSignalSpy>
#include <QTest>

// Simulated office-test classrooms against the dispatch console, in one process.
class OaClassroomTest : public OaServerFixture {
protected:
    // Builds a classroom whose PCs take loopback addresses counted up from 127.0.0.2. The expected
    // lines below therefore use pc + 2 as the last octet.
    ScenarioConfig classroom(int count) {
        ScenarioConfig config;
        config.office = true;
        config.host = QHostAddress(QHostAddress::LocalHost);
        // The port comes from the running server, so startServer must be called before this.
        config.port = server->port();
        config.count = count;
        config.firstAddress = QHostAddress(QStringLiteral("127.0.0.2"));
        config.timeoutMs = 30000;
        return config;
    }
};

TEST_F(OaClassroomTest, FortyPcsEachConfirmTheDispatchedPaperAndEveryConfirmationIsLogged) {
    constexpr int kPcs = 40;
    startServer();
    addPaper(QStringLiteral("W03-0001"), QStringLiteral("Word"),
             QStringLiteral("W01 運動會邀請函,W03 校刊文章排版"), QStringLiteral("40,60"), true);
    OfficeClassroom pcs(classroom(kPcs));
    QSignalSpy finished(&pcs, &OfficeClassroom::finished);
    QString error;
    ASSERT_TRUE(pcs.start(&error)) << error.toStdString();
    // Both sides must agree before dispatch: every simulated PC is ready and every one is a node
    // on the console, or some PCs would not be checked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pcs.readyCount() == kPcs && server->pcs().rowCount() == kPcs; }, 60000));
    EXPECT_EQ(lines(OaPane::Online).size(), kPcs);

    // Checking every node makes PaperDispatch send to all forty, which result->sent confirms.
    server->pcs().setAllChecked(true);
    const std::optional<PaperDispatch::Result> result = PaperDispatch(*server, dialogs).run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sent, kPcs);
    // finished may already have fired during the earlier waits, so the count is checked before
    // waiting on the spy.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    // The first argument of finished is expected to be zero; the classroom's report text is
    // printed when it is not.
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0) << pcs.report().toText().toStdString();
    EXPECT_EQ(pcs.report().papers, kPcs);
    // The console counts confirmations apart from the PCs' own report, so its count is awaited
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->pcs().confirmedCount() == kPcs; }, 30000));

    QStringList confirmed;
    for (const QString& line : lines(OaPane::Sent)) {
        if (line.contains(QStringLiteral("已確實被派送到")))
            confirmed << line;
    }
    ASSERT_EQ(confirmed.size(), kPcs);
    for (int pc = 0; pc < kPcs; ++pc) {
        const QString expected =
            QStringLiteral("   試卷編號：W03-0001 已確實被派送到 IP位址：127.0.0.%1 的電腦")
                .arg(pc + 2);
        EXPECT_TRUE(confirmed.contains(expected)) << expected.toStdString();
    }
    // Each PC must have received this one paper number and no other.
    for (const OfficePc* pc : pcs.pcs())
        EXPECT_EQ(pc->result().paperNumbers, QStringList{QStringLiteral("W03-0001")});
}

// The console drops the classroom for the list import, then calls every listed PC: each one
// that answers connects to the console again; an address where nobody listens is "否".
TEST_F(OaClassroomTest, ConnectAllCallsTheListedPcsAndTheyComeBack) {
    constexpr int kPcs = 5;
    startServer();
    ScenarioConfig config = classroom(kPcs);
    // No paper is dispatched in this test, so the classroom expects none.
    config.expectPapers = 0;
    OfficeClassroom pcs(config);
    QString error;
    ASSERT_TRUE(pcs.start(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pcs.readyCount() == kPcs; }, 30000));

    QByteArray list;
    for (int pc = 0; pc < kPcs; ++pc)
        list += QStringLiteral("127.0.0.%1\r\n").arg(pc + 2).toLatin1();
    // A sixth address where no PC listens; its row is expected to end as No.
    list += "127.0.0.250\r\n";
    StudentPcImport import(*server, dialogs, dataDir());
    // Queued answers for the import's dialogs: true for its question, then the list file's path
    // for its file prompt.
    dialogs.answers.enqueue(true);
    dialogs.fileNames.enqueue(writeFile(QStringLiteral("pcs.txt"), list));
    import.importList();
    // Five PC rows plus the unused address.
    EXPECT_EQ(import.pending()->rowCount(), kPcs + 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pcs.readyCount() == 0 && server->connectedCount() == 0; }, 30000));

    // Cleared so that only the dialog text from connectAll is compared next.
    dialogs.clear();
    import.connectAll();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("連線作業完成")});
    PcConnectionModel* states = import.states();
    // Rows still Connecting are unresolved; once none are left, each row holds its final state.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return states->count(PcConnectionModel::State::Connecting) == 0; }, 30000));
    for (int row = 0; row < kPcs; ++row)
        EXPECT_EQ(states->state(row), PcConnectionModel::State::Yes) << row;
    EXPECT_EQ(states->state(kPcs), PcConnectionModel::State::No);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pcs.readyCount() == kPcs && server->pcs().rowCount() == kPcs; }, 30000));
    for (const OfficePc* pc : pcs.pcs()) {
        // One call and one reconnect per PC: the import dropped each connection once, and
        // connectAll called each PC once.
        EXPECT_EQ(pc->result().calls, 1);
        EXPECT_EQ(pc->result().reconnects, 1);
    }
    // The classroom is stopped before its report is read, since this test gives it no paper to
    // finish on.
    pcs.interrupt();
    EXPECT_TRUE(pcs.report().ok()) << pcs.report().toText().toStdString();
}
