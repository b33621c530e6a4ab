/*
 * Unit tests for the simulator's smaller pieces: latency percentiles, the JSON that run reports
 * produce, per-PC student profiles, the text records that clients send, command-line parsing, and
 * the content of returned files. Each test builds its piece directly and checks it against a table
 * of cases or a fixed set of inputs. None of the tests needs a network, and each case builds fresh
 * objects, so no state carries over between cases.
 */
#include "classroom-sim/ClientMessages.h"
#include "classroom-sim/LatencyStats.h"
#include "classroom-sim/OfficeReport.h"
#include "classroom-sim/ReturnContent.h"
#include "classroom-sim/SimOptions.h"
#include "classroom-sim/SimReport.h"
#include "classroom-sim/StudentProfile.h"

#include "store/TextCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The expected values follow a nearest-rank rule: the sample at rank ceil(p/100 × n) in sorted
// order. For example, p95 of 100 samples is rank 95, so the value is 95; p75 of {5,1,5,1} is rank
// 3 of 1,1,5,5, so the value is 5; p0.1 of three samples rounds up to rank 1.
TEST(LatencyStatsTest, NearestRankPercentiles) {
    struct Case {
        std::vector<double> samples;
        double percent;
        double expected;
    };
    // The samples go in from 100 down to 1, so percentile must sort them itself rather than rely
    // on insertion order.
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i); // unsorted on purpose
    // An empty sample set must give 0 rather than fail, and a single sample is every percentile.
    const Case cases[] = {
        {{}, 50, 0},           {{7}, 99, 7},          {hundred, 50, 50},
        {hundred, 95, 95},     {hundred, 99, 99},     {hundred, 100, 100},
        {{1, 2, 3, 4}, 50, 2}, {{5, 1, 5, 1}, 75, 5}, {{3, 1, 2}, 0.1, 1},
    };
    // Each case uses a fresh LatencyStats, so samples from earlier cases never leak into later
    // ones.
    for (const Case& c : cases) {
        LatencyStats stats;
        for (double sample : c.samples)
            stats.add(sample);
        EXPECT_DOUBLE_EQ(stats.percentile(c.percent), c.expected)
            << c.samples.size() << " samples, p" << c.percent;
    }
    // max is checked both before and after a later add, so any value it keeps from a query must be
    // refreshed when samples arrive.
    LatencyStats stats;
    stats.add(3);
    stats.add(9);
    EXPECT_DOUBLE_EQ(stats.max(), 9);
    stats.add(11); // a sample after a query still counts
    EXPECT_DOUBLE_EQ(stats.max(), 11);
}

// The value at a path such as "transfer/returned/0/md5" of a report's JSON; undefined when the
// path leads nowhere.
QJsonValue at(const QByteArray& json, const QString& path) {
    // An unparsable document gives an empty object, so every path into it comes out undefined.
    QJsonValue value = QJsonDocument::fromJson(json).object();
    for (const QString& step : path.split(u'/')) {
        bool isIndex = false;
        // A step that reads as an integer indexes an array, and any other step looks up an object
        // key. A missing key or an out-of-range index gives an undefined value, and every later
        // step on that value stays undefined.
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

// The benches and the office-test bench read these figures from the simulator's JSON by name.
TEST(RunReportTest, JsonHoldsTheFiguresTheBenchesRead) {
    // With 5000 bytes returned over 2 ms, the expected return_mb_s of 2.5 is 2500 bytes per
    // millisecond, which is 2.5 million bytes a second.
    SimReport typing;
    typing.pcs = 3;
    typing.done = 3;
    typing.handedIn = 3;
    typing.scoreSum = 171.5;
    typing.wallMs = 1234.5;
    // With score samples 4 and 8, p50 is rank 1 and gives 4, while p95 and p99 are rank 2 and give
    // 8.
    typing.stats(Phase::Score).add(4);
    typing.stats(Phase::Score).add(8);
    typing.stats(Phase::Login).add(2.25);
    typing.returned << SimReport::ReturnedFile{2, QStringLiteral("a.txt"), 5000, "0123abcd", 1.5};
    typing.bytesReturned = 5000;
    typing.returnWallMs = 2;
    // Each copy differs from the passing report in one field, so a false "ok" can only come from
    // that field: a reply that is still expected, or one failed receive.
    SimReport missingReply = typing;
    missingReply.repliesExpected = 1;
    SimReport brokenDispatch = typing;
    brokenDispatch.receiveFailures = 1;

    // An office report with every PC done and no failures should report ok.
    OfficeReport office;
    office.pcs = 2;
    office.done = 2;
    office.papers = 2;
    // Here one PC fails, and its recorded failure text must appear at failures/0.
    OfficeReport officeFailed = office;
    officeFailed.done = 1;
    officeFailed.failed = 1;
    officeFailed.addFailure(QStringLiteral("PC-02 127.0.0.3: gone"));

    // Typing and office reports are both read through the same RunReport reference, so one table
    // covers both kinds.
    struct Case {
        const RunReport& report;
        const char* path;
        QJsonValue expected;
    };
    const Case cases[] = {
        {typing, "ok", true},
        {typing, "wall_ms", 1234.5},
        {typing, "handed_in", 3},
        {typing, "score_sum", 171.5},
        {typing, "phases/score/p50", 4},
        {typing, "phases/score/p95", 8},
        {typing, "phases/score/p99", 8},
        {typing, "phases/score/max", 8},
        {typing, "phases/login/p99", 2.25},
        {typing, "transfer/return_mb_s", 2.5},
        {typing, "transfer/returned/0/pc", 2},
        {typing, "transfer/returned/0/name", QStringLiteral("a.txt")},
        {typing, "transfer/returned/0/size", 5000},
        {typing, "transfer/returned/0/md5", QStringLiteral("0123abcd")},
        {typing, "transfer/returned/0/ms", 1.5},
        {missingReply, "ok", false},
        {brokenDispatch, "ok", false},
        {office, "ok", true},
        {office, "papers", 2},
        {officeFailed, "ok", false},
        {officeFailed, "failures/0", QStringLiteral("PC-02 127.0.0.3: gone")},
    };
    for (const Case& c : cases) {
        const QByteArray json = c.report.toJson();
        // On a mismatch, the path and the whole JSON are printed so the differing figure can be
        // found.
        EXPECT_EQ(at(json, QString::fromLatin1(c.path)), c.expected) << c.path << "\n"
                                                                     << json.toStdString();
    }
}

// Across 2000 PCs, every id, host name and seat number must be distinct. Each id must also pass
// the id check, and the sex field must follow the id's second character, with '1' giving 男 and
// anything else giving 女.
TEST(StudentProfileTest, EveryPcGetsItsOwnValidIdentityAndSeat) {
    QSet<QString> ids;
    QSet<QString> hosts;
    QSet<QString> seats;
    for (int pc = 1; pc <= 2000; ++pc) {
        const StudentProfile p = StudentProfile::forPc(pc);
        EXPECT_TRUE(StudentProfile::isValidId(p.id)) << p.id.toStdString();
        EXPECT_EQ(p.sex, p.id.at(1) == u'1' ? QStringLiteral("男") : QStringLiteral("女"));
        // A seat number is four characters, and its first two are the session.
        EXPECT_EQ(p.testNum.size(), 4);
        EXPECT_EQ(p.testNum.left(2), p.session);
        ids.insert(p.id);
        hosts.insert(p.hostName);
        seats.insert(p.testNum);
    }
    EXPECT_EQ(ids.size(), 2000);
    EXPECT_EQ(hosts.size(), 2000);
    EXPECT_EQ(seats.size(), 2000);

    struct Seat {
        int pc;
        int firstSession;
        const char* testNum;
    };
    // The table implies 60 seats per session. PC 61 starts session 02 at seat 01, and PC 121
    // counted from session 3 lands two sessions later, in 05 at seat 01.
    const Seat expected[] = {{1, 1, "0101"},  {5, 1, "0105"}, {60, 1, "0160"},
                             {61, 1, "0201"}, {1, 7, "0701"}, {121, 3, "0501"}};
    for (const Seat& s : expected)
        EXPECT_EQ(StudentProfile::forPc(s.pc, s.firstSession).testNum, QLatin1String(s.testNum));
}

// Every id here is refused for exactly one reason, so each rule of the check is exercised on its
// own.
TEST(StudentProfileTest, IdCheckRefusesMalformedIds) {
    const StudentProfile p = StudentProfile::forPc(1);
    QString wrongDigit = p.id;
    // Only the last digit is moved to the next digit, mod 10, so the id stays well formed but its
    // final digit no longer matches the rest.
    wrongDigit[9] = QChar(u'0' + (p.id.at(9).digitValue() + 1) % 10);
    // The remaining ids are, in order, too short, lowercase in the letter position, a second digit
    // other than 1 or 2, and a letter where the second digit belongs.
    for (const QString& id : {wrongDigit, QStringLiteral("A12345678"), QStringLiteral("a123456789"),
                              QStringLiteral("A323456789"), QStringLiteral("AB23456789")})
        EXPECT_FALSE(StudentProfile::isValidId(id)) << id.toStdString();
    // A known well-formed id must still be accepted, so the check is not simply refusing
    // everything.
    EXPECT_TRUE(StudentProfile::isValidId(QStringLiteral("A123456789")));
}

// Records for 300 profiles are built and checked against a CP950 codec, so names and text must
// survive that encoding.
TEST(ClientMessagesTest, RecordsHaveTheirLayoutsAndSurviveCp950) {
    const TextCodec codec("CP950");
    const QDateTime when(QDate(2024, 5, 14), QTime(10, 30));
    for (int pc = 1; pc <= 300; ++pc) {
        const StudentProfile p = StudentProfile::forPc(pc);
        // The generator is seeded with the PC number, so each PC's drawn score is the same on
        // every run.
        QRandomGenerator random(pc);
        const TypingScore score = TypingScore::draw(random, 0, 100);
        const QString test = ClientMessages::testRecord(p, QStringLiteral("CHN"),
                                                        QStringLiteral("CHN0001"), score, when);
        const QString practice = ClientMessages::practiceRecord(
            p, QStringLiteral("ENG"), QStringLiteral("ENG0002"), score, when);
        const QStringList t = test.split(u'|');
        const QStringList r = practice.split(u'|');
        // The test record has 19 pipe-separated fields and the practice record has 21; the field
        // indices checked below depend on those layouts.
        ASSERT_EQ(t.size(), 19);
        ASSERT_EQ(r.size(), 21);
        EXPECT_EQ(t.at(1), QLatin1String("TestScore"));
        EXPECT_EQ(t.at(4), p.testNum);
        EXPECT_EQ(t.at(5), QLatin1String("CHN0001"));
        EXPECT_EQ(t.at(12).toInt(), score.score);
        EXPECT_EQ(t.at(17), p.hostName);
        EXPECT_EQ(t.at(18), p.session);
        EXPECT_EQ(r.at(1), QLatin1String("TrainScore"));
        EXPECT_EQ(r.at(15).toInt(), score.score);
        bool numeric = false;
        // Field 14 of a practice record must parse as a number; its value is not checked.
        r.at(14).toDouble(&numeric);
        EXPECT_TRUE(numeric) << r.at(14).toStdString();
        EXPECT_EQ(r.at(19).toInt(), p.classSeat);

        const QStringList messages{
            ClientMessages::systemSet(p, true), ClientMessages::enterMode(p, QStringLiteral("CHN")),
            ClientMessages::updateState(p, QStringLiteral("測驗一進行中")),
            ClientMessages::scoreMessage(test), ClientMessages::scoreMessage(practice)};
        for (const QString& message : messages) {
            // Encoding then decoding must return the message unchanged, so every character in it
            // must exist in CP950. Single quotes are refused in every message.
            EXPECT_EQ(codec.decode(codec.encode(message)), message) << message.toStdString();
            EXPECT_FALSE(message.contains(u'\'')) << message.toStdString();
        }
        // The comma counts fix the field counts: 11 for enterMode and 6 for systemSet when its
        // flag is false.
        EXPECT_EQ(ClientMessages::enterMode(p, QStringLiteral("CHN")).count(u','), 10);
        EXPECT_EQ(ClientMessages::systemSet(p, false).count(u','), 5);
    }
}

TEST(SimOptionsTest, RefusesAnythingOutsideLoopbackAndBadValues) {
    const QStringList refused[] = {
        {QStringLiteral("--host"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("--host"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("--host"), QStringLiteral("example.com")},
        {QStringLiteral("--host"), QStringLiteral("::1")},
        {QStringLiteral("--first-address"), QStringLiteral("10.0.0.2")},
        {QStringLiteral("--first-address"), QStringLiteral("127.255.255.250"), QStringLiteral("-n"),
         QStringLiteral("10")},
        {QStringLiteral("--count"), QStringLiteral("0")},
        {QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("--mode"), QStringLiteral("exam")},
        {QStringLiteral("--subject"), QStringLiteral("FRA")},
        {QStringLiteral("--scores"), QStringLiteral("90-60")},
        {QStringLiteral("--misbehave"), QStringLiteral("shout")},
        {QStringLiteral("--duration"), QStringLiteral("5"), QStringLiteral("--spread"),
         QStringLiteral("9")},
        {QStringLiteral("stray")},
        {QStringLiteral("--return-size"), QStringLiteral("12Q")},
        {QStringLiteral("--return-size"), QStringLiteral("5000,,1K")},
        {QStringLiteral("--return-size"), QStringLiteral("2048M")},
        {QStringLiteral("--return-files"), QStringLiteral("0")},
        {QStringLiteral("--student-port"), QStringLiteral("65536")},
        {QStringLiteral("--expect-files"), QStringLiteral("3")},
        {QStringLiteral("--no-control")},
    };
    // The program name is prepended because parse reads a full argument list, as from main.
    for (const QStringList& arguments : refused) {
        const SimOptions::Result result =
            SimOptions::parse(QStringList{QStringLiteral("classroom-sim")} + arguments);
        EXPECT_FALSE(result.config.has_value()) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(result.message.isEmpty());
    }
    // Any 127.x.y.z address and the name localhost must be accepted.
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost"}) {
        const SimOptions::Result result = SimOptions::parse(
            {QStringLiteral("classroom-sim"), QStringLiteral("--host"), QLatin1String(host)});
        EXPECT_TRUE(result.config.has_value()) << host << ": " << result.message.toStdString();
    }
}

// The demo gives 30 PCs, with logins spread over at least 9 s in total, a run of at least 60 s,
// and a positive hold time.
TEST(SimOptionsTest, DemoDefaultsGiveWayToExplicitOptions) {
    const SimOptions::Result demo =
        SimOptions::parse({QStringLiteral("classroom-sim"), QStringLiteral("--demo")});
    ASSERT_TRUE(demo.config.has_value());
    EXPECT_EQ(demo.config->count, 30);
    EXPECT_GE(demo.config->staggerMs * demo.config->count, 9000);
    EXPECT_GE(demo.config->durationMs, 60000);
    EXPECT_GT(demo.config->holdMs, 0);

    // Explicit options override the demo defaults. Duration is given in seconds, so 2.5 becomes
    // 2500 ms.
    const SimOptions::Result small = SimOptions::parse(
        {QStringLiteral("classroom-sim"), QStringLiteral("--demo"), QStringLiteral("-n"),
         QStringLiteral("5"), QStringLiteral("--pace"), QStringLiteral("250"),
         QStringLiteral("--duration"), QStringLiteral("2.5")});
    ASSERT_TRUE(small.config.has_value());
    EXPECT_EQ(small.config->count, 5);
    EXPECT_EQ(small.config->intervalMs, 250);
    EXPECT_EQ(small.config->durationMs, 2500);

    // Without --demo, the pace defaults to 1000 ms, and a single --scores value sets both bounds.
    const SimOptions::Result steady =
        SimOptions::parse({QStringLiteral("classroom-sim"), QStringLiteral("--duration"),
                           QStringLiteral("3"), QStringLiteral("--scores"), QStringLiteral("77")});
    ASSERT_TRUE(steady.config.has_value());
    EXPECT_EQ(steady.config->intervalMs, 1000); // steady load defaults to one report a second
    EXPECT_EQ(steady.config->scoreMin, 77);
    EXPECT_EQ(steady.config->scoreMax, 77);
}

// Office mode takes its own options alongside the shared port and count.
TEST(SimOptionsTest, OfficeTestClientsAndTheirDemo) {
    const SimOptions::Result office = SimOptions::parse(
        {QStringLiteral("classroom-sim"), QStringLiteral("--oa"), QStringLiteral("--port"),
         QStringLiteral("3900"), QStringLiteral("-n"), QStringLiteral("40"),
         QStringLiteral("--oa-mode"), QStringLiteral("OA_Keyin"), QStringLiteral("--expect-papers"),
         QStringLiteral("2"), QStringLiteral("--message"), QStringLiteral("老師好:64")});
    ASSERT_TRUE(office.config.has_value()) << office.message.toStdString();
    EXPECT_TRUE(office.config->office);
    EXPECT_EQ(office.config->port, 3900);
    EXPECT_EQ(office.config->count, 40);
    EXPECT_EQ(office.config->officeMode, QStringLiteral("OA_Keyin"));
    EXPECT_EQ(office.config->expectPapers, 2);
    EXPECT_EQ(office.config->officeMessage, QStringLiteral("老師好:64"));
    EXPECT_EQ(office.config->officeListenPort, -1); // the PCs wait for calls at the same port

    const SimOptions::Result demo = SimOptions::parse(
        {QStringLiteral("classroom-sim"), QStringLiteral("--oa"), QStringLiteral("--demo")});
    ASSERT_TRUE(demo.config.has_value());
    EXPECT_EQ(demo.config->count, 30);
    EXPECT_EQ(demo.config->expectPapers, 0); // until the console ends
    EXPECT_FALSE(demo.config->officeMessage.isEmpty());
    EXPECT_GT(demo.config->messagePcs, 0);

    // Office mode still refuses a host outside loopback.
    const SimOptions::Result outside =
        SimOptions::parse({QStringLiteral("classroom-sim"), QStringLiteral("--oa"),
                           QStringLiteral("--host"), QStringLiteral("10.0.0.1")});
    EXPECT_FALSE(outside.config.has_value());
}

// With only a file count, each file defaults to 5000 bytes. K and M are powers of 1024, and the
// case of the suffix does not matter. A size list shorter than the count repeats in turn, so "0,7"
// over 5 files gives 0,7,0,7,0. No options gives no returned files.
TEST(SimOptionsTest, ReturnedFileSizesAndFileRoles) {
    struct Case {
        QStringList arguments;
        QList<qint64> sizes;
    };
    const Case cases[] = {
        {{QStringLiteral("--return-files"), QStringLiteral("3")}, {5000, 5000, 5000}},
        {{QStringLiteral("--return-size"), QStringLiteral("1K,1M,20m")},
         {1024, 1024 * 1024, 20 * 1024 * 1024}},
        {{QStringLiteral("--return-files"), QStringLiteral("5"), QStringLiteral("--return-size"),
          QStringLiteral("0,7")},
         {0, 7, 0, 7, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const SimOptions::Result result =
            SimOptions::parse(QStringList{QStringLiteral("classroom-sim")} + c.arguments);
        ASSERT_TRUE(result.config.has_value()) << result.message.toStdString();
        EXPECT_EQ(result.config->returnSizes, c.sizes) << c.arguments.join(u' ').toStdString();
    }

    // --no-control, which is refused alone, is accepted together with a receive directory and the
    // related receive options.
    const SimOptions::Result receiving = SimOptions::parse(
        {QStringLiteral("classroom-sim"), QStringLiteral("--no-control"),
         QStringLiteral("--receive-dir"), QStringLiteral("/tmp/in"),
         QStringLiteral("--student-port"), QStringLiteral("0"), QStringLiteral("--receive-settle"),
         QStringLiteral("0"), QStringLiteral("--expect-files"), QStringLiteral("2")});
    ASSERT_TRUE(receiving.config.has_value()) << receiving.message.toStdString();
    EXPECT_FALSE(receiving.config->control);
    EXPECT_EQ(receiving.config->receiveDir, QLatin1String("/tmp/in"));
    EXPECT_EQ(receiving.config->studentPort, 0);
    EXPECT_EQ(receiving.config->receiveSettleMs, 0);
    EXPECT_EQ(receiving.config->expectFiles, 2);
    // These are the ports and settle time used when no options are given.
    const SimOptions::Result defaults = SimOptions::parse({QStringLiteral("classroom-sim")});
    ASSERT_TRUE(defaults.config.has_value());
    EXPECT_TRUE(defaults.config->control);
    EXPECT_EQ(defaults.config->studentPort, 580);
    EXPECT_EQ(defaults.config->filesPort, 700);
    EXPECT_EQ(defaults.config->receiveSettleMs, 25);
}

// Returned files can be rebuilt from the seed, the PC and the file number alone, whether they
// are produced in pieces or whole, and every PC's file differs.
TEST(ReturnContentTest, PiecesMatchTheWholeAndFilesDiffer) {
    // The content depends only on the seed, the PC and the file number, here 7, 3 and 2.
    const QByteArray whole = ReturnContent::bytes(7, 3, 2, 5000);
    ASSERT_EQ(whole.size(), 5000);
    ReturnContent pieces(7, 3, 2);
    QByteArray joined;
    // The piece sizes add up to 5000, and a zero-size piece returns nothing, so the joined pieces
    // must equal the whole.
    for (qint64 piece : {1, 3, 1023, 0, 2000, 1973})
        joined += pieces.next(piece);
    EXPECT_EQ(joined, whole);
    // Changing any one of the PC, the file number or the seed must change the bytes.
    EXPECT_NE(ReturnContent::bytes(7, 4, 2, 5000), whole);
    EXPECT_NE(ReturnContent::bytes(7, 3, 1, 5000), whole);
    EXPECT_NE(ReturnContent::bytes(8, 3, 2, 5000), whole);
    // The file name comes from the PC's seat number, 0105 for PC 5, together with the file number.
    EXPECT_EQ(ReturnContent::fileName(StudentProfile::forPc(5), 2),
              QStringLiteral("0105_測驗2.dat"));
}

} // namespace
