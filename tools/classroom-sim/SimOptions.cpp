/*
 * Turns the simulator's command line into a ScenarioConfig, or into a message for the caller to
 * print. SimOptions::parse declares every option, lets QCommandLineParser split the arguments, and
 * stops early on a parse error, on help or on a positional argument. It then fills in demo
 * defaults, reads the numbers through Reader, and checks the text options, the loopback addresses
 * and the file options in that order. Each check that fails returns a Result that holds only a
 * message. Office runs (--oa) return before the file and timing checks that ordinary runs go
 * through.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

#include <cmath>
#include <optional>

namespace {
// Inclusive bounds for Reader::integer, held as qint64 so the parsed value is compared before it
// is narrowed to int.
struct Limits {
    qint64 low;
    qint64 high;
};

// Reads optional numeric options into existing fields. An option that was not given leaves its
// field untouched, so a field keeps whatever default it already holds.
class Reader {
public:
    // Keeps a reference to the parser and a pointer to the shared error string, so the parser must
    // outlive the Reader and error must not be null.
    Reader(const QCommandLineParser& parser, QString* error) : m_parser(parser), m_error(error) {}

    // Returns true when the option is absent or valid. Otherwise it stores a range message through
    // fail and returns false, which lets a chain of calls joined by && stop at the first bad
    // option.
    bool integer(const QString& name, Limits limits, int* value) const {
        if (!m_parser.isSet(name))
            return true;
        bool ok = false;
        // toLongLong clears ok for text that is not a number or that overflows qint64, so both
        // cases take the error path below.
        const qint64 parsed = m_parser.value(name).toLongLong(&ok);
        // The narrowing cast further down stays in range only because every caller passes limits
        // that fit in an int. The widest is the seed's, which tops out at 2147483647.
        if (!ok || parsed < limits.low || parsed > limits.high)
            return fail(QStringLiteral("--%1 must be a whole number from %2 to %3")
                            .arg(name)
                            .arg(limits.low)
                            .arg(limits.high));
        *value = static_cast<int>(parsed);
        return true;
    }

    // A time given in seconds (fractions allowed), stored in milliseconds.
    bool seconds(const QString& name, double maxSeconds, int* milliseconds) const {
        // As in integer, an absent option keeps the field's current value.
        if (!m_parser.isSet(name))
            return true;
        bool ok = false;
        // Fractions are accepted: "2.5" passes here and is stored below as lround(2500.0) = 2500
        // ms, while "0.0004" rounds down to 0 ms.
        const double parsed = m_parser.value(name).toDouble(&ok);
        // With the largest maxSeconds passed, 86400, the result is at most 86,400,000 ms, which
        // still fits in the int it is stored in.
        if (!ok || parsed < 0 || parsed > maxSeconds)
            return fail(QStringLiteral("--%1 must be a number of seconds from 0 to %2")
                            .arg(name)
                            .arg(maxSeconds));
        *milliseconds = static_cast<int>(std::lround(parsed * 1000));
        return true;
    }

    // Records the message for the caller and returns false, so a check can report its error and
    // fail in a single return statement.
    bool fail(const QString& message) const {
        *m_error = message;
        return false;
    }

private:
    // The parser the options were already parsed by. Reader only queries it and never parses.
    const QCommandLineParser& m_parser;
    QString* m_error;
};

// Accepts "localhost" in any letter case, or any IPv4 literal. IPv6 text such as "::1" parses but
// fails the protocol check and so returns false.
bool parseAddress(const QString& text, QHostAddress* address) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        *address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    // Both conditions must hold. A valid address that is not IPv4 is refused here, and
    // SimOptions::parse then reports it.
    return address->setAddress(trimmed) && address->protocol() == QAbstractSocket::IPv4Protocol;
}

// Accepts "N" or "MIN-MAX". "70" yields 70..70 and "60-100" yields 60..100, while "100-60",
// "1-2-3", "-5" (empty first part) and "1001" are all refused.
bool parseScores(const QString& text, ScenarioConfig* config) {
    const QStringList parts = text.split(u'-');
    bool okLow = false;
    bool okHigh = false;
    const int low = parts.value(0).toInt(&okLow);
    // With a single number, high mirrors low. okHigh then stays false, which is why the check
    // below tests okHigh only when there are two parts.
    const int high = parts.size() == 2 ? parts.value(1).toInt(&okHigh) : low;
    // Config fields are written only after every check passes, so a refused range leaves the
    // existing score range as it was.
    if (!okLow || (parts.size() == 2 && !okHigh) || parts.size() > 2 || low < 0 || high < low ||
        high > 1000)
        return false;
    config->scoreMin = low;
    config->scoreMax = high;
    return true;
}

// "5000", "64K", "1M" (K and M are 1024 and 1024 * 1024), up to 1 GiB.
std::optional<qint64> parseSize(const QString& text) {
    // Trimmed and uppercased first, so " 64k " reads as 64 KiB. Any other suffix, such as "1G",
    // leaves letters behind and fails toLongLong.
    QString digits = text.trimmed().toUpper();
    qint64 unit = 1;
    if (digits.endsWith(u'K')) {
        unit = 1024;
        digits.chop(1);
    } else if (digits.endsWith(u'M')) {
        unit = 1024 * 1024;
        digits.chop(1);
    }
    bool ok = false;
    // Empty text, such as the piece after a trailing comma, fails toLongLong and so yields
    // nullopt.
    const qint64 value = digits.toLongLong(&ok);
    constexpr qint64 kMaxSize = 1024LL * 1024 * 1024;
    // The bound is divided by the unit so that the multiplication cannot pass 1 GiB. "1024M" gives
    // exactly 1,073,741,824 bytes, while "1025M" and "1048577K" are refused.
    if (!ok || value < 0 || value > kMaxSize / unit)
        return std::nullopt;
    return value * unit;
}

// The sizes of the returned files: `count` files (0: one per listed size), the listed sizes
// taken in turn. False when a size cannot be read.
bool parseReturnSizes(const QString& list, int count, QList<qint64>* sizes) {
    // Any unreadable piece rejects the whole list. Because split always yields at least one piece,
    // a successful read leaves listed non-empty, and the modulo below never divides by zero.
    QList<qint64> listed;
    for (const QString& part : list.split(u',')) {
        const std::optional<qint64> size = parseSize(part);
        if (!size)
            return false;
        listed << *size;
    }
    // Example: "5000,64K" with count 5 gives 5000, 65536, 5000, 65536, 5000. The same list with
    // count 0 gives just 5000 and 65536.
    const int files = count > 0 ? count : static_cast<int>(listed.size());
    sizes->clear();
    for (int i = 0; i < files; ++i)
        sizes->append(listed.at(i % listed.size()));
    return true;
}

// The office-test demo: 30 PCs log in over 10 s, wait for papers until the console ends, and
// the first three ask the teacher for help after a while.
void applyOfficeDemoDefaults(const QCommandLineParser& parser, ScenarioConfig* config) {
    // Each default applies only to an option the user did not give, so any explicit option
    // overrides the demo value.
    if (!parser.isSet(QStringLiteral("count")))
        config->count = 30;
    if (!parser.isSet(QStringLiteral("stagger")))
        config->staggerMs = 333;
    if (!parser.isSet(QStringLiteral("progress")))
        config->progressMs = 5000;
    if (!parser.isSet(QStringLiteral("expect-papers")))
        config->expectPapers = 0;
    // The message text and the count of sending PCs are defaulted together, so an explicit
    // --message keeps the message-pcs value from the config or the command line.
    if (!parser.isSet(QStringLiteral("message"))) {
        config->officeMessage = QStringLiteral("老師，我的電腦好像當機了，可以過來看一下嗎？:48");
        config->messagePcs = 3;
    }
    if (!parser.isSet(QStringLiteral("message-delay")))
        config->messageDelayMs = 20000;
}

// Defaults for the typing demo: 30 PCs over 10 s, UpdateState every 5 s for 100 s, hand-ins over
// the last 40 s, and 20 s held afterwards. As in the office demo, each default applies only when
// its option is absent.
void applyDemoDefaults(const QCommandLineParser& parser, ScenarioConfig* config) {
    // Pairs an option name with a pointer to the int member it fills, so one loop can apply every
    // default.
    struct Default {
        const char* option;
        int ScenarioConfig::*field;
        int value;
    };
    const Default defaults[] = {{"count", &ScenarioConfig::count, 30},
                                {"stagger", &ScenarioConfig::staggerMs, 333},
                                {"interval", &ScenarioConfig::intervalMs, 5000},
                                {"duration", &ScenarioConfig::durationMs, 100000},
                                {"spread", &ScenarioConfig::spreadMs, 40000},
                                {"hold", &ScenarioConfig::holdMs, 20000},
                                {"progress", &ScenarioConfig::progressMs, 5000}};
    // config->*d.field writes through the member pointer, so each row sets exactly the field it
    // names.
    for (const Default& d : defaults)
        if (!parser.isSet(QString::fromLatin1(d.option)))
            config->*d.field = d.value;
}
} // namespace

// True only for IPv4 addresses whose top octet is 127. Anything that is not IPv4 fails the ok flag
// and returns false.
bool SimOptions::isLoopback(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 && (ipv4 >> 24) == 127;
}

// The returned Result carries either help text with help set, or an error message, or a filled
// config. The caller tells these apart by which of them is set.
SimOptions::Result SimOptions::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a classroom of student PCs against the Score Monitor console, each PC from its own "
        "loopback address: logs in and hands in scores, receives dispatched files, returns test "
        "files, and reports reply latencies and file throughput. Exits with 1 when a reply is "
        "missing or a file exchange goes wrong."));
    // The handle is kept so that help can be detected after parsing and answered with helpText.
    const QCommandLineOption helpOption = parser.addHelpOption();
    // Short wrapper: passing a value name makes the option take a value, and leaving it empty
    // makes it a flag.
    const auto add = [&parser](const QStringList& names, const QString& help,
                               const QString& valueName = QString()) {
        parser.addOption(QCommandLineOption(names, help, valueName));
    };
    add({QStringLiteral("host")}, QStringLiteral("Console address, in 127.0.0.0/8 (127.0.0.1)."),
        QStringLiteral("address"));
    add({QStringLiteral("port")}, QStringLiteral("Console control port (690)."),
        QStringLiteral("port"));
    add({QStringLiteral("encoding")}, QStringLiteral("Wire encoding, as the console's (CP950)."),
        QStringLiteral("name"));
    add({QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("Number of PCs (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("first-address")},
        QStringLiteral("Address of the first PC; the others follow (127.0.0.2)."),
        QStringLiteral("address"));
    add({QStringLiteral("first-session")},
        QStringLiteral("Session of the first seats; 60 seats per session (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("stagger")}, QStringLiteral("Milliseconds between two PCs starting (0)."),
        QStringLiteral("ms"));
    add({QStringLiteral("mode")}, QStringLiteral("test or practice (test)."),
        QStringLiteral("mode"));
    add({QStringLiteral("office-scores")},
        QStringLiteral("Hand in office-test (OA_CAI) score records instead of typing ones."));
    add({QStringLiteral("subject")}, QStringLiteral("CHN, ENG, NUM or JPN (CHN)."),
        QStringLiteral("code"));
    add({QStringLiteral("paper")}, QStringLiteral("Paper number; Tno = subject + 4 digits (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("updates")},
        QStringLiteral("UpdateState messages per PC before handing in (3)."), QStringLiteral("N"));
    add({QStringLiteral("interval"), QStringLiteral("pace")},
        QStringLiteral("Milliseconds between a PC's UpdateState messages; 0 = back to back (0)."),
        QStringLiteral("ms"));
    add({QStringLiteral("duration")},
        QStringLiteral("Keep sending UpdateState every interval for this many seconds, then hand "
                       "in (instead of --updates)."),
        QStringLiteral("s"));
    add({QStringLiteral("spread")},
        QStringLiteral("Hand-ins spread over the last this-many seconds of the duration (0)."),
        QStringLiteral("s"));
    add({QStringLiteral("probe-every")},
        QStringLiteral("With --duration: every Nth UpdateState is followed by CheckUserExit, "
                       "whose reply is timed (0 = never)."),
        QStringLiteral("N"));
    add({QStringLiteral("scores")},
        QStringLiteral("Score N or range MIN-MAX, drawn per PC (60-100)."),
        QStringLiteral("range"));
    add({QStringLiteral("seed")}, QStringLiteral("Seed of the drawn values (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("hold")},
        QStringLiteral("Seconds a PC stays connected after handing in (0)."), QStringLiteral("s"));
    add({QStringLiteral("split-bytes")}, QStringLiteral("Write every message one byte at a time."));
    add({QStringLiteral("split-gap")}, QStringLiteral("Milliseconds between the single bytes (1)."),
        QStringLiteral("ms"));
    add({QStringLiteral("merge")},
        QStringLiteral("Write back-to-back messages in one write (two ClientSystemSet and the "
                       "EnterMode; the UpdateStates and the ClientReadytoSendScore)."));
    add({QStringLiteral("misbehave")},
        QStringLiteral("garbage, oversize or disconnect: the first PCs do this once, then "
                       "reconnect and behave."),
        QStringLiteral("kind"));
    add({QStringLiteral("misbehavers")}, QStringLiteral("How many PCs misbehave (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("oversize-bytes")},
        QStringLiteral("Size of the oversize message (1.5 MiB + 1)."), QStringLiteral("bytes"));
    add({QStringLiteral("no-control")},
        QStringLiteral("Leave out the control channel: the PCs only receive or return files."));
    add({QStringLiteral("student-port")},
        QStringLiteral("Port every PC listens on for dispatched files; 0 = a free one (580)."),
        QStringLiteral("port"));
    add({QStringLiteral("receive-dir")},
        QStringLiteral("Receive dispatched files into DIR/<PC address>/<file name>."),
        QStringLiteral("DIR"));
    add({QStringLiteral("receive-settle")},
        QStringLiteral("Quiet milliseconds that end a file name or a short last block; 0 = "
                       "whatever one read brings is whole (25)."),
        QStringLiteral("ms"));
    add({QStringLiteral("receive-delay")},
        QStringLiteral("Milliseconds every answer to a dispatch waits, standing for the network "
                       "and a busy student PC (0)."),
        QStringLiteral("ms"));
    add({QStringLiteral("expect-files")},
        QStringLiteral("A receiving PC is done after this many files; 0 = receive until "
                       "interrupted, then report (0)."),
        QStringLiteral("N"));
    add({QStringLiteral("files-port")},
        QStringLiteral("Console port the PCs return their files to (700)."),
        QStringLiteral("port"));
    add({QStringLiteral("return-files")},
        QStringLiteral("Files every PC returns after handing in (or at once with --no-control)."),
        QStringLiteral("N"));
    add({QStringLiteral("return-size")},
        QStringLiteral("Size of the returned files, or a comma list taken in turn; K = 1024, "
                       "M = 1024 * 1024 (5000). Without --return-files: one file per size."),
        QStringLiteral("sizes"));
    add({QStringLiteral("oa")},
        QStringLiteral("Office-test clients against the dispatch console (--port is its port): "
                       "log in, confirm every dispatched paper, answer the computer-name query, "
                       "and wait on their own address for the console's \"connect all\"."));
    add({QStringLiteral("oa-mode")},
        QStringLiteral("With --oa: the mode the PCs log in with (OA_CAI); another mode is "
                       "refused by the console, as expected."),
        QStringLiteral("mode"));
    add({QStringLiteral("expect-papers")},
        QStringLiteral("With --oa: a PC is done after confirming this many papers; 0 = wait "
                       "until interrupted (1)."),
        QStringLiteral("N"));
    add({QStringLiteral("no-school")},
        QStringLiteral("With --oa: do not ask the console for the school."));
    add({QStringLiteral("message")},
        QStringLiteral("With --oa: send \"[Message] \" + TEXT:STYLE once after the login."),
        QStringLiteral("text:style"));
    add({QStringLiteral("message-pcs")},
        QStringLiteral("With --message: only the first N PCs send it (0 = all)."),
        QStringLiteral("N"));
    add({QStringLiteral("message-delay")},
        QStringLiteral("With --message: milliseconds after the login (0)."), QStringLiteral("ms"));
    add({QStringLiteral("oa-listen-port")},
        QStringLiteral("With --oa: the port each PC listens on at its own address for the "
                       "console's calls; 0 = none (the console's port)."),
        QStringLiteral("port"));
    add({QStringLiteral("timeout")}, QStringLiteral("Milliseconds to wait for each reply (10000)."),
        QStringLiteral("ms"));
    add({QStringLiteral("progress")},
        QStringLiteral("Print progress to stderr every this-many seconds."), QStringLiteral("s"));
    add({QStringLiteral("json")}, QStringLiteral("Print the report as JSON."));
    add({QStringLiteral("demo")},
        QStringLiteral("Human-paced classroom: 30 PCs log in over 10 s, report progress for about "
                       "100 s, hand in over the last 40 s, stay 20 s."));

    // Starts with no config. Every early return hands back just the message set before it.
    Result result;
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        return result;
    }
    // Help wins over every later check, so "--help" with bad values still prints the help.
    if (parser.isSet(helpOption)) {
        result.help = true;
        result.message = parser.helpText();
        return result;
    }
    // Only the first extra argument is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        result.message = QStringLiteral("unexpected argument: ") + parser.positionalArguments()[0];
        return result;
    }

    ScenarioConfig config;
    config.demo = parser.isSet(QStringLiteral("demo"));
    config.office = parser.isSet(QStringLiteral("oa"));
    // Demo defaults are applied before the numbers are read. They fill only options that are
    // absent, so the explicit values that Reader writes next are never overwritten.
    if (config.demo && config.office)
        applyOfficeDemoDefaults(parser, &config);
    else if (config.demo)
        applyDemoDefaults(parser, &config);
    config.json = parser.isSet(QStringLiteral("json"));
    config.splitBytes = parser.isSet(QStringLiteral("split-bytes"));
    config.merge = parser.isSet(QStringLiteral("merge"));

    // Shared by every Reader call. After the chain it holds the message of the first option that
    // failed.
    QString error;
    const Reader read(parser, &error);
    // Ports and the seed are read into ints, because Reader writes ints, and are narrowed only
    // after the range check has passed.
    int port = config.port;
    int studentPort = config.studentPort;
    int filesPort = config.filesPort;
    int returnFiles = 0;
    // The seed accepts 0 to 2147483647, so it goes through the signed int and is then cast back to
    // quint32.
    int seed = static_cast<int>(config.seed);
    // The && chain evaluates left to right and stops at the first false. Options after a bad one
    // are neither checked nor written.
    const bool numbersOk =
        read.integer(QStringLiteral("port"), {1, 65535}, &port) &&
        read.integer(QStringLiteral("count"), {1, 20000}, &config.count) &&
        read.integer(QStringLiteral("first-session"), {1, 99}, &config.firstSession) &&
        read.integer(QStringLiteral("stagger"), {0, 60000}, &config.staggerMs) &&
        read.integer(QStringLiteral("paper"), {0, 9999}, &config.paper) &&
        read.integer(QStringLiteral("updates"), {0, 100000}, &config.updates) &&
        read.integer(QStringLiteral("interval"), {0, 3600000}, &config.intervalMs) &&
        read.seconds(QStringLiteral("duration"), 86400, &config.durationMs) &&
        read.seconds(QStringLiteral("spread"), 86400, &config.spreadMs) &&
        read.integer(QStringLiteral("probe-every"), {0, 1000000}, &config.probeEvery) &&
        read.integer(QStringLiteral("seed"), {0, 2147483647}, &seed) &&
        read.seconds(QStringLiteral("hold"), 86400, &config.holdMs) &&
        read.integer(QStringLiteral("split-gap"), {0, 1000}, &config.splitGapMs) &&
        read.integer(QStringLiteral("misbehavers"), {0, 20000}, &config.misbehavers) &&
        read.integer(QStringLiteral("oversize-bytes"), {1, 256 * 1024 * 1024},
                     &config.oversizeBytes) &&
        read.integer(QStringLiteral("student-port"), {0, 65535}, &studentPort) &&
        read.integer(QStringLiteral("receive-settle"), {0, 10000}, &config.receiveSettleMs) &&
        read.integer(QStringLiteral("receive-delay"), {0, 10000}, &config.receiveReplyDelayMs) &&
        read.integer(QStringLiteral("expect-files"), {0, 1000000}, &config.expectFiles) &&
        read.integer(QStringLiteral("files-port"), {1, 65535}, &filesPort) &&
        read.integer(QStringLiteral("return-files"), {1, 1000000}, &returnFiles) &&
        read.integer(QStringLiteral("expect-papers"), {0, 1000000}, &config.expectPapers) &&
        read.integer(QStringLiteral("message-pcs"), {0, 20000}, &config.messagePcs) &&
        read.integer(QStringLiteral("message-delay"), {0, 3600000}, &config.messageDelayMs) &&
        read.integer(QStringLiteral("oa-listen-port"), {0, 65535}, &config.officeListenPort) &&
        read.integer(QStringLiteral("timeout"), {1, 3600000}, &config.timeoutMs) &&
        read.seconds(QStringLiteral("progress"), 3600, &config.progressMs);
    if (!numbersOk) {
        result.message = error;
        return result;
    }
    // The casts are lossless because each port has just been checked to be within 0..65535 or
    // 1..65535.
    config.port = static_cast<quint16>(port);
    config.studentPort = static_cast<quint16>(studentPort);
    config.filesPort = static_cast<quint16>(filesPort);
    config.seed = static_cast<quint32>(seed);

    // An unset --host keeps the config's default address, which is still checked for loopback on
    // the next line.
    if (parser.isSet(QStringLiteral("host")) &&
        !parseAddress(parser.value(QStringLiteral("host")), &config.host)) {
        result.message = QStringLiteral("--host must be an IPv4 address in 127.0.0.0/8");
        return result;
    }
    // This check runs even without --host, so a non-loopback default host would also be refused
    // here.
    if (!isLoopback(config.host)) {
        result.message = QStringLiteral("refusing --host %1: the simulator only talks to "
                                        "127.0.0.0/8")
                             .arg(parser.value(QStringLiteral("host")));
        return result;
    }
    // As with --host, "localhost" here means 127.0.0.1.
    if (parser.isSet(QStringLiteral("first-address")) &&
        !parseAddress(parser.value(QStringLiteral("first-address")), &config.firstAddress)) {
        result.message = QStringLiteral("--first-address must be an IPv4 address");
        return result;
    }
    const quint32 last = config.firstAddress.toIPv4Address() + quint32(config.count) - 1;
    if (!isLoopback(config.firstAddress) || (last >> 24) != 127 || (last & 0xFFFFFF) == 0xFFFFFF) {
        result.message = QStringLiteral("the PCs' addresses must stay inside 127.0.0.0/8");
        return result;
    }

    // Stored uppercased as Latin-1 bytes, so "cp950" and "CP950" give the same name.
    if (parser.isSet(QStringLiteral("encoding")))
        config.encoding = parser.value(QStringLiteral("encoding")).toLatin1().toUpper();
    // An empty value means --mode was not given and counts as test mode.
    const QString mode = parser.value(QStringLiteral("mode"));
    if (!mode.isEmpty() && mode != QLatin1String("test") && mode != QLatin1String("practice")) {
        result.message = QStringLiteral("--mode must be test or practice");
        return result;
    }
    // Anything other than "practice" has already been refused, so test mode is simply the case
    // where the mode is not "practice".
    config.test = mode != QLatin1String("practice");
    config.officeScores = parser.isSet(QStringLiteral("office-scores"));
    // The subject is uppercased before the check, so "eng" is accepted and stored as "ENG".
    if (parser.isSet(QStringLiteral("subject"))) {
        config.subject = parser.value(QStringLiteral("subject")).toUpper();
        static const QStringList subjects = {QStringLiteral("CHN"), QStringLiteral("ENG"),
                                             QStringLiteral("NUM"), QStringLiteral("JPN")};
        if (!subjects.contains(config.subject)) {
            result.message = QStringLiteral("--subject must be CHN, ENG, NUM or JPN");
            return result;
        }
    }
    // The score range is written only when the whole text passes parseScores.
    if (parser.isSet(QStringLiteral("scores")) &&
        !parseScores(parser.value(QStringLiteral("scores")), &config)) {
        result.message = QStringLiteral("--scores must be N or MIN-MAX (0 to 1000)");
        return result;
    }
    // Any value other than the three names is refused. When the option is absent, the config keeps
    // its default misbehaviour.
    if (parser.isSet(QStringLiteral("misbehave"))) {
        const QString kind = parser.value(QStringLiteral("misbehave"));
        if (kind == QLatin1String("garbage"))
            config.misbehaviour = ScenarioConfig::Misbehaviour::Garbage;
        else if (kind == QLatin1String("oversize"))
            config.misbehaviour = ScenarioConfig::Misbehaviour::Oversize;
        else if (kind == QLatin1String("disconnect"))
            config.misbehaviour = ScenarioConfig::Misbehaviour::Disconnect;
        else {
            result.message = QStringLiteral("--misbehave must be garbage, oversize or disconnect");
            return result;
        }
    }
    // Any text is taken as the office mode, because a mode the console refuses is a deliberate
    // test case.
    if (parser.isSet(QStringLiteral("oa-mode")))
        config.officeMode = parser.value(QStringLiteral("oa-mode"));
    // Asking for the school is the default. --no-school only turns it off.
    config.askSchool = !parser.isSet(QStringLiteral("no-school"));
    if (parser.isSet(QStringLiteral("message")))
        config.officeMessage = parser.value(QStringLiteral("message"));
    // Office runs return here, so the no-control, receive, return-file, spread and interval
    // adjustments and checks below apply only to typing runs.
    if (config.office) {
        result.config = config;
        return result;
    }
    // Without --no-control, the PCs use the control channel as well as any file roles.
    config.control = !parser.isSet(QStringLiteral("no-control"));
    config.receiveDir = parser.value(QStringLiteral("receive-dir"));
    // Counting received files needs a place to receive them, so --expect-files above 0 requires
    // --receive-dir.
    if (config.expectFiles > 0 && config.receiveDir.isEmpty()) {
        result.message = QStringLiteral("--expect-files needs --receive-dir");
        return result;
    }
    // Either option alone turns on returning. --return-files 3 alone gives three 5000-byte files,
    // and --return-size "1M,2M" alone gives one file of each size.
    if (parser.isSet(QStringLiteral("return-files")) ||
        parser.isSet(QStringLiteral("return-size"))) {
        const QString sizes = parser.isSet(QStringLiteral("return-size"))
                                  ? parser.value(QStringLiteral("return-size"))
                                  : QStringLiteral("5000");
        // returnFiles is still 0 when --return-files was absent, which makes parseReturnSizes
        // produce one file per listed size.
        if (!parseReturnSizes(sizes, returnFiles, &config.returnSizes)) {
            result.message = QStringLiteral("--return-size must be sizes in bytes (K, M allowed, "
                                            "up to 1024M), separated by commas");
            return result;
        }
    }
    // With the control channel left out, a PC needs at least one file role. Otherwise it would
    // have nothing to do.
    if (!config.control && config.receiveDir.isEmpty() && config.returnSizes.isEmpty()) {
        result.message =
            QStringLiteral("--no-control leaves nothing to do without --receive-dir or "
                           "--return-files");
        return result;
    }
    // Recomputes the demo spread from the final duration. The default 100,000 ms gives 40,000 ms,
    // and --demo --duration 50 gives 50000 * 2 / 5 = 20,000 ms.
    if (config.demo && !parser.isSet(QStringLiteral("spread")))
        config.spreadMs = config.durationMs * 2 / 5; // hand-ins over the last 40 %
    // A duration run with no pacing gets a 1 s interval. For example, --duration 30 alone sends
    // UpdateState every 1000 ms.
    if (config.durationMs > 0 && config.intervalMs == 0)
        config.intervalMs = 1000;
    // The hand-ins must fall inside the duration. For example, --duration 10 --spread 20 compares
    // 20000 with 10000 and is refused.
    if (config.spreadMs > config.durationMs) {
        result.message = QStringLiteral("--spread cannot be longer than --duration");
        return result;
    }
    // Only a config that has passed every check reaches the caller.
    result.config = config;
    return result;
}
