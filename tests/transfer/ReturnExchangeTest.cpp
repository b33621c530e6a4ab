#include "TestDatabase.h"

#include "core/AppContext.h"
#include "server/ReturnExchange.h"
#include "server/ReturnHost.h"
#include "server/ReturnLink.h"
#include "server/ReturnNames.h"
#include "server/ReturnService.h"
#include "server/ScoreCommits.h"
#include "store/ErrorLog.h"
#include "store/TextCodec.h"
#include "wire/TransferProtocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

// The return exchange without a socket: every answer that comes back from received() alone came
// without a settle wait (the quiet time is only ever announced by quiet(), which these tests call
// where a step has to wait for it).
namespace {
class NoHost : public ReturnHost {
public:
    bool returnFilesRequested() const override { return true; }
    std::optional<QString> registerStudent(const QStringList&, const QString&) override {
        return std::nullopt;
    }
    ScoreCommits& scoreCommits() override { return commits; }

    WorkMode mode;
    StudentPcTable pcs;
    ScoreFiling filing{mode, pcs};
    ScoreCommits commits{filing};
};

class RecordingLink : public ReturnLink {
public:
    void reply(const QByteArray& bytes) override { replies << bytes; }
    void end() override { ended = true; }

    // The replies since the last call.
    QList<QByteArray> take() { return std::exchange(replies, {}); }

    QList<QByteArray> replies;
    bool ended = false;
};

QByteArray content(qsizetype size, int seed = 0) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    return bytes;
}

// One event of an exchange: bytes arriving, the stream going quiet, or what the exchange has on
// its way to the disk getting there (the event loop runs until it has); and the answers that
// must have come once it is handled.
struct Event {
    enum Kind { Arrive, Quiet, Settle } kind = Arrive;
    QByteArray bytes;
    QList<QByteArray> answers;
};

Event arrive(const QByteArray& bytes, QList<QByteArray> answers = {}) {
    return {Event::Arrive, bytes, std::move(answers)};
}

Event quiet(QList<QByteArray> answers = {}) {
    return {Event::Quiet, {}, std::move(answers)};
}

Event settle(QList<QByteArray> answers = {}) {
    return {Event::Settle, {}, std::move(answers)};
}

// The steps up to the first block, each answered at once.
QList<Event> opening(const QByteArray& name, const QByteArray& open) {
    return {arrive(transfer::kSendFile, {transfer::kAcceptFile}),
            arrive(transfer::kSendFileName, {transfer::kAcceptFileName}),
            arrive(name, {transfer::kGetFileName}), arrive(open, {transfer::kReadyToAccept})};
}

// Every block of `bytes` but a short last one, each answered at once.
QList<Event> fullBlocks(const QByteArray& bytes) {
    QList<Event> events;
    for (qsizetype at = 0; at + transfer::kBlockSize <= bytes.size(); at += transfer::kBlockSize)
        events << arrive(transfer::kCommandTake, {transfer::kGetCommandTake})
               << arrive(bytes.mid(at, transfer::kBlockSize), {transfer::kGetBinaryData});
    return events;
}

// The last block when it is short: answered at once too (a rest that follows is still placed).
QList<Event> shortLastBlock(const QByteArray& bytes) {
    const qsizetype rest = bytes.size() % transfer::kBlockSize;
    if (rest == 0)
        return {};
    return {arrive(transfer::kCommandTake, {transfer::kGetCommandTake}),
            arrive(bytes.right(rest), {transfer::kGetBinaryData})};
}

class ReturnExchangeTest : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        context.settings = Settings::defaults(dataDir());
        context.collection.subject = QStringLiteral("CHN");
        service = std::make_unique<ReturnService>(
            context, host, std::make_shared<TextCodec>(context.settings.encoding),
            ErrorLog(dataDir()));
    }

    // Plays the events on a fresh exchange; after each one exactly its answers must have come.
    void play(ReturnExchange& exchange, const QList<Event>& events) {
        for (qsizetype i = 0; i < events.size(); ++i) {
            const Event& event = events[i];
            SCOPED_TRACE("event " + std::to_string(i) + ": " +
                         (event.kind == Event::Quiet    ? std::string("quiet")
                          : event.kind == Event::Settle ? std::string("settle")
                                                        : event.bytes.left(24).toStdString()));
            if (event.kind == Event::Arrive)
                exchange.received(event.bytes);
            else if (event.kind == Event::Quiet)
                exchange.quiet(false);
            else
                EXPECT_TRUE(QTest::qWaitFor([&] { return !exchange.isHeld(); }, 10000));
            EXPECT_EQ(link.take(), event.answers);
        }
    }

    QString subject() const { return QDir(dataDir()).filePath("Test/CTest"); }

    QByteArray read(const QString& relative) const {
        QFile file(QDir(subject()).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file and folder under the subject folder, relative to it.
    QStringList entries() const {
        QStringList found;
        QDirIterator it(subject(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(subject()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    AppContext context;
    NoHost host;
    std::unique_ptr<ReturnService> service;
    RecordingLink link;
};
} // namespace

// Each word that is complete for its step is answered as it arrives: between files "SendFile"
// (the lock-step sends "SendFileName" only after its answer), the name, "OpenFileToWrite" with
// or without its seat, every full block and the words around it, and "TheEnd" after a short last
// block, and a short block (what came is taken as the block; a rest that follows is placed).
TEST_F(ReturnExchangeTest, WordsCompleteForTheirStepAreAnsweredAtOnce) {
    struct Case {
        const char* name;
        QByteArray fileName;
        QByteArray open;
        qsizetype size;
        QString landsAt;
    };
    const Case cases[] = {
        {"an empty file", "empty.txt", "OpenFileToWrite,0105", 0, "0105/empty.txt"},
        {"one full block", "one.bin", "OpenFileToWrite,0105", 1023, "0105/one.bin"},
        {"two full blocks, no seat", "two.bin", "OpenFileToWrite", 2046, "two.bin"},
        {"a short last block", "short.bin", "OpenFileToWrite,0106", 1024, "0106/short.bin"},
        {"a one-byte file", "byte.bin", "openfiletowrite,0106", 1, "0106/byte.bin"},
        // "TheEnd" after these is as long as the room left, or longer.
        {"a last block six bytes short", "six.bin", "OpenFileToWrite,0107", 2040, "0107/six.bin"},
        {"a last block one byte short", "one-short.bin", "OpenFileToWrite,0107", 1022,
         "0107/one-short.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = content(c.size);
        QList<Event> events =
            opening(c.fileName, c.open) + fullBlocks(bytes) + shortLastBlock(bytes);
        // After a short block, "TheEnd" as long as the room left could still be the block's
        // rest: only then does it wait for the quiet time.
        if (c.size % transfer::kBlockSize == transfer::kBlockSize - transfer::kTheEnd.size())
            events << arrive(transfer::kTheEnd) << quiet({transfer::kTheEnd});
        else
            events << arrive(transfer::kTheEnd, {transfer::kTheEnd});
        // The next file starts at once too.
        events << arrive(transfer::kSendFile, {transfer::kAcceptFile});
        ReturnExchange exchange(*service, link, QStringLiteral("127.0.0.2"));
        play(exchange, events);
        EXPECT_FALSE(link.ended);
        EXPECT_EQ(read(c.landsAt), bytes);
    }
}

// Where the lock-step leaves a word ambiguous, it waits for the quiet time (or, when it cannot be
// whole yet, the grace time) and is then taken as it stands.
TEST_F(ReturnExchangeTest, AmbiguousTailsWaitForTheQuietTime) {
    struct Case {
        const char* name;
        QList<Event> events;
    };
    const Case cases[] = {
        {"\"SendFile\" after its answer may grow into \"SendFileName\"",
         {arrive(transfer::kSendFile, {transfer::kAcceptFile}), arrive(transfer::kSendFile),
          quiet({transfer::kAcceptFile})}},
        {"the same, joined",
         {arrive(transfer::kSendFile, {transfer::kAcceptFile}), arrive("SendFile"),
          arrive("Name", {transfer::kAcceptFileName})}},
        {"a word cut short", {arrive("Send"), quiet(), arrive("File", {transfer::kAcceptFile})}},
        {"a seat that has not begun", opening("a.txt", "OpenFileToWrite").mid(0, 3) +
                                          QList<Event>{arrive("OpenFileToWrite,"), quiet(),
                                                       arrive("0105", {transfer::kReadyToAccept})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnExchange exchange(*service, link, QStringLiteral("127.0.0.2"));
        play(exchange, c.events);
        EXPECT_FALSE(link.ended);
    }
}

// A piece cut short by a pause after it was answered loses nothing: the name's rest comes before
// "OpenFileToWrite" (words in it included), the seat's rest before the first block (the file is
// created only then, so no folder is made for the cut seat), a block's rest before the next word.
TEST_F(ReturnExchangeTest, PiecesAnsweredBeforeTheirRestArrivedStayWhole) {
    const QByteArray bytes = content(3000, 3);
    struct Case {
        const char* name;
        QList<Event> events;
        QString landsAt;
    };
    const QList<Event> takeRest = {arrive(transfer::kCommandTake, {transfer::kGetCommandTake}),
                                   arrive(bytes.mid(0, 1023), {transfer::kGetBinaryData}),
                                   arrive(transfer::kCommandTake, {transfer::kGetCommandTake}),
                                   arrive(bytes.mid(1023, 400), {transfer::kGetBinaryData}),
                                   arrive(bytes.mid(1423, 623)),
                                   arrive(transfer::kCommandTake, {transfer::kGetCommandTake}),
                                   arrive(bytes.mid(2046), {transfer::kGetBinaryData}),
                                   arrive(transfer::kTheEnd, {transfer::kTheEnd})};
    const QList<Event> start = opening("x", "y").mid(0, 2);
    const Case cases[] = {
        {"the name",
         start +
             QList<Event>{arrive("CHN01", {transfer::kGetFileName}), arrive("01.TXT"),
                          arrive("OpenFileToWrite,0105", {transfer::kReadyToAccept})} +
             takeRest,
         "0105/CHN0101.TXT"},
        {"a name whose rest holds words",
         start +
             QList<Event>{arrive("report_", {transfer::kGetFileName}), arrive("TheEnd"),
                          arrive("_SendFile.txtOpenFileToWrite,0105", {transfer::kReadyToAccept})} +
             takeRest,
         "0105/report_TheEnd_SendFile.txt"},
        {"the seat",
         start +
             QList<Event>{arrive("seat.bin", {transfer::kGetFileName}),
                          arrive("OpenFileToWrite,01", {transfer::kReadyToAccept}), arrive("07")} +
             takeRest,
         "0107/seat.bin"},
        {"the seat after a bare word",
         start +
             QList<Event>{arrive("bare.bin", {transfer::kGetFileName}),
                          arrive("OpenFileToWrite", {transfer::kReadyToAccept}), arrive(",0108")} +
             takeRest,
         "0108/bare.bin"},
        {"the seat's rest and the first word together",
         start +
             QList<Event>{arrive("joined.bin", {transfer::kGetFileName}),
                          arrive("OpenFileToWrite,0", {transfer::kReadyToAccept}),
                          arrive("109Command-Take", {transfer::kGetCommandTake}),
                          arrive(bytes.mid(0, 1023), {transfer::kGetBinaryData})} +
             takeRest.mid(2),
         "0109/joined.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnExchange exchange(*service, link, QStringLiteral("127.0.0.2"));
        play(exchange, c.events);
        EXPECT_FALSE(link.ended);
        EXPECT_EQ(read(c.landsAt), bytes);
    }
    EXPECT_EQ(entries(),
              (QStringList{"0105", "0105/CHN0101.TXT", "0105/report_TheEnd_SendFile.txt", "0107",
                           "0107/seat.bin", "0108", "0108/bare.bin", "0109", "0109/joined.bin"}));
}

// A piece answered early never makes "TheEnd" answer a file that differs from what was sent: a
// rest that turns out to hold a word, or a name or seat that grows unsafe, refuses the transfer.
TEST_F(ReturnExchangeTest, RestsThatCannotBePlacedRefuseTheTransfer) {
    struct Case {
        const char* name;
        QList<Event> events;
    };
    const QList<Event> named = opening("refused.bin", "OpenFileToWrite,0105").mid(0, 3);
    const QList<Event> open = opening("refused.bin", "OpenFileToWrite,0105");
    const QList<Event> shortBlock = {arrive(transfer::kCommandTake, {transfer::kGetCommandTake}),
                                     arrive(content(1017), {transfer::kGetBinaryData})};
    const Case cases[] = {
        {"a rest of a short block that is the word, then another word",
         open + shortBlock + QList<Event>{arrive(transfer::kTheEnd), arrive(transfer::kTheEnd)}},
        {"a name that grows past its cap",
         named + QList<Event>{arrive(QByteArray(transfer::kMaxNameBytes, 'n'))}},
        {"a name that grows a separator", named + QList<Event>{arrive("/x")}},
        {"a seat that grows a separator", open + QList<Event>{arrive("/..")}},
        {"a seat's rest without its comma",
         named +
             QList<Event>{arrive("OpenFileToWrite", {transfer::kReadyToAccept}), arrive("0105")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnExchange exchange(*service, link, QStringLiteral("127.0.0.2"));
        play(exchange, c.events);
        EXPECT_TRUE(link.ended);
        EXPECT_TRUE(exchange.isOver());
    }
    // No file anywhere; only the seat folder of the case that got as far as a block.
    EXPECT_EQ(entries(), QStringList{"0105"});
}

// A score is answered only once it is on the disk (settled by the score commits on the event
// loop), and what follows it waits until then. The rest of its last field, cut off by a pause,
// files it again whole without a second answer; a record the database refuses ends the exchange
// unanswered.
TEST_F(ReturnExchangeTest, AScoreIsAnsweredOnceOnTheDiskAndHoldsWhatFollows) {
    const QByteArray record = "ScoreSendFromClient OA_Keyin|TestScore|A1|Name|0105|CHN001|CHN|80|"
                              "1|90|2|2024/05/01|85|3|2|x|y|PC-5|12";
    const struct {
        const char* name;
        QList<Event> events;
        // The last field as stored; empty: nothing stored, the exchange refused.
        QString stored;
    } cases[] = {
        {"what follows waits for the answer",
         {arrive(record), quiet(), arrive(transfer::kSendFile),
          settle({transfer::kScoreDataReceive, transfer::kAcceptFile})},
         "12"},
        {"the rest of its last field",
         {arrive(record.chopped(1)), quiet(), settle({transfer::kScoreDataReceive}), arrive("2"),
          quiet(), settle(), arrive(transfer::kSendFile, {transfer::kAcceptFile})},
         "12"},
        {"refused by the database", {arrive(record), quiet(), settle()}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Temp_TestScore_Collection"));
        if (c.stored.isEmpty())
            exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON "
                                "Temp_TestScore_Collection BEGIN SELECT RAISE(ABORT, "
                                "'refused'); END"));
        link.ended = false;
        ReturnExchange exchange(*service, link, QStringLiteral("127.0.0.2"));
        play(exchange, c.events);
        EXPECT_EQ(link.ended, c.stored.isEmpty());
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")),
                  c.stored.isEmpty() ? 0 : 1);
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT TestNumB FROM Temp_TestScore_Collection")).toString(),
                c.stored);
        }
    }
    QFile log(ErrorLog(dataDir()).path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_EQ(logged.count(QStringLiteral("Wsk2_DataArrival_Err")), 1);
    EXPECT_TRUE(logged.contains(QStringLiteral("refused")));
}
