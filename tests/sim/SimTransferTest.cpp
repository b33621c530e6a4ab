/*
 * Tests the PC side of file dispatch. A ScenarioRunner with control off acts as a set of PCs
 * listening on a student port and storing each received file under a folder named after the PC's
 * address in a temporary directory. The first test drives the console's own DispatchRun against
 * three such PCs. The other two use ScriptedConsole, which sends the file words piece by piece and
 * checks each answer. ReceivingClassroom owns the directory, the config, the runner and a finished
 * spy created before the run starts.
 */
#include "classroom-sim/FileWords.h"
#include "classroom-sim/ScenarioRunner.h"

#include "server/DispatchPayload.h"
#include "server/DispatchRun.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Repeatable content for a size and seed. The i / 1023 term shifts the pattern every 1023 bytes,
// the block size these tests send, so equal blocks never repeat. For example, seed 1 gives 17 at
// byte 0 and 148 at byte 1.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 1023) & 0xff);
    return bytes;
}

// A file that cannot be opened reads as "<missing>", so it cannot pass as the expected empty
// content of the 0-byte file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Simulated PCs that only receive dispatched files, on a free student port.
class ReceivingClassroom {
public:
    // control false makes the runner only receive. Student port 0 picks a free port, read later
    // through studentPort(). expectFiles goes straight into the config: the dispatch test gives
    // the number of files each PC should get, and the refusal test gives 0.
    ReceivingClassroom(int count, int settleMs, int expectFiles, const QString& firstAddress) {
        m_config.control = false;
        m_config.count = count;
        m_config.firstAddress = QHostAddress(firstAddress);
        m_config.receiveDir = m_dir.path();
        m_config.studentPort = 0;
        m_config.receiveSettleMs = settleMs;
        m_config.expectFiles = expectFiles;
        m_config.timeoutMs = 5000;
        runner = std::make_unique<ScenarioRunner>(m_config);
        // Created before start() so a finish that comes early is still counted.
        finished = std::make_unique<QSignalSpy>(runner.get(), &ScenarioRunner::finished);
    }

    bool start() {
        QString error;
        const bool started = runner->start(&error);
        EXPECT_TRUE(started) << error.toStdString();
        return started;
    }

    QStringList addresses() const {
        QStringList list;
        for (int i = 0; i < m_config.count; ++i)
            list << QHostAddress(m_config.firstAddress.toIPv4Address() + quint32(i)).toString();
        return list;
    }

    QString pathOf(const QString& address, const QString& name) const {
        return QDir(m_dir.path()).filePath(address + u'/' + name);
    }

    QStringList filesOf(const QString& address) const {
        return QDir(QDir(m_dir.path()).filePath(address)).entryList(QDir::Files);
    }

    QTemporaryDir m_dir;
    ScenarioConfig m_config;
    std::unique_ptr<ScenarioRunner> runner;
    std::unique_ptr<QSignalSpy> finished;
};

// The console's own dispatch logic sends files to three simulated PCs; every file lands byte for
// byte under the PC's folder, with either way of ending a short block.
TEST(SimDispatchTest, ConsoleDispatchArrivesByteExactAtEveryPc) {
    struct Case {
        const char* name;
        int settleMs;
        int parallel;
        const char* firstAddress;
    };
    const Case cases[] = {{"settle time, parallel", 25, 8, "127.0.3.1"},
                          {"one read per item, one PC at a time", 0, 1, "127.0.3.11"}};
    // The sizes cover an empty file, one byte, exactly one 1023-byte block and exactly two. They
    // also cover 5000 (four blocks and a 908-byte tail) and 70000 (68 blocks and a 436-byte tail).
    const qint64 sizes[] = {0, 1, 1023, 2046, 5000, 70000};
    QList<DispatchFile> files;
    int seed = 0;
    for (qint64 size : sizes) {
        const QString name = QStringLiteral("試卷%1.LIB").arg(size);
        // The name is sent in its cp950 bytes, and ++seed gives every file different content,
        // starting at seed 1.
        files << DispatchFile{name, name, TextCodec::cp950().encode(name), pattern(size, ++seed)};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own address range. A settle time of 0 means the PCs end a short block
        // per read rather than by quiet time.
        ReceivingClassroom room(3, c.settleMs, static_cast<int>(files.size()), c.firstAddress);
        ASSERT_TRUE(room.start());
        DispatchRun::Options options;
        options.port = room.runner->studentPort();
        options.parallel = c.parallel;
        options.replyTimeoutMs = 10000;
        DispatchRun run(room.addresses(), files, options);
        QSignalSpy dispatched(&run, &DispatchRun::finished);
        run.start();
        ASSERT_TRUE(dispatched.wait(30000));
        // The dispatch is done first; the room may already have finished or may still be
        // finishing.
        ASSERT_TRUE(room.finished->count() > 0 || room.finished->wait(10000));

        EXPECT_EQ(room.finished->at(0).at(0).toInt(), 0)
            << room.runner->report().toText().toStdString();
        EXPECT_EQ(run.addressesWith(DispatchRun::Status::Sent), room.addresses());
        const SimReport& report = room.runner->report();
        EXPECT_EQ(report.filesReceived, 3 * files.size());
        EXPECT_EQ(report.receiveFailures, 0);
        EXPECT_EQ(report.stats(Phase::ReceiveFile).count(), 3 * files.size());
        for (const QString& address : room.addresses()) {
            // Exactly one file per dispatched file also shows that no partial file was left beside
            // them.
            EXPECT_EQ(room.filesOf(address).size(), files.size()) << "no part files left";
            for (const DispatchFile& file : files)
                EXPECT_EQ(readFile(room.pathOf(address, file.name)), file.bytes)
                    << address.toStdString() << " " << file.name.toStdString();
        }
    }
}

// A console that speaks to the PC directly, one piece at a time, waiting for each answer.
class ScriptedConsole {
public:
    bool connectTo(const QString& address, quint16 port) {
        m_socket.connectToHost(address, port);
        return QTest::qWaitFor(
            [this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        // flush() pushes the piece out at once, so the pause before the next piece really happens
        // between the writes.
        m_socket.flush();
    }
    // Sends `pieces` a moment apart (shorter than the settle time), then waits for `reply`.
    bool exchange(const QList<QByteArray>& pieces, const QByteArray& reply) {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QTest::qWait(5);
            send(pieces[i]);
        }
        // Reads pile up in m_received until the reply's length is reached, then only that prefix
        // is compared and removed. Extra bytes stay for the next exchange, and the prefix is
        // removed even when it did not match.
        const bool answered = QTest::qWaitFor(
            [&] {
                m_received += m_socket.readAll();
                return m_received.size() >= reply.size();
            },
            5000);
        const bool matched = answered && m_received.left(reply.size()) == reply;
        m_received.remove(0, reply.size());
        return matched;
    }
    bool waitClosed() {
        return QTest::qWaitFor(
            [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// Words, the name and the short last block that arrive in pieces are put together: the file is
// whole, and every answer came once. The settle time is far longer than the gaps between the
// pieces, so a busy machine cannot cut a name short.
TEST(SimDispatchTest, PiecesOfWordsNamesAndBlocksAreJoined) {
    // One PC with a 1000 ms settle time, far longer than the 5 ms gaps between pieces, expecting a
    // single file.
    ReceivingClassroom room(1, 1000, 1, QStringLiteral("127.0.3.21"));
    ASSERT_TRUE(room.start());
    // 1623 bytes: one full 1023-byte block, then a 600-byte short last block.
    const QByteArray content = pattern(1023 + 600, 9);
    const QString address = room.addresses().first();
    ScriptedConsole console;
    ASSERT_TRUE(console.connectTo(address, room.runner->studentPort()));
    using namespace filewords;
    EXPECT_TRUE(console.exchange({"Send", "File"}, kAcceptFile));
    EXPECT_TRUE(console.exchange({"SendFile", "Name"}, kAcceptFileName));
    EXPECT_TRUE(console.exchange({"split", "-name.txt"}, kGetFileName));
    EXPECT_TRUE(console.exchange({"OpenFile", "ToWrite"}, kReadyToAccept));
    EXPECT_TRUE(console.exchange({"Command-", "Take"}, kGetCommandTake));
    // The full block goes as 500 + 523 bytes and gets a single answer, then Command-Take again,
    // then the short block as 300 + 300 (bytes 1023 to 1322 and 1323 to the end).
    EXPECT_TRUE(console.exchange({content.left(500), content.mid(500, 523)}, kGetBinaryData));
    EXPECT_TRUE(console.exchange({kCommandTake}, kGetCommandTake));
    EXPECT_TRUE(console.exchange({content.mid(1023, 300), content.mid(1323)}, kGetBinaryData));
    EXPECT_TRUE(console.exchange({"The", "End"}, kTheEnd));
    ASSERT_TRUE(room.finished->count() > 0 || room.finished->wait(5000));
    EXPECT_EQ(readFile(room.pathOf(address, QStringLiteral("split-name.txt"))), content);
}

// A word out of turn or a name that would leave the PC's folder ends the connection; nothing is
// stored and the run reports the broken dispatch.
TEST(SimDispatchTest, OutOfTurnWordsAndUnsafeNamesAreRefused) {
    struct Case {
        const char* name;
        // Step i is answered by replies[i], so the steps must follow the same order as the replies
        // list.
        QList<QList<QByteArray>> steps; // what the console sends, in turn, each answered
        QByteArray refused;             // sent last: the PC closes instead of answering
    };
    const Case cases[] = {
        {"wrong first word", {}, "OpenFileToWrite"},
        {"block before Command-Take",
         {{"SendFile"}, {"SendFileName"}, {"a.txt"}, {"OpenFileToWrite"}},
         "xyz"},
        {"name with a parent folder", {{"SendFile"}, {"SendFileName"}}, "../evil.txt"},
        {"name with a separator", {{"SendFile"}, {"SendFileName"}}, "sub/evil.txt"},
    };
    const QList<QByteArray> replies = {filewords::kAcceptFile, filewords::kAcceptFileName,
                                       filewords::kGetFileName, filewords::kReadyToAccept};
    quint32 address = QHostAddress(QStringLiteral("127.0.3.31")).toIPv4Address();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes the next address, so no two cases share a PC folder, and settle 0 with
        // no files expected.
        ReceivingClassroom room(1, 0, 0, QHostAddress(address++).toString());
        ASSERT_TRUE(room.start());
        ScriptedConsole console;
        ASSERT_TRUE(console.connectTo(room.addresses().first(), room.runner->studentPort()));
        for (qsizetype i = 0; i < c.steps.size(); ++i)
            ASSERT_TRUE(console.exchange(c.steps[i], replies[i]));
        console.send(c.refused);
        EXPECT_TRUE(console.waitClosed());
        // No file finishes this run, so it is stopped by hand; the refused dispatch must still
        // make the exit code 1.
        room.runner->interrupt();
        ASSERT_TRUE(room.finished->count() > 0 || room.finished->wait(5000));
        EXPECT_EQ(room.finished->at(0).at(0).toInt(), 1);
        EXPECT_EQ(room.runner->report().receiveFailures, 1);
        EXPECT_EQ(room.runner->report().filesReceived, 0);
        EXPECT_TRUE(room.filesOf(room.addresses().first()).isEmpty());
        // "../evil.txt" would land in the temporary directory's root if the name had been used, so
        // nothing may appear there.
        EXPECT_FALSE(QFile::exists(QDir(room.m_dir.path()).filePath(QStringLiteral("evil.txt"))));
    }
}

} // namespace
