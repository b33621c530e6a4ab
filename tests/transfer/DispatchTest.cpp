/*
 * Tests DispatchRun and DispatchPayload against a FakeClassroom whose local receivers record, for
 * each file, its name bytes, content and block count, plus errors and connection counts. Files are
 * built in memory with cp950-encoded wire names and content produced by pattern. Runs are started
 * through runToEnd, and results are read per PC through pc(i), whose index i is the address octet
 * minus the first octet, and through addressesWith. Payload tests write real files to a temporary
 * folder, expand the chosen list and load it before sending.
 */
#include "FakeClassroom.h"

#include "server/DispatchPayload.h"
#include "server/DispatchRun.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The bytes depend on position and seed, so a misplaced or lost block changes the comparison; the
// i / 251 term shifts values as i grows, so the sequence does not repeat every 256 bytes.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xff);
    return bytes;
}

DispatchFile memoryFile(const QString& name, const QByteArray& bytes) {
    // The display and path fields both take the plain name; only the wire name is cp950-encoded.
    return DispatchFile{name, name, TextCodec::cp950().encode(name), bytes};
}

DispatchRun::Options options(quint16 port, int parallel, int timeoutMs = 10000) {
    DispatchRun::Options result;
    result.port = port;
    result.parallel = parallel;
    result.replyTimeoutMs = timeoutMs;
    return result;
}

bool runToEnd(DispatchRun& run, int timeoutMs = 30000) {
    QSignalSpy finished(&run, &DispatchRun::finished);
    run.start();
    // isFinished covers a run that ends inside start, when the spy would already have missed
    // nothing to wait for.
    return run.isFinished() || finished.wait(timeoutMs);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

// Files of every size class arrive byte for byte in the right number of 1023-byte blocks, and a
// Chinese file name arrives in the wire encoding.
TEST(DispatchRunTest, FilesArriveExactlyInWholeBlocks) {
    FakeClassroom room;
    ASSERT_TRUE(room.open(2, 1));
    struct Case {
        qint64 size;
        int blocks;
    };
    // The block count is the size divided by 1023, rounded up: 1023 bytes fit one block, 1024 need
    // two, and 5000 need five (four full blocks hold 4092, leaving 908). The seed is the block
    // count, so every file's content differs.
    const Case cases[] = {{0, 0}, {1, 1}, {1023, 1}, {1024, 2}, {2046, 2}, {5000, 5}};
    QList<DispatchFile> files;
    for (const Case& c : cases)
        files << memoryFile(QStringLiteral("測驗%1.LIB").arg(c.size), pattern(c.size, c.blocks));

    DispatchRun run(room.addresses(), files, options(room.port(), 1));
    ASSERT_TRUE(runToEnd(run));

    EXPECT_EQ(run.pc(0).status, DispatchRun::Status::Sent) << run.pc(0).reason.toStdString();
    EXPECT_EQ(run.pc(0).filesDone, static_cast<int>(files.size()));
    const FakeReceiver* pc = room.pc(2);
    ASSERT_EQ(pc->files.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].size);
        EXPECT_EQ(TextCodec::cp950().decode(pc->files[i].name), files[i].name);
        EXPECT_EQ(pc->files[i].bytes, files[i].bytes);
        EXPECT_EQ(pc->files[i].blocks, cases[i].blocks);
    }
    EXPECT_TRUE(pc->errors.isEmpty()) << pc->errors.join(',').toStdString();
    // A single connection carries all six files.
    EXPECT_EQ(pc->connections, 1);
}

// Answers that come in pieces are put together before they are compared.
TEST(DispatchRunTest, RepliesSplitAcrossReadsAreJoined) {
    FakeClassroom room;
    ASSERT_TRUE(room.open(2, 1, {{2, FakeReceiver::Behaviour::SplitReplies}}));
    DispatchRun run(room.addresses(), {memoryFile(QStringLiteral("a.CUS"), pattern(3000, 1))},
                    options(room.port(), 1));
    ASSERT_TRUE(runToEnd(run));
    EXPECT_EQ(run.pc(0).status, DispatchRun::Status::Sent) << run.pc(0).reason.toStdString();
    ASSERT_EQ(room.pc(2)->files.size(), 1);
    EXPECT_EQ(room.pc(2)->files[0].bytes, pattern(3000, 1));
}

// One PC at a time: a refused, a silent, a wrongly answering and a vanishing PC each fail on
// their own, and the PC after each of them is still served, strictly in turn.
TEST(DispatchRunTest, OneAtATimeFailuresDoNotStopTheNextPc) {
    using B = FakeReceiver::Behaviour;
    FakeClassroom room;
    // Five PCs: .2 refuses, .3 behaves, .4 stays silent, .5 answers wrongly and .6 closes after
    // the name. The 1500 ms reply time-out lets the silent one fail quickly. Index 1 is .3, the
    // only success.
    ASSERT_TRUE(room.open(2, 5, {{4, B::Silent}, {5, B::WrongReply}, {6, B::CloseAfterName}}, {2}));
    DispatchRun run(room.addresses(), {memoryFile(QStringLiteral("b.RPT"), pattern(1500, 2))},
                    options(room.port(), 1, 1500));
    QStringList events;
    QObject::connect(&run, &DispatchRun::pcStarted,
                     [&](int i) { events << QStringLiteral("start %1").arg(i); });
    QObject::connect(&run, &DispatchRun::pcFinished,
                     [&](int i) { events << QStringLiteral("end %1").arg(i); });
    ASSERT_TRUE(runToEnd(run));

    // Start and end strictly alternate, showing that a limit of 1 never overlaps two sends.
    EXPECT_EQ(events, (QStringList{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2",
                                   "start 3", "end 3", "start 4", "end 4"}));
    const DispatchRun::Status expected[] = {
        DispatchRun::Status::Failed, DispatchRun::Status::Sent, DispatchRun::Status::Failed,
        DispatchRun::Status::Failed, DispatchRun::Status::Failed};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(run.pc(i).status, expected[i]) << i;
    // socketError holds the QAbstractSocket error code as an int.
    EXPECT_EQ(run.pc(0).socketError, static_cast<int>(QAbstractSocket::ConnectionRefusedError));
    EXPECT_EQ(run.pc(0).reason, QStringLiteral("學生電腦拒絕連線"));
    EXPECT_TRUE(run.pc(2).reason.contains(QStringLiteral("逾時")))
        << run.pc(2).reason.toStdString();
    EXPECT_TRUE(run.pc(3).reason.contains(QStringLiteral("NotNow")));
    EXPECT_EQ(run.addressesWith(DispatchRun::Status::Failed),
              (QStringList{room.address(2), room.address(4), room.address(5), room.address(6)}));
    ASSERT_EQ(room.pc(3)->files.size(), 1);
    EXPECT_EQ(room.pc(3)->files[0].bytes, pattern(1500, 2));
}

// Ten PCs, eight at a time, one refusing: the other nine get every file and no more than eight
// sends are ever in flight.
TEST(DispatchRunTest, ParallelDispatchServesEveryReachablePc) {
    FakeClassroom room;
    // Ten PCs at .2 to .11, with .7 refusing.
    ASSERT_TRUE(room.open(2, 10, {}, {7}));
    const QList<DispatchFile> files = {memoryFile(QStringLiteral("p.LIB"), pattern(4000, 3)),
                                       memoryFile(QStringLiteral("p.INI"), pattern(100, 4))};
    DispatchRun run(room.addresses(), files, options(room.port(), 8));
    int inFlight = 0;
    int mostInFlight = 0;
    QObject::connect(&run, &DispatchRun::pcStarted,
                     [&](int) { mostInFlight = std::max(mostInFlight, ++inFlight); });
    QObject::connect(&run, &DispatchRun::pcFinished, [&](int) { --inFlight; });
    ASSERT_TRUE(runToEnd(run));

    // A peak of exactly 8 shows the limit was reached and never exceeded.
    EXPECT_EQ(mostInFlight, 8);
    EXPECT_EQ(run.addressesWith(DispatchRun::Status::Failed), QStringList{room.address(7)});
    EXPECT_EQ(run.addressesWith(DispatchRun::Status::Sent).size(), 9);
    for (int octet = 2; octet <= 11; ++octet) {
        if (octet == 7)
            continue;
        SCOPED_TRACE(octet);
        const FakeReceiver* pc = room.pc(octet);
        ASSERT_EQ(pc->files.size(), 2);
        EXPECT_EQ(pc->files[0].bytes, files[0].bytes);
        EXPECT_EQ(pc->files[1].bytes, files[1].bytes);
    }
}

// Stopping a dispatch ends the send in flight and never starts the PCs still waiting.
TEST(DispatchRunTest, CancelStopsInFlightAndWaitingPcs) {
    FakeClassroom room;
    // The silent .2 holds the run in its first send; cancelling then marks all three PCs
    // Cancelled, including .2 in flight, and emits finished before returning.
    ASSERT_TRUE(room.open(2, 3, {{2, FakeReceiver::Behaviour::Silent}}));
    DispatchRun run(room.addresses(), {memoryFile(QStringLiteral("c.CUS"), pattern(10, 5))},
                    options(room.port(), 1));
    QSignalSpy finished(&run, &DispatchRun::finished);
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return room.pc(2)->connections == 1; }, 5000));
    run.cancel();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(run.wasCancelled());
    EXPECT_EQ(run.addressesWith(DispatchRun::Status::Cancelled), room.addresses());
    // A short wait gives any late connection attempt to .3 time to appear.
    QTest::qWait(50);
    EXPECT_EQ(room.pc(3)->connections, 0);
}

// A test paper takes its settings file along; a missing settings file is not invented, and a
// file chosen twice goes once.
TEST(DispatchPayloadTest, TestPaperTakesItsSettingsFile) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFile(folder.filePath("A.LIB"), "lib a");
    writeFile(folder.filePath("A.ini"), "ini a");
    writeFile(folder.filePath("B.lib"), "lib b");
    writeFile(folder.filePath("C.CUS"), "cus");
    writeFile(folder.filePath("C.INI"), "not a companion");

    // A.LIB brings A.ini in right after it; the A.ini chosen by hand and the second A.LIB are
    // dropped as repeats. B.lib has no settings file, so none is added, and C.CUS is not a paper,
    // so C.INI stays out. Extensions match regardless of case.
    const QStringList expanded = DispatchPayload::expand(
        {folder.filePath("A.LIB"), folder.filePath("B.lib"), folder.filePath("A.ini"),
         folder.filePath("C.CUS"), folder.filePath("A.LIB")});
    EXPECT_EQ(expanded, (QStringList{folder.filePath("A.LIB"), folder.filePath("A.ini"),
                                     folder.filePath("B.lib"), folder.filePath("C.CUS")}));

    const auto files = DispatchPayload::load(expanded, TextCodec::cp950());
    ASSERT_TRUE(files) << files.failure().toStdString();
    EXPECT_EQ(files->at(1).name, QStringLiteral("A.ini"));
    EXPECT_EQ(files->at(1).bytes, QByteArray("ini a"));

    const auto gone = DispatchPayload::load({folder.filePath("gone.LIB")}, TextCodec::cp950());
    EXPECT_FALSE(gone);
    // A file that cannot be read fails the whole load, and the failure text names it.
    EXPECT_TRUE(gone.failure().contains(QStringLiteral("gone.LIB")));
}

// End to end: the settings file reaches the student PC right after its test paper.
TEST(DispatchPayloadTest, SettingsFileIsSentRightAfterItsTestPaper) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    writeFile(folder.filePath("T1.LIB"), pattern(1100, 6));
    writeFile(folder.filePath("T1.INI"), "[paper]\r\n");
    FakeClassroom room;
    ASSERT_TRUE(room.open(2, 1));
    const auto files = DispatchPayload::load(DispatchPayload::expand({folder.filePath("T1.LIB")}),
                                             TextCodec::cp950());
    ASSERT_TRUE(files);
    DispatchRun run(room.addresses(), *files, options(room.port(), 1));
    ASSERT_TRUE(runToEnd(run));
    const FakeReceiver* pc = room.pc(2);
    ASSERT_EQ(pc->files.size(), 2);
    // The receiver sees the files in payload order: the paper first, then its settings file.
    EXPECT_EQ(pc->files[0].name, QByteArray("T1.LIB"));
    EXPECT_EQ(pc->files[1].name, QByteArray("T1.INI"));
    EXPECT_EQ(pc->files[1].bytes, QByteArray("[paper]\r\n"));
}
