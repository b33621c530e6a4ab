#include "ServerFixture.h"

#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
const QByteArray kScore = TextCodec::cp950().encode(QStringLiteral(
    "ScoreSendFromClient OA_Keyin|TestScore|A1|陳小明|0105|CHN001|CHN|80|1|90|2|2024/05/01|"
    "85|3|2|錯|字|PC-5|01"));
} // namespace

// The console's file socket speaks the return protocol: files, scores and logins that student
// PCs send there.
class FileSocket : public ServerFixture {
protected:
    // One step of the lock-step exchange.
    static bool step(TestClient& pc, const QByteArray& message, const QString& reply) {
        pc.write(message);
        QString before;
        return pc.waitFor(reply, &before) && before.isEmpty();
    }

    static bool sendFile(TestClient& pc, const QByteArray& name, const QByteArray& content,
                         const QByteArray& subFolder) {
        if (!step(pc, "SendFile", "AcceptFile") || !step(pc, "SendFileName", "AcceptFileName") ||
            !step(pc, name, "GetFileName") ||
            !step(pc, "OpenFileToWrite," + subFolder, "ReadyToAccept"))
            return false;
        for (qsizetype at = 0; at < content.size(); at += 1023) {
            if (!step(pc, "Command-Take", "GetCommand-Take") ||
                !step(pc, content.mid(at, 1023), "GetBinaryData"))
                return false;
        }
        return step(pc, "TheEnd", "TheEnd");
    }

    QByteArray read(const QString& relative) const {
        QFile file(QDir(dataDir()).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(FileSocket, ReturnedFilesLandInTheSeatFolderOfTheSession) {
    context.collection.subject = QStringLiteral("ENG");
    ASSERT_TRUE(QDir(dataDir()).mkpath(QStringLiteral("Test/ETest/01/0105")));
    startServer();
    QSignalSpy received(server.get(), &ControlServer::fileReceived);
    TestClient& pc = connectFilePc();
    const QByteArray content(2046, 'k');

    ASSERT_TRUE(sendFile(pc, "ENG0101.TXT", content, "0105"));
    EXPECT_EQ(read(QStringLiteral("Test/ETest/01/0105/ENG0101.TXT")), content);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toString(), QStringLiteral("127.0.0.2"));

    // A seat of a session nobody prepared lands as named.
    ASSERT_TRUE(sendFile(pc, "x.txt", "abc", "0205"));
    EXPECT_EQ(read(QStringLiteral("Test/ETest/0205/x.txt")), QByteArray("abc"));
    EXPECT_EQ(server->fileConnectionCount(), 1);

    // The console closing mid-file ends the connection and leaves no partial file.
    ASSERT_TRUE(step(pc, "SendFile", "AcceptFile"));
    ASSERT_TRUE(step(pc, "SendFileName", "AcceptFileName"));
    ASSERT_TRUE(step(pc, "half.txt", "GetFileName"));
    ASSERT_TRUE(step(pc, "OpenFileToWrite,0105", "ReadyToAccept"));
    server.reset();
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(QDir(QDir(dataDir()).filePath(QStringLiteral("Test/ETest/01/0105")))
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ENG0101.TXT")});
}

// The score on the file socket creates the PC's row and tells the views; the return-files box
// decides the answers.
TEST_F(FileSocket, ScoreCreatesThePcRowAndTheBoxDecidesTheAnswers) {
    startServer();
    QSignalSpy changed(server.get(), &ControlServer::pcTableChanged);
    TestClient& pc = connectFilePc();

    ASSERT_TRUE(step(pc, kScore, QStringLiteral("CloseSending")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE IP_ADD = '127.0.0.2' AND "
                                   "TestNum = '0105' AND score = 85")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE ID = 'A1'")), 1);
    EXPECT_GE(changed.count(), 1);

    EXPECT_FALSE(server->returnFilesRequested());
    owner.settings.returnFilesRequested = true;
    ASSERT_TRUE(step(pc, "ClientReadyToSendScoreFile", QStringLiteral("Waiting")));
    ASSERT_TRUE(step(pc, kScore, QStringLiteral("ScoreDataReceive")));
    owner.settings.returnFilesRequested = false;
    pc.write("ClientReadyToSendScoreFile");
    // Unanswered: the next answer is the one to "SendFile".
    ASSERT_TRUE(step(pc, "SendFile", QStringLiteral("AcceptFile")));

    const int before = static_cast<int>(changed.count());
    pc.write("FileSendedSucess");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > before; }, 10000));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE FileSended = 1")), 1);
}

// A score record cut by a pause in its last field, or inside a character of it, ends stored as
// sent and is answered once: the bytes after the pause are its rest.
TEST_F(FileSocket, AScoreCutInItsLastFieldIsStoredWhole) {
    const QByteArray record = TextCodec::cp950().encode(QStringLiteral(
        "ScoreSendFromClient OA_Keyin|TestScore|A1|陳小明|0105|CHN001|CHN|80|1|90|2|2024/05/01|"
        "85|3|2|錯|字|PC-5|12"));
    const QByteArray wordLast = TextCodec::cp950().encode(QStringLiteral(
        "ScoreSendFromClient OA_Keyin|TestScore|A1|陳小明|0105|CHN001|CHN|80|1|90|2|2024/05/01|"
        "85|3|2|錯|字|PC-5|1二"));
    const struct {
        const char* name;
        QByteArray record;
        qsizetype splitAt;
        QString testNumB;
    } cases[] = {
        {"between the digits of the last field", record, record.size() - 1, QStringLiteral("12")},
        {"inside the last field's last character", wordLast, wordLast.size() - 1,
         QStringLiteral("1二")},
    };
    startServer();
    for (const auto& cut : cases) {
        SCOPED_TRACE(cut.name);
        exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
        TestClient& pc = connectFilePc();
        pc.write(cut.record.left(cut.splitAt));
        ASSERT_TRUE(pc.waitFor(QStringLiteral("CloseSending")));
        pc.write(cut.record.mid(cut.splitAt));
        ASSERT_TRUE(step(pc, "SendFile", QStringLiteral("AcceptFile")));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE ID = 'A1' "
                                       "AND TestNumB = ?"),
                        {cut.testNumB}),
                  1);
        pc.close();
    }
}

// A login on the file socket goes into the student register like one on the control channel;
// a short one takes the failure path.
TEST_F(FileSocket, LoginIsRegisteredThroughTheControlChannelsRegister) {
    startServer();
    TestClient& pc = connectFilePc();
    ASSERT_TRUE(step(pc,
                     TextCodec::cp950().encode(
                         QStringLiteral("[EnterMode] OA_Keyin,A1,陳小明,一年一班,7,11001,王老師,男,"
                                        "2010/01/02,CHN,123456")),
                     QStringLiteral("EnterSeccess")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection WHERE ID = 'A1' AND "
                                   "StuName = ? AND ClassNum = 7"),
                    {QStringLiteral("陳小明")}),
              1);

    pc.write("[EnterMode] OA_Keyin,A2,short");
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(errorRecords(QStringLiteral("Wsk2_DataArrival_Err")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->fileConnectionCount() == 0; }, 10000));
    // The freed element is taken by the next PC.
    TestClient& next = connectFilePc(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(step(next, "SendFile", QStringLiteral("AcceptFile")));
    EXPECT_EQ(server->fileElementState(1), ElementState::Connected);
}
