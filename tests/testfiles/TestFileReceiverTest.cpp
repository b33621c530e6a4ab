#include "ServerFixture.h"

#include "logic/testfiles/TestFileReceiver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kReceived = QStringLiteral("ServerReciviedScore");
const QString kFinishedModule = QStringLiteral("測驗完畢");
} // namespace

// A started server in test collection mode and the receiver over it.
class Receiving : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        context.mode.testMode = true;
    }
    void TearDown() override {
        receiver.reset();
        ServerFixture::TearDown();
    }

    TestFileReceiver& startReceiver() {
        startServer();
        receiver = std::make_unique<TestFileReceiver>(context, dialogs, *server);
        return *receiver;
    }

    // A PC whose student finished the test: its row stays, unlinked, after it disconnects.
    TestClient& finishedPc(const QString& ip, int seat) {
        TestClient& pc = connectPc(ip);
        pc.send(systemSet(QStringLiteral("學生%1").arg(seat), seat, kFinishedModule));
        EXPECT_TRUE(pc.roundTrip());
        return pc;
    }

    QVariant fileSended(const QString& ip) {
        return scalar(QStringLiteral("SELECT FileSended FROM Survora WHERE IP_ADD = ?"), {ip});
    }

    QString checkRecord() const {
        return QDir(context.settings.driveDir()).filePath(TestFileReceiver::checkRecordFileName());
    }

    std::unique_ptr<TestFileReceiver> receiver;
};

TEST_F(Receiving, WithoutConnectedPcsItEndsAtOnceAndDeletesTheCheckRecord) {
    startReceiver();
    // A PC that came and went leaves a closed element behind: it is skipped.
    TestClient& gone = connectPc();
    gone.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 0; }, 10000));
    QFile record(checkRecord());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("old");
    record.close();

    QSignalSpy finished(receiver.get(), &TestFileReceiver::finished);
    receiver->start();

    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(receiver->isRunning());
    EXPECT_FALSE(QFile::exists(checkRecord()));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("測驗檔案接收完畢"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);

    // Again, without a record to delete.
    receiver->start();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("測驗檔案接收完畢")));
}

// One PC at a time: the next is asked only once the previous one has closed, and every closed
// PC is marked before the views are told.
TEST_F(Receiving, EachPcIsAskedInTurnAndMarkedOnceItCloses) {
    startReceiver();
    TestClient& first = finishedPc(QStringLiteral("127.0.0.2"), 1);
    TestClient& second = finishedPc(QStringLiteral("127.0.0.3"), 2);
    QList<QVariant> markSeenByViews;
    QObject::connect(server.get(), &ControlServer::pcTableChanged, server.get(),
                     [&] { markSeenByViews << fileSended(QStringLiteral("127.0.0.2")); });
    QSignalSpy finished(receiver.get(), &TestFileReceiver::finished);
    QSignalSpy progress(receiver.get(), &TestFileReceiver::progressChanged);
    QFile record(checkRecord());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.close();

    receiver->start();
    QString before;
    ASSERT_TRUE(first.waitFor(kReceived, &before));
    EXPECT_EQ(before, QString());
    EXPECT_TRUE(second.roundTrip(&before));
    EXPECT_EQ(before, QString()); // not asked while the first is awaited
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.2")).toInt(), 0);
    EXPECT_TRUE(receiver->isRunning());

    first.close();
    ASSERT_TRUE(second.waitFor(kReceived));
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.2")).toInt(), 1);
    EXPECT_TRUE(markSeenByViews.contains(QVariant(1)));
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.3")).toInt(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    second.close();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.3")).toInt(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("測驗檔案接收完畢")});
    EXPECT_FALSE(QFile::exists(checkRecord()));
    EXPECT_TRUE(receiver->timedOut().isEmpty());
    // Two PCs: the bar runs 0..1 and ends full.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), (QList<QVariant>{0, 1}));
    EXPECT_EQ(progress.last(), (QList<QVariant>{1, 1}));
}

// A PC in the middle of a protocol message is left to the control channel: it gets nothing,
// and the message stays for the channel. Any other pending text does not hold a PC back.
TEST_F(Receiving, PcWithAPendingProtocolMessageGetsNothing) {
    // A tail without a following message stays pending, even one that waits for its rest.
    context.settings.settleMs = 600000;
    context.settings.graceMs = 600000;
    startReceiver();
    const struct {
        QString pending;
        bool protocol;
    } cases[] = {
        {QStringLiteral("TheEnd"), true},
        {QStringLiteral("[EnterMode] OA_Keyin,A1,陳小明,一年一班,7"), true},
        {QStringLiteral("xFileSendedSucess"), true},
        {QStringLiteral("[ScoreSendFromClient] OA_Keyin|TestScore"), true},
        {QStringLiteral("SendFile"), true},
        {QStringLiteral("SendFileName"), true},
        {QStringLiteral("OpenFileToWrite"), true},
        {QStringLiteral("Command-Take"), true},
        {QStringLiteral("TheEnd2"), false},
        {QString(), false},
    };
    QList<TestClient*> pcs;
    int index = 2;
    for (const auto& c : cases) {
        TestClient& pc = connectPc(QStringLiteral("127.0.0.%1").arg(index++));
        pc.send(c.pending);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->pendingText(elementOf(pc)) == c.pending; },
                                    10000));
        pcs << &pc;
    }
    QList<QPair<QString, TestFileReceiver::Outcome>> outcomes;
    QObject::connect(receiver.get(), &TestFileReceiver::pcFinished, receiver.get(),
                     [&](const QString& ip, TestFileReceiver::Outcome outcome) {
                         outcomes.append({ip, outcome});
                     });
    QSignalSpy finished(receiver.get(), &TestFileReceiver::finished);
    receiver->start();

    for (qsizetype i = 0; i < pcs.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.pending.toStdString());
        TestClient& pc = *pcs[i];
        if (c.protocol) {
            ASSERT_GT(outcomes.size(), i);
            EXPECT_EQ(outcomes[i].second, TestFileReceiver::Outcome::Skipped);
            EXPECT_EQ(server->pendingText(elementOf(pc)), c.pending);
        } else {
            ASSERT_TRUE(pc.waitFor(kReceived));
            pc.close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() > i; }, 10000));
            EXPECT_EQ(outcomes[i].second, TestFileReceiver::Outcome::Received);
        }
    }
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    // Everything the console wrote has arrived at the last PC; none reached the skipped ones.
    for (qsizetype i = 0; i < pcs.size(); ++i) {
        if (cases[i].protocol) {
            EXPECT_FALSE(pcs[i]->received().contains(kReceived)) << cases[i].pending.toStdString();
        }
    }
}

// A PC that never closes is given up after the time-out; the run goes on with the next one and
// the end message names it. Its later close marks nothing.
TEST_F(Receiving, PcThatNeverClosesIsGivenUpAfterTheTimeOut) {
    startReceiver();
    receiver->setPcTimeout(300);
    TestClient& stuck = finishedPc(QStringLiteral("127.0.0.2"), 1);
    TestClient& good = finishedPc(QStringLiteral("127.0.0.3"), 2);
    QSignalSpy finished(receiver.get(), &TestFileReceiver::finished);

    receiver->start();
    ASSERT_TRUE(stuck.waitFor(kReceived));
    ASSERT_TRUE(good.waitFor(kReceived));
    good.close();
    ASSERT_TRUE(finished.wait(10000));

    EXPECT_EQ(receiver->timedOut(), QStringList{QStringLiteral("127.0.0.2")});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("測驗檔案接收完畢\n\n")));
    EXPECT_TRUE(dialogs.last().text.endsWith(QStringLiteral("\n127.0.0.2")));
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.3")).toInt(), 1);
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.2")).toInt(), 0);

    stuck.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 0; }, 10000));
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.2")).toInt(), 0);
}

// The leave question: No keeps the run going, Yes stops it without an end message.
TEST_F(Receiving, LeavingAsksAndYesStopsTheRun) {
    startReceiver();
    TestClient& pc = finishedPc(QStringLiteral("127.0.0.2"), 1);
    receiver->start();
    ASSERT_TRUE(pc.waitFor(kReceived));

    dialogs.answers.enqueue(false);
    EXPECT_FALSE(receiver->confirmExit());
    EXPECT_TRUE(receiver->isRunning());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("請確認是否完成測驗檔案接收作業，確定離開\n\n"
                             "若有學生尚未測驗完畢，請再執行收錄功能即可接收檔案"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));

    dialogs.answers.enqueue(true);
    EXPECT_TRUE(receiver->confirmExit());
    EXPECT_FALSE(receiver->isRunning());
    pc.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectedCount() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(fileSended(QStringLiteral("127.0.0.2")).toInt(), 0);
    EXPECT_EQ(dialogs.shown.size(), 2); // no end message
}

TEST(ProtocolMessage, RecognisesTheWordsTheChannelsHandle) {
    const struct {
        const char* text;
        bool protocol;
    } cases[] = {
        {"[EnterMode] x", true},
        {"abcEnterMode", true},
        {"FileSendedSucess", true},
        {"[ScoreSendFromClient] ", true},
        {"SendFile", true},
        {"TheEnd", true},
        {"theend", false},
        {"SendFile ", false},
        {"[UpdateState] 0105,x", false},
        {"", false},
        {"entermode", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestFileReceiver::isProtocolMessage(QString::fromUtf8(c.text)), c.protocol)
            << c.text;
}
