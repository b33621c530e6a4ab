#include "FakeReturner.h"
#include "TestDatabase.h"

#include "core/AppContext.h"
#include "records/StudentPcTable.h"
#include "server/OverwriteRecorder.h"
#include "server/ReturnHost.h"
#include "server/ReturnNames.h"
#include "server/ReturnService.h"
#include "server/ScoreCommits.h"
#include "store/ErrorLog.h"
#include "store/TextCodec.h"
#include "wire/TransferProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
class FakeHost : public ReturnHost {
public:
    bool filesRequested = true;
    QList<QStringList> logins;
    bool returnFilesRequested() const override { return filesRequested; }
    std::optional<QString> registerStudent(const QStringList& fields, const QString& ip) override {
        logins << (QStringList{ip} + fields);
        return std::nullopt;
    }
    ScoreCommits& scoreCommits() override { return commits; }

    WorkMode mode;
    StudentPcTable pcs;
    ScoreFiling filing{mode, pcs};
    ScoreCommits commits{filing};
};

QByteArray content(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + 5) % 256);
    return bytes;
}

// A typing test record in its 19 fields.
QStringList testRecord(const QString& id, const QString& testNum, const QString& score,
                       const QString& host = QStringLiteral("PC-01")) {
    return {QStringLiteral("OA_Keyin"),
            QStringLiteral("TestScore"),
            id,
            QStringLiteral("王小明"),
            testNum,
            QStringLiteral("CHN0101"),
            QStringLiteral("CHN"),
            "80",
            "1",
            "90",
            "2",
            QStringLiteral("2024/05/01"),
            score,
            "3",
            QStringLiteral("x"),
            QStringLiteral("錯字"),
            QString(),
            host,
            testNum.left(2)};
}

class ReturnSessionTest : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        context.settings = Settings::defaults(dataDir());
        context.collection.subject = QStringLiteral("CHN");
        service = std::make_unique<ReturnService>(
            context, host, std::make_shared<TextCodec>(context.settings.encoding),
            ErrorLog(dataDir()));
        // A bare file socket: every accepted connection goes straight to the service.
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = listener.nextPendingConnection())
                service->accept(socket);
        });
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }

    std::unique_ptr<FakeReturner> student(const QString& address = "127.0.0.2") {
        auto returner = std::make_unique<FakeReturner>(address);
        EXPECT_TRUE(returner->connectTo(listener.serverPort()));
        return returner;
    }

    QString subject() const { return QDir(dataDir()).filePath("Test/CTest"); }

    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString errorLog() const {
        QFile file(ErrorLog(dataDir()).path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Every file under the data folder except the database and the error log.
    QStringList filesWritten() const {
        QStringList found;
        QDirIterator it(dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (!name.startsWith(QLatin1String("Zovidizi.rer")) &&
                name != QLatin1String(ErrorLog::kFileName))
                found << QDir(dataDir()).relativeFilePath(path);
        }
        found.sort();
        return found;
    }

    AppContext context;
    FakeHost host;
    std::unique_ptr<ReturnService> service;
    QTcpServer listener;
};
} // namespace

// Every message and every block written one byte at a time still gives the exact file, once.
TEST_F(ReturnSessionTest, FileSentOneBytePerWriteArrivesExactly) {
    context.settings.settleMs = 300; // byte-by-byte writes must not look like pauses
    auto pc = student();
    pc->setSingleByteWrites(true);
    const QByteArray bytes = content(2500);
    QSignalSpy received(service.get(), &ReturnService::fileReceived);

    ASSERT_TRUE(pc->sendFile("CHN0101.TXT", bytes, "0105"));

    const QString path = QDir(subject()).filePath("0105/CHN0101.TXT");
    EXPECT_EQ(read(path), bytes);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toString(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(filesWritten(), QStringList{"Test/CTest/0105/CHN0101.TXT"});
}

TEST_F(ReturnSessionTest, FilesOfEverySizeAndAChineseNameArrive) {
    context.collection.subject = QStringLiteral("ENG");
    auto pc = student();
    const QString name = QStringLiteral("英打測驗.doc");
    const qsizetype sizes[] = {0, 1, 1023, 1024, 2046};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QString file = QString::number(size) + name;
        ASSERT_TRUE(pc->sendFile(TextCodec::cp950().encode(file), content(size), "0203"));
        EXPECT_EQ(read(QDir(dataDir()).filePath("Test/ETest/0203/" + file)), content(size));
    }
    // Without a sub-folder the file lands in the subject folder itself.
    ASSERT_TRUE(pc->sendFile("plain.txt", "abc"));
    EXPECT_EQ(read(QDir(dataDir()).filePath("Test/ETest/plain.txt")), QByteArray("abc"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// The collection setup prepares <subject>/<session>/<session><seat>: a seat folder named by the
// student PC lands there when its session folder exists, otherwise as named.
TEST_F(ReturnSessionTest, SeatFolderNestsUnderItsPreparedSession) {
    ASSERT_TRUE(QDir().mkpath(QDir(subject()).filePath("01/0105")));
    ASSERT_TRUE(QDir().mkpath(QDir(subject()).filePath("05")));
    auto pc = student();
    struct Case {
        QByteArray subFolder;
        QString landsIn;
    };
    const Case cases[] = {
        {"0105", "Test/CTest/01/0105"}, // prepared by the setup
        {"0107", "Test/CTest/01/0107"}, // session prepared, seat folder made on the way
        {"0205", "Test/CTest/0205"},    // no such session folder
        {"01", "Test/CTest/01"},        // the session itself
        {"01ab", "Test/CTest/01ab"},    // not a seat
        {"01050", "Test/CTest/01050"},  // not a seat
    };
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subFolder.toStdString());
        const QByteArray name = "r" + c.subFolder + ".txt";
        ASSERT_TRUE(pc->sendFile(name, c.subFolder, c.subFolder));
        expected << c.landsIn + "/" + QString::fromLatin1(name);
        EXPECT_EQ(read(QDir(dataDir()).filePath(expected.last())), c.subFolder);
    }
    expected.sort();
    EXPECT_EQ(filesWritten(), expected);
}

TEST(ReturnFolder, OnlyAFourCharacterSeatWithAnExistingSessionNests) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("AB"));
    ASSERT_TRUE(QDir(root.path()).mkpath("01"));
    const QDir base(root.path());
    EXPECT_EQ(transfer::returnFolder(base.path(), QString()), base.path());
    EXPECT_EQ(transfer::returnFolder(base.path(), "AB12"), base.filePath("AB/AB12"));
    EXPECT_EQ(transfer::returnFolder(base.path(), "0199"), base.filePath("01/0199"));
    // Full-width digits are not seat digits.
    EXPECT_EQ(transfer::returnFolder(base.path(), QStringLiteral("01１２")),
              base.filePath(QStringLiteral("01１２")));
    EXPECT_EQ(transfer::returnFolder(base.path(), "AB1"), base.filePath("AB1"));
    // A file, not a folder, of the session's name does not count.
    QFile plain(base.filePath("02"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(transfer::returnFolder(base.path(), "0203"), base.filePath("0203"));
}

// A name or folder that could reach outside the subject folder is refused: logged, the
// connection closed, nothing written anywhere.
TEST_F(ReturnSessionTest, HostileNamesWriteNothingOutsideTheSubjectFolder) {
    struct Case {
        QByteArray name;
        QByteArray subFolder;
    };
    const Case cases[] = {
        {"../../x", ""},     {"/etc/x", ""},     {"a/b", ""},        {"..", ""},
        {"..\\..\\x", ""},   {"C:x", ""},        {"x\r\ny", ""},     {QByteArray(10240, 'n'), ""},
        {"ok.txt", "../.."}, {"ok.txt", "/tmp"}, {"ok.txt", "a\\b"}, {"ok.txt", ".."}};
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString() + " in " + c.subFolder.toStdString());
        auto pc = student();
        ASSERT_TRUE(pc->exchange(transfer::kSendFile, transfer::kAcceptFile));
        ASSERT_TRUE(pc->exchange(transfer::kSendFileName, transfer::kAcceptFileName));
        pc->send(c.name);
        if (c.subFolder.isEmpty()) {
            EXPECT_TRUE(pc->waitClosed());
            EXPECT_TRUE(pc->pending().isEmpty());
        } else {
            ASSERT_TRUE(pc->expect(transfer::kGetFileName));
            pc->send(transfer::kOpenFileToWrite + ',' + c.subFolder);
            EXPECT_TRUE(pc->waitClosed());
            EXPECT_TRUE(pc->pending().isEmpty());
        }
        ++refusals;
        EXPECT_EQ(errorLog().count(QStringLiteral("錯誤模組：Wsk2_DataArrival_Err")), refusals);
    }
    EXPECT_EQ(filesWritten(), QStringList{});
    EXPECT_FALSE(QFile::exists("/etc/x"));
    // The service goes on serving other PCs.
    auto pc = student();
    EXPECT_TRUE(pc->sendFile("good.txt", "ok", "0101"));
}

// A connection lost mid-file leaves no file under the final name, and an earlier complete copy
// stays as it was.
TEST_F(ReturnSessionTest, DroppedTransferLeavesNoPartialFile) {
    auto first = student();
    ASSERT_TRUE(first->sendFile("keep.txt", "complete", "0101"));
    auto overwriting = student("127.0.0.3");
    ASSERT_TRUE(overwriting->startFile("keep.txt", "0101", 2));
    auto fresh = student("127.0.0.4");
    ASSERT_TRUE(fresh->startFile("new.txt", "0101", 1));
    overwriting->abort();
    fresh->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->sessionCount() == 1; }, 5000));
    EXPECT_EQ(read(QDir(subject()).filePath("0101/keep.txt")), QByteArray("complete"));
    EXPECT_EQ(filesWritten(), QStringList{"Test/CTest/0101/keep.txt"});
}

// Two PCs delivering into the same seat folder give one record; a PC adding more files to its
// own folder gives none.
TEST_F(ReturnSessionTest, TwoPcsForOneSeatLeaveOneOverwriteRecord) {
    auto first = student("127.0.0.2");
    ASSERT_TRUE(first->sendFile("a.txt", "1", "0105"));
    ASSERT_TRUE(first->sendFile("b.txt", "2", "0105"));
    auto second = student("127.0.0.3");
    ASSERT_TRUE(second->sendFile("a.txt", "3", "0105"));
    ASSERT_TRUE(second->sendFile("b.txt", "4", "0105"));
    ASSERT_TRUE(second->sendFile("c.txt", "5", "0106"));

    const QString record =
        QString::fromUtf8(read(QDir(context.settings.driveDir())
                                   .filePath(QString::fromUtf8(OverwriteRecorder::kFileName))));
    const QStringList lines = record.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9) << record.toStdString(); // eight lines and the final line end
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("發生日期：")));
    EXPECT_EQ(lines[1], QStringLiteral("發生原因：測驗檔案可能有互相覆蓋的情形"));
    EXPECT_EQ(lines[2], QStringLiteral("目錄名稱：0105"));
    EXPECT_EQ(lines[3], QStringLiteral("覆蓋者IP：127.0.0.3"));
    EXPECT_EQ(lines[4], QStringLiteral("目錄所在位置：") +
                            QDir::toNativeSeparators(QDir(subject()).filePath("0105")));
    EXPECT_TRUE(
        lines[5].startsWith(QStringLiteral("詳述：系統偵測到場次座號 0105 的學生將檔案 a.txt ")));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("學生被電腦IP:127.0.0.2")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" 覆蓋")));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], QString(112, QLatin1Char('=')));
    EXPECT_EQ(read(QDir(subject()).filePath("0105/a.txt")), QByteArray("3"));
}

// A score on the file socket files the test row (overwriting the same paper from the same
// computer) and creates, then updates, the PC's row.
TEST_F(ReturnSessionTest, ScoreCreatesThenUpdatesTheRows) {
    auto pc = student();
    const QByteArray record =
        transfer::kScoreSendFromClient + ' ' +
        TextCodec::cp950().encode(testRecord("S001", "0105", "87.5").join('|'));
    ASSERT_TRUE(pc->exchange(record, transfer::kScoreDataReceive));

    EXPECT_EQ(count("SELECT * FROM Survora"), 1);
    EXPECT_EQ(count("SELECT * FROM Survora WHERE IP_ADD = ? AND TestNum = '0105' AND "
                    "StuName = ? AND ClassNum = 5 AND IsLinking = 1 AND score = 87.5 AND "
                    "Err = 3 AND LocalHostName = 'PC-01' AND NowModule = ? AND memos = ? AND "
                    "ID = 'S001' AND Tno = 'CHN0101'",
                    {"127.0.0.2", QStringLiteral("王小明"), QStringLiteral("測驗完畢"),
                     StudentPcTable::returnedMemo()}),
              1);
    EXPECT_EQ(scalar("SELECT SubtractScore FROM Temp_TestScore_Collection").toString(), "0");

    host.filesRequested = false;
    const QByteArray again = "[ScoreSendFromClient] " +
                             TextCodec::cp950().encode(testRecord("S001", "0105", "91").join('|'));
    ASSERT_TRUE(pc->exchange(again, transfer::kCloseSending));
    EXPECT_EQ(count("SELECT * FROM Survora"), 1);
    EXPECT_EQ(scalar("SELECT score FROM Survora").toDouble(), 91.0);
    EXPECT_EQ(count("SELECT * FROM Temp_TestScore_Collection"), 1);
    EXPECT_EQ(scalar("SELECT Score FROM Temp_TestScore_Collection").toDouble(), 91.0);

    // Another computer's copy of the same paper is a row of its own.
    const QByteArray other =
        transfer::kScoreSendFromClient + ' ' +
        TextCodec::cp950().encode(testRecord("S001", "0105", "70", "PC-02").join('|'));
    ASSERT_TRUE(pc->exchange(other, transfer::kCloseSending));
    EXPECT_EQ(count("SELECT * FROM Temp_TestScore_Collection"), 2);
}

TEST_F(ReturnSessionTest, ScoreUpdatesAnExistingPcRow) {
    exec("INSERT INTO Survora (IP_ADD, StuName, IsLinking, NowModule) VALUES (?, ?, 1, ?)",
         {"127.0.0.2", QStringLiteral("王小明"), QStringLiteral("測驗中")});
    auto pc = student();
    ASSERT_TRUE(pc->exchange(transfer::kScoreSendFromClient + ' ' +
                                 testRecord("S001", "0107", "60").join('|').toUtf8(),
                             transfer::kScoreDataReceive));
    EXPECT_EQ(count("SELECT * FROM Survora"), 1);
    EXPECT_EQ(scalar("SELECT NowModule FROM Survora").toString(), QStringLiteral("測驗完畢"));
    EXPECT_EQ(scalar("SELECT TestNum FROM Survora").toString(), QStringLiteral("0107"));
}

// A short record, one whose score is not a number of a sensible size, or one with a field past the
// cap is not half-filed: logged, no reply, connection closed. The file socket checks a score as
// the control channel does.
TEST_F(ReturnSessionTest, ShortOrNonNumericScoreRecordIsRefused) {
    const QByteArray records[] = {
        transfer::kScoreSendFromClient + " OA_Keyin|TestScore|S001",
        transfer::kScoreSendFromClient + ' ' +
            TextCodec::cp950().encode(testRecord("S001", "0105", "八十").join('|')),
        transfer::kScoreSendFromClient + ' ' +
            TextCodec::cp950().encode(testRecord("S001", "0105", "inf").join('|')),
        transfer::kScoreSendFromClient + ' ' +
            TextCodec::cp950().encode(testRecord("S001", "0105", "1e300").join('|')),
        transfer::kScoreSendFromClient + ' ' +
            TextCodec::cp950().encode(testRecord(QString(1025, 'S'), "0105", "80").join('|')),
    };
    for (const QByteArray& record : records) {
        SCOPED_TRACE(record.toStdString());
        auto pc = student();
        pc->send(record);
        EXPECT_TRUE(pc->waitClosed());
        EXPECT_TRUE(pc->pending().isEmpty());
        EXPECT_EQ(count("SELECT * FROM Survora"), 0);
        EXPECT_EQ(count("SELECT * FROM Temp_TestScore_Collection"), 0);
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Wsk2_DataArrival_Err")));
    }
}

// The remaining words: what each answers and what it changes.
TEST_F(ReturnSessionTest, HandshakeWords) {
    exec("INSERT INTO Survora (IP_ADD, IsLinking) VALUES ('127.0.0.2', 1)");
    auto pc = student();
    QSignalSpy changed(service.get(), &ReturnService::tablesChanged);

    ASSERT_TRUE(pc->exchange(transfer::kClientReadyToSendScoreFile, transfer::kWaiting));
    host.filesRequested = false;
    pc->send(transfer::kClientReadyToSendScoreFile);
    pc->send(transfer::kCanISendingNow);
    // Neither answered: the next reply is the one to "SendFile".
    ASSERT_TRUE(pc->exchange(transfer::kSendFile, transfer::kAcceptFile));

    pc->send(transfer::kFileSendedSucess);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000));
    EXPECT_EQ(count("SELECT * FROM Survora WHERE FileSended = 1 AND IsLinking = 0"), 1);

    ASSERT_TRUE(pc->exchange("[EnterMode] OA_Keyin,S001,Name,Class,5,1,T,M,2000,CHN,001",
                             transfer::kEnterSeccess));
    ASSERT_EQ(host.logins.size(), 1);
    EXPECT_EQ(host.logins[0].first(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(host.logins[0].mid(1, 3), (QStringList{"OA_Keyin", "S001", "Name"}));

    pc->send(transfer::kEndProcess);
    EXPECT_TRUE(pc->waitClosed());
    EXPECT_TRUE(pc->pending().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->sessionCount() == 0; }, 5000));
}

// A PC that floods the socket without ever forming a message is cut off and logged.
TEST_F(ReturnSessionTest, FloodPastTheBufferCapClosesTheConnection) {
    context.settings.bufferCap = 4096;
    auto pc = student();
    pc->send(QByteArray(5000, 'z'));
    EXPECT_TRUE(pc->waitClosed());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("緩衝上限")));
    auto next = student();
    EXPECT_TRUE(next->exchange(transfer::kSendFile, transfer::kAcceptFile));
}

// A block, a file name or a score that reaches the console in two pieces with a pause between
// them is stored byte for byte and answered once (every reply is checked to be exactly the next
// one). The pause is deliberate; a generous grace keeps a busy machine from turning it into a
// failure.
TEST_F(ReturnSessionTest, PiecesSplitByAPauseArriveWholeAndAreAnsweredOnce) {
    context.settings.graceMs = 30000;
    const auto inPieces = [](FakeReturner& pc, const QByteArray& bytes, qsizetype at) {
        pc.send(bytes.left(at));
        QTest::qWait(150);
        pc.send(bytes.mid(at));
    };
    struct Case {
        const char* name;
        qsizetype size;
        int splitBlock; // -1: the name is split instead
        qsizetype splitAt;
    };
    const Case cases[] = {
        {"a full block", 2500, 0, 500},
        {"the last block", 1500, 1, 200},
        {"the only block", 700, 0, 350},
        {"the file name", 1500, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pc = student();
        const QByteArray name = QByteArray("split-") + QByteArray::number(c.size) + ".bin";
        const QByteArray bytes = content(c.size);
        ASSERT_TRUE(pc->exchange(transfer::kSendFile, transfer::kAcceptFile));
        ASSERT_TRUE(pc->exchange(transfer::kSendFileName, transfer::kAcceptFileName));
        if (c.splitBlock < 0)
            inPieces(*pc, name, c.splitAt);
        else
            pc->send(name);
        ASSERT_TRUE(pc->expect(transfer::kGetFileName));
        ASSERT_TRUE(pc->exchange(transfer::kOpenFileToWrite + ",0105", transfer::kReadyToAccept));
        for (qsizetype at = 0, block = 0; at < bytes.size(); at += transfer::kBlockSize, ++block) {
            ASSERT_TRUE(pc->exchange(transfer::kCommandTake, transfer::kGetCommandTake));
            const QByteArray piece = bytes.mid(at, transfer::kBlockSize);
            if (block == c.splitBlock)
                inPieces(*pc, piece, c.splitAt);
            else
                pc->send(piece);
            ASSERT_TRUE(pc->expect(transfer::kGetBinaryData));
        }
        ASSERT_TRUE(pc->exchange(transfer::kTheEnd, transfer::kTheEnd));
        EXPECT_EQ(read(QDir(subject()).filePath("0105/" + QString::fromLatin1(name))), bytes);
    }
    auto pc = student();
    const QByteArray score = transfer::kScoreSendFromClient + ' ' +
                             TextCodec::cp950().encode(testRecord("S001", "0105", "87").join('|'));
    inPieces(*pc, score, score.size() / 2);
    ASSERT_TRUE(pc->expect(transfer::kScoreDataReceive));
    ASSERT_TRUE(pc->exchange(transfer::kSendFile, transfer::kAcceptFile));
    EXPECT_EQ(count("SELECT * FROM Temp_TestScore_Collection WHERE Score = 87"), 1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Bytes that cannot be placed in the file refuse the transfer: nothing under the file's name, a
// log record, the connection closed, and never "TheEnd" for a file that differs from what was
// sent.
TEST_F(ReturnSessionTest, BytesThatCannotBePlacedRefuseTheTransfer) {
    struct Case {
        const char* name;
        std::function<void(FakeReturner&)> send;
    };
    const Case cases[] = {
        {"a short block followed by another block",
         [](FakeReturner& pc) {
             ASSERT_TRUE(pc.exchange(transfer::kCommandTake, transfer::kGetCommandTake));
             ASSERT_TRUE(pc.exchange(content(600), transfer::kGetBinaryData));
             pc.send(transfer::kCommandTake);
         }},
        {"a block's rest that holds a word",
         [](FakeReturner& pc) {
             ASSERT_TRUE(pc.exchange(transfer::kCommandTake, transfer::kGetCommandTake));
             ASSERT_TRUE(pc.exchange(content(600), transfer::kGetBinaryData));
             pc.send(transfer::kCommandTake + transfer::kTheEnd);
         }},
        {"unknown bytes while the file is open",
         [](FakeReturner& pc) {
             ASSERT_TRUE(pc.exchange(transfer::kCommandTake, transfer::kGetCommandTake));
             ASSERT_TRUE(pc.exchange(content(1023), transfer::kGetBinaryData));
             pc.send("not a word of this exchange");
         }},
    };
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pc = student();
        ASSERT_TRUE(pc->startFile("refused.bin", "0105", 0));
        c.send(*pc);
        pc->send(transfer::kTheEnd);
        EXPECT_TRUE(pc->waitClosed());
        EXPECT_TRUE(pc->pending().isEmpty()) << pc->pending().toStdString();
        EXPECT_EQ(errorLog().count(QStringLiteral("錯誤模組：Wsk2_DataArrival_Err")), ++refusals);
    }
    EXPECT_EQ(filesWritten(), QStringList{});
}
