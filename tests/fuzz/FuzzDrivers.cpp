/*
 * Builds the fuzz drivers for the peer-facing parsers, all working on one shared FuzzWorld: the
 * control socket, the file return socket and the office socket. Each input is turned by
 * FuzzSchedule::of into a variant byte, which sets up the world's mode or subject, and a list of
 * arrivals fed to the parser in chunks no bigger than the buffer cap allows. The control and
 * office drivers share the framing loop in messageStream; the returns driver drives a
 * ReturnExchange directly and watches every received file's path. Every kTidyEvery inputs the
 * control and returns drivers empty the world, and the returns driver first reports any file left
 * outside the subject folders.
 */
#include "FuzzDrivers.h"

#include "FuzzSchedule.h"
#include "FuzzWorld.h"

#include "server/OaCommands.h"
#include "server/ReturnExchange.h"
#include "server/ReturnLink.h"
#include "wire/ControlMessage.h"
#include "wire/MessageFramer.h"
#include "wire/OaMessage.h"
#include "wire/TransferProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kPeer = QStringLiteral("127.0.0.2");
// Every so many inputs the world is emptied and checked for files out of place.
constexpr int kTidyEvery = 256;

// Encodes each text with the peer codec, keeping their order, so the seeds are bytes as a PC would
// send them.
QList<QByteArray> encoded(const TextCodec& codec, const QStringList& texts) {
    QList<QByteArray> bytes;
    for (const QString& text : texts)
        bytes << codec.encode(text);
    return bytes;
}

const QString kTestRecord = QStringLiteral(
    "[ScoreSendFromClient] OA_Keyin|TestScore|A123456789|陳小明|0107|CHN001|CHN|80|1|90|2|"
    "2024/05/01|85|3|2|錯,字|別|PC-7|01");
const QString kPracticeRecord = QStringLiteral(
    "[ScoreSendFromClient] OA_Keyin|TrainScore|A123456789|陳小明|第一課|CHN002|CHN|10:00|x|1|"
    "500|2024/05/01|480|20|4|48|錯字|PC-7|一年一班|7|一年二班");
const QString kOaPractice = QStringLiteral("[ScoreSendFromClient] OA_CAI|TrainScore|A1|陳小明|Word|"
                                           "W01|90|95|100|排版|PC-7|2024/05/01|一年一班");
const QString kOaTest = QStringLiteral("[ScoreSendFromClient] OA_CAI|NetWorkScore|A1|陳小明|Excel|"
                                       "T01|E01|70|75|100|72|2024/05/01|PC-7|一年一班");
const QString kLogin = QStringLiteral(
    "[EnterMode] OA_Keyin,A123456789,陳小明,一年一班,7,11001,王老師,男,2010/01/02,CHN,123456");

// Whether what the exchange has on its way to the disk got there (or was refused) within a
// generous time. The PC waits for the answer before it sends more.
bool settled(const ReturnExchange& exchange) {
    // The loop stops once the exchange holds nothing or 30000 ms have passed; WaitForMoreEvents
    // blocks until an event comes, so the wait does not spin.
    const QDeadlineTimer deadline(30000);
    while (exchange.isHeld() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !exchange.isHeld();
}

// The console's answers on the file socket, kept so a driver can check what it promised.
class RecordingLink : public ReturnLink {
public:
    // Every reply is kept in order, and end() only records that the console ended the exchange.
    void reply(const QByteArray& bytes) override { replies << bytes; }
    void end() override { ended = true; }

    QList<QByteArray> replies;
    bool ended = false;
};
} // namespace

FuzzDrivers::FuzzDrivers(FuzzWorld& world) : m_world(world) {}

QList<FuzzDriver> FuzzDrivers::all() const {
    return {control(), returns(), office()};
}

FuzzDriver FuzzDrivers::messageStream(QString name, MessageRules rules, qint64 bufferCap,
                                      std::function<void(quint8 variant)> prepare,
                                      std::function<bool(const QByteArray& message)> handle,
                                      QList<QByteArray> seeds, QList<QByteArray> dictionary) {
    // The run function is filled in below, once the captured pieces have been moved into it.
    FuzzDriver driver{std::move(name), std::move(seeds), std::move(dictionary), {}};
    driver.run = [rules = std::move(rules), bufferCap, prepare = std::move(prepare),
                  handle = std::move(handle)](const QByteArray& input) -> QString {
        // prepare runs before the framer is built, so the world's mode is set before the first
        // message of this input is handled.
        const FuzzSchedule schedule = FuzzSchedule::of(input);
        prepare(schedule.variant);
        MessageFramer framer(rules);
        for (const FuzzSchedule::Arrival& arrival : schedule.arrivals) {
            // As the connection reads: never more than one byte past the cap before scanning.
            for (qsizetype at = 0; at < arrival.bytes.size();) {
                // Room is the cap plus one minus what is pending. With a cap of 1024 and nothing
                // pending, 1025 bytes go in, one more than the cap, so an overlong message shows
                // as overflow. The overflow check below keeps pending at or under the cap, so room
                // is at least 1 and the loop always moves on.
                const qint64 room = bufferCap + 1 - framer.pendingSize();
                framer.append(arrival.bytes.mid(at, room));
                at += room;
                while (const std::optional<QByteArray> message = framer.takeMessage()) {
                    // A handler returning false ends this input as the server would end the
                    // connection; nothing went wrong beyond a crash, so the result is empty.
                    if (!handle(*message))
                        return QString();
                }
                if (framer.pendingSize() > bufferCap)
                    return QString(); // closed: the buffer overflowed
            }
            // With no quiet the tail keeps waiting for more bytes, and a settling pause leaves it
            // alone while the framer says it waits; otherwise the pending tail is taken and
            // handled as a whole message.
            if (arrival.quiet == FuzzSchedule::Arrival::Quiet::None ||
                (arrival.quiet == FuzzSchedule::Arrival::Quiet::Settle && framer.tailWaits()))
                continue;
            const QByteArray rest = framer.takeRest();
            if (!rest.isEmpty() && !handle(rest))
                return QString();
        }
        // The end of the stream completes the tail.
        const QByteArray rest = framer.takeRest();
        if (!rest.isEmpty())
            handle(rest);
        // Only crashes count for these drivers, so the result is always empty.
        return QString();
    };
    return driver;
}

FuzzDriver FuzzDrivers::control() const {
    FuzzWorld& world = m_world;
    const TextCodec& codec = *world.codec;
    // The counter lives in a shared int so that the lambda, which is not mutable and is copied
    // into the driver, can still count inputs across runs.
    const auto prepare = [&world, inputs = std::make_shared<int>(0)](quint8 variant) {
        if (++*inputs % kTidyEvery == 0)
            world.clear();
        WorkMode& mode = world.context.mode;
        // Variant modulo 4 picks the mode: 0 is typing in test mode with OA_Test, 1 typing outside
        // test mode with OA_Test, 2 office with OA_Train, and 3 office with OA_Test.
        mode.workMode = variant % 4 < 2 ? WorkMode::typing() : WorkMode::office();
        mode.testMode = variant % 4 == 0;
        mode.subMode = variant % 4 == 2 ? QStringLiteral("OA_Train") : QStringLiteral("OA_Test");
    };
    const auto handle = [&world](const QByteArray& message) {
        CommandOutcome outcome = world.commands.handle(kPeer, world.codec->decode(message));
        // A failed command or one that closes the connection stops the input there.
        if (outcome.failure || outcome.closeConnection)
            return false;
        // A message without a score goes on; one with a score is stored in a pass batch, and the
        // input goes on only when the first entry of what that returns tests false.
        return !outcome.score || !world.scores.storeInPassBatch({*outcome.score}).first();
    };
    const QList<QByteArray> session =
        encoded(codec, {QStringLiteral("[ClientSystemSet] PC-7,True,2,主程式,尚未登入,0"),
                        QStringLiteral("[ClientSystemSet] PC-7,True,2,準備進行測驗一,陳小明,7"),
                        kLogin, QStringLiteral("[UpdateState] 0107,測驗中"),
                        QStringLiteral("[ClientReadytoSendScore] x,TRUE"), kTestRecord,
                        QStringLiteral("[CheckUserExit] "), QStringLiteral("[AskSchoolCod] "),
                        QStringLiteral("[QUIT] ")});
    // The session goes in once as separate arrivals and once joined into a single arrival, so the
    // framer must split it itself. Variants 1, 2 and 3 match the modes set above for the typing
    // practice, office practice and office test records.
    QList<QByteArray> seeds{
        FuzzSchedule::input(0, session),
        FuzzSchedule::input(0, {session.join()}),
        FuzzSchedule::input(1, encoded(codec, {kPracticeRecord})),
        FuzzSchedule::input(2, encoded(codec, {kOaPractice})),
        FuzzSchedule::input(3, encoded(codec, {kOaTest})),
        FuzzSchedule::input(0, encoded(codec, {QStringLiteral("[DisableZYSuccess] True"),
                                               QStringLiteral("[SubtractScoreSuccess] 2"),
                                               QStringLiteral("[FileSendedSucess] "),
                                               QStringLiteral("[ClientRecivedFiled] 已收到"),
                                               QStringLiteral("[EndSendScore] ")}))};
    QList<QByteArray> dictionary;
    // Each keyword is offered closed and also as a bare opening, so mutations can build cut-off or
    // run-together headers.
    for (const QByteArray& keyword : ControlMessage::keywords())
        dictionary << "[" + keyword + "] "
                   << "[" + keyword;
    dictionary << "|"
               << ","
               << " "
               << "["
               << "]"
               << "TRUE"
               << "False"
               << "OA_Keyin"
               << "OA_CAI"
               << "TestScore"
               << "TrainScore"
               << "NetWorkScore"
               << "1e20"
               << "-1"
               << "nan"
               << "inf"
               << "99999"
               << "0.5"
               << "\xA5\x5B"
               << "\r\n"
               << FuzzSchedule::kQuiet << FuzzSchedule::kGraceOver;
    return messageStream(QStringLiteral("control"),
                         ControlMessage::framingRules(world.codec,
                                                      [&world](const QStringList& record) {
                                                          // The framer asks the world's score store how many
                                                          // fields a record needs, so the framing depends on
                                                          // the world's scores.
                                                          return world.scores.fieldsNeeded(record);
                                                      }),
                         world.context.settings.bufferCap, prepare, handle, seeds, dictionary);
}

FuzzDriver FuzzDrivers::returns() const {
    FuzzWorld& world = m_world;
    const TextCodec& codec = *world.codec;
    const QByteArray block(transfer::kBlockSize, 'b');
    // A complete upload of one file: announce it, name it, open it, take one full block and a
    // short one, then end.
    const QList<QByteArray> file{transfer::kSendFile,    transfer::kSendFileName,
                                 "CHN0107.TXT",          transfer::kOpenFileToWrite + ",0107",
                                 transfer::kCommandTake, block,
                                 transfer::kCommandTake, QByteArray(100, 'c'),
                                 transfer::kTheEnd,      transfer::kFileSendedSucess,
                                 transfer::kEndProcess};
    QList<QByteArray> seeds{
        FuzzSchedule::input(0, file), FuzzSchedule::input(1, {file.mid(0, 6).join()}),
        FuzzSchedule::input(1, {transfer::kClientReadyToSendScoreFile,
                                codec.encode(QString(kTestRecord)
                                                 .replace(QStringLiteral("[ScoreSendFromClient] "),
                                                          QStringLiteral("ScoreSendFromClient "))),
                                transfer::kCanISendingNow}),
        FuzzSchedule::input(2, {codec.encode(kLogin), transfer::kEndProcess}),
        FuzzSchedule::input(3, {transfer::kSendFile, transfer::kSendFileName,
                                codec.encode(QStringLiteral("英打測驗.doc")),
                                transfer::kOpenFileToWrite, transfer::kCommandTake,
                                QByteArray(500, 'x'), QByteArray(523, 'y'), transfer::kTheEnd})};
    QList<QByteArray> dictionary = transfer::returnKeywords();
    dictionary << ","
               << "|"
               << "["
               << "]"
               << ".."
               << "/"
               << "\\"
               << "C:"
               << ",0105"
               << ",01" << QByteArray(300, 'n') << block << FuzzSchedule::kQuiet
               << FuzzSchedule::kGraceOver;

    FuzzDriver driver{QStringLiteral("returns"), seeds, dictionary, {}};
    driver.run = [&world, inputs = std::make_shared<int>(0)](const QByteArray& input) -> QString {
        // Stray files are checked before the world is cleared, since clearing would remove them
        // unseen.
        if (++*inputs % kTidyEvery == 0) {
            const QStringList stray = world.strayFiles();
            if (!stray.isEmpty())
                return QStringLiteral("files outside the subject folders: ") + stray.join(u' ');
            world.clear();
        }
        const FuzzSchedule schedule = FuzzSchedule::of(input);
        static const char* const kSubjects[] = {"CHN", "ENG", "NUM", "JPN"};
        // Bit 0 of the variant chooses whether files were requested and the next two bits the
        // subject: variant 0 is CHN without files, 1 CHN with files, 2 ENG without, 3 ENG with.
        world.context.collection.subject = QLatin1String(kSubjects[(schedule.variant >> 1) % 4]);
        world.filesRequested = (schedule.variant & 1) != 0;
        QString broken;
        const QMetaObject::Connection watch = QObject::connect(
            world.returns.get(), &ReturnService::fileReceived,
            [&](const QString&, const QString& path) {
                const QString subject = QDir(world.returns->subjectFolder()).absolutePath();
                // The trailing slash keeps a sibling folder whose name starts with the subject
                // folder's name from passing; the file must also exist.
                if (!QFileInfo(path).absoluteFilePath().startsWith(subject + QLatin1Char('/')) ||
                    !QFileInfo::exists(path))
                    broken = QStringLiteral("\"TheEnd\" for a file not in its folder: ") + path;
            });
        RecordingLink link;
        {
            ReturnExchange exchange(*world.returns, link, kPeer);
            const qint64 cap = world.context.settings.bufferCap;
            for (const FuzzSchedule::Arrival& arrival : schedule.arrivals) {
                // Feeding stops as soon as the exchange is over; the room rule is the same as in
                // messageStream, cap plus one minus what the exchange buffers.
                for (qsizetype at = 0; at < arrival.bytes.size() && !exchange.isOver();) {
                    const qint64 room = cap + 1 - exchange.buffered();
                    exchange.received(arrival.bytes.mid(at, room));
                    at += room;
                }
                if (!exchange.isOver() && arrival.quiet != FuzzSchedule::Arrival::Quiet::None)
                    exchange.quiet(arrival.quiet == FuzzSchedule::Arrival::Quiet::Grace);
                // Also when the exchange is over: its score is still stored.
                if (!settled(exchange)) {
                    broken = QStringLiteral("a score handed in was never settled");
                    break;
                }
                if (exchange.isOver())
                    break;
            }
            // The link's closing is reported to the exchange after the last arrival, or after a
            // break.
            exchange.closed();
        }
        // The watch captures locals by reference, so it must be dropped before they go out of
        // scope.
        QObject::disconnect(watch);
        return broken;
    };
    return driver;
}

FuzzDriver FuzzDrivers::office() const {
    FuzzWorld& world = m_world;
    const TextCodec& codec = *world.codec;
    // One OaCommands is built per driver and kept across inputs, so its state carries from one
    // input to the next; this driver never clears the world.
    auto commands = std::make_shared<OaCommands>(world.context.mode, world.context.school,
                                                 world.context.settings.fieldCap);
    const auto prepare = [&world](quint8 variant) {
        // Even variants set the office mode and odd ones the typing mode, so the seed with variant
        // 1 enters the office socket with OA_Keyin while typing is the mode.
        world.context.mode.workMode = variant % 2 == 0 ? WorkMode::office() : WorkMode::typing();
    };
    const auto handle = [&world, commands](const QByteArray& message) {
        // Every message comes from the same peer and fixed PC details, with the final flag set to
        // true.
        const OaOutcome outcome = commands->handle(
            {kPeer, QStringLiteral("PC-7,A1,陳小明,資訊一甲")}, world.codec->decode(message), true);
        // The input stops when a command fails, closes the connection or reports that the PC left.
        return !outcome.failure && !outcome.closeConnection && !outcome.left;
    };
    const QList<QByteArray> session = encoded(
        codec, {QStringLiteral("[EnterMode] OA_CAI,PC-7,A123456789,陳小明,資訊一甲"),
                QStringLiteral("[AskSchoolCod] "), QStringLiteral("[ComputerName] PC-7"),
                QStringLiteral("[GetTestDataSuccess] W0001"), QStringLiteral("[ConnectionMe] "),
                QStringLiteral("[Message] 老師，我的電腦當機了:16"),
                QStringLiteral("[HOST] 127.0.0.1:690"), QStringLiteral("[QUIT] ")});
    const QList<QByteArray> seeds{
        FuzzSchedule::input(0, session), FuzzSchedule::input(0, {session.join()}),
        FuzzSchedule::input(1, encoded(codec, {QStringLiteral("[EnterMode] OA_Keyin,PC-8,A2,"
                                                              "王小明,資訊一甲")}))};
    QList<QByteArray> dictionary;
    for (const QByteArray& keyword : OaMessage::keywords())
        dictionary << "[" + keyword + "] "
                   << "[" + keyword;
    dictionary << ","
               << ":"
               << " "
               << "["
               << "]"
               << "OA_CAI"
               << "OA_Keyin"
               << "QUIT "
               << "\xA5\x5B"
               << "\r\n"
               << FuzzSchedule::kQuiet << FuzzSchedule::kGraceOver;
    return messageStream(QStringLiteral("office"), OaMessage::framingRules(world.codec),
                         world.context.settings.bufferCap, prepare, handle, seeds, dictionary);
}
