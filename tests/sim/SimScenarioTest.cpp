/*
 * Runs a ScenarioRunner that plays a classroom of PCs against a ReferenceResponder on localhost,
 * then checks both the runner's SimReport and what the responder stored or recorded.
 * startResponder must come before classroom(), because classroom() takes its port from the
 * responder. Every scoreStored signal is appended to m_scores as it arrives. run() blocks until
 * the runner's finished signal, for up to 60 s, and keeps the report whatever the outcome. Tests
 * that loop over cases start a new responder on each pass and clear m_scores themselves, because
 * the fixture is not rebuilt between passes.
 */
#include "classroom-sim/ClientMessages.h"
#include "classroom-sim/ScenarioRunner.h"

#include "ReferenceResponder.h"

#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A classroom played against the reference responder, all on this thread.
class SimScenarioTest : public ::testing::Test {
protected:
    // Replaces any earlier responder, so each pass of a loop gets fresh counters and recordings,
    // and port 0 lets the system pick a free port. testMode sets whether the responder accepts
    // test or practice scores, as the refused-handshake test shows. record keeps every message for
    // received(). settleMs is the quiet time that ends a message.
    void startResponder(bool testMode, bool record = false, int settleMs = 25) {
        ReferenceResponder::Options options;
        options.testMode = testMode;
        options.recordMessages = record;
        options.settleMs = settleMs;
        m_responder = std::make_unique<ReferenceResponder>(options);
        QString error;
        ASSERT_TRUE(m_responder->listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        // Each stored score's peer address and split fields are appended in arrival order; later
        // tests index these fields by position.
        QObject::connect(m_responder.get(), &ReferenceResponder::scoreStored,
                         [this](const QString& peer, const QStringList& fields) {
                             m_scores.push_back({peer, fields});
                         });
    }

    ScenarioConfig classroom(int count) const {
        ScenarioConfig config;
        // With no responder the port is 0; a test that runs its own server sets the port
        // afterwards.
        config.port = m_responder ? m_responder->port() : 0;
        config.count = count;
        return config;
    }

    // Runs the scenario to its end and returns the exit code.
    int run(const ScenarioConfig& config) {
        ScenarioRunner runner(config);
        // The spy exists before start(), so a finished signal sent during start() is still
        // counted. This is also why the next check tests count() before wait(), which would
        // otherwise wait for a second emission.
        QSignalSpy finished(&runner, &ScenarioRunner::finished);
        QString error;
        EXPECT_TRUE(runner.start(&error)) << error.toStdString();
        EXPECT_TRUE(finished.count() > 0 || finished.wait(60000));
        m_report = runner.report();
        // -1 means finished never came; otherwise the first argument of the first emission is the
        // exit code.
        return finished.isEmpty() ? -1 : finished.at(0).at(0).toInt();
    }

    // One captured scoreStored emission: the sender's address and the record split into fields.
    struct StoredScore {
        QString peer;
        QStringList fields;
    };

    std::unique_ptr<ReferenceResponder> m_responder;
    std::vector<StoredScore> m_scores;
    SimReport m_report;
};

TEST_F(SimScenarioTest, TestSessionOfFortyPcsHandsInEveryScoreFromItsOwnAddress) {
    startResponder(true);
    ScenarioConfig config = classroom(40);
    config.updates = 10;
    ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();

    EXPECT_EQ(m_report.done, 40);
    EXPECT_EQ(m_report.handedIn, 40);
    EXPECT_EQ(m_report.repliesMissing(), 0);
    EXPECT_EQ(m_report.repliesExpected, 40 * 4);
    EXPECT_EQ(m_report.updatesSent, 400);
    for (Phase phase : {Phase::Connect, Phase::Login, Phase::Handshake, Phase::Score})
        EXPECT_EQ(m_report.stats(phase).count(), 40) << phaseName(phase).toStdString();
    EXPECT_EQ(m_responder->counters().updates, 400);

    ASSERT_EQ(m_scores.size(), 40u);
    QSet<QString> peers;
    QSet<QString> hosts;
    double sum = 0;
    for (const StoredScore& score : m_scores) {
        // A test record has 19 fields; field 17 must differ per PC, and field 12 is the score that
        // adds up to the report's scoreSum.
        EXPECT_EQ(score.fields.size(), 19);
        EXPECT_EQ(score.fields.at(1), QLatin1String("TestScore"));
        peers.insert(score.peer);
        hosts.insert(score.fields.at(17));
        sum += score.fields.at(12).toDouble();
    }
    EXPECT_EQ(peers.size(), 40);
    EXPECT_TRUE(peers.contains(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(peers.contains(QStringLiteral("127.0.0.41")));
    EXPECT_EQ(hosts.size(), 40);
    EXPECT_DOUBLE_EQ(m_report.scoreSum, sum);
}

TEST_F(SimScenarioTest, PracticeSessionSendsPracticeRecords) {
    startResponder(false);
    ScenarioConfig config = classroom(40);
    // A practice run needs a responder out of test mode; the subject code shows up in field 5 as
    // ENG0001, and the record has 21 fields instead of 19.
    config.test = false;
    config.subject = QStringLiteral("ENG");
    ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();
    ASSERT_EQ(m_scores.size(), 40u);
    for (const StoredScore& score : m_scores) {
        EXPECT_EQ(score.fields.size(), 21);
        EXPECT_EQ(score.fields.at(1), QLatin1String("TrainScore"));
        EXPECT_EQ(score.fields.at(5), QLatin1String("ENG0001"));
    }
}

TEST_F(SimScenarioTest, EveryWriteStyleDeliversTheSameMessages) {
    struct Style {
        const char* name;
        bool merge;
        bool split;
        int gapMs;
    };
    // merge joins messages into fewer writes, split writes one byte at a time, and gapMs spaces
    // those single writes apart.
    const Style styles[] = {{"plain", false, false, 0},
                            {"merged", true, false, 0},
                            {"single bytes at once", false, true, 0},
                            {"single bytes 1 ms apart", false, true, 1},
                            {"merged single bytes", true, true, 1}};
    for (const Style& style : styles) {
        SCOPED_TRACE(style.name);
        // A message's last field has nothing to end it but the quiet time: bytes written one by
        // one must not look quiet when the busy machine holds the writer back for a moment.
        startResponder(true, true, style.split ? 1000 : 25);
        ScenarioConfig config = classroom(3);
        config.merge = style.merge;
        config.splitBytes = style.split;
        config.splitGapMs = style.gapMs;
        ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();

        // std::map groups the recorded texts by sender address and keeps each sender's arrival
        // order.
        std::map<QString, QStringList> byPeer;
        for (const ReferenceResponder::Received& received : m_responder->received())
            byPeer[received.peer] << received.text;
        ASSERT_EQ(byPeer.size(), 3u);
        for (int pc = 1; pc <= 3; ++pc) {
            const StudentProfile p = StudentProfile::forPc(pc);
            // PC n sits at 127.0.0.(n+1), the same rule the first test checks with .2 and .41.
            const QStringList& got = byPeer[QStringLiteral("127.0.0.%1").arg(pc + 1)];
            const QStringList expected{
                ClientMessages::systemSet(p, false),
                ClientMessages::systemSet(p, true),
                ClientMessages::enterMode(p, QStringLiteral("CHN")),
                ClientMessages::updateState(p, QStringLiteral("準備進行測驗一")),
                ClientMessages::updateState(p, QStringLiteral("測驗一進行中")),
                ClientMessages::updateState(p, QStringLiteral("測驗完畢")),
                ClientMessages::readyToSendScore(true)};
            // The expected list plus one score message; that message's body varies, so only its
            // prefix is checked below.
            ASSERT_EQ(got.size(), expected.size() + 1) << got.join(u'\n').toStdString();
            EXPECT_EQ(got.mid(0, expected.size()), expected);
            EXPECT_TRUE(got.last().startsWith(QStringLiteral("[ScoreSendFromClient] OA_Keyin|")));
        }
        // m_scores is a fixture member that lives across passes; clearing it keeps each style's
        // scores separate.
        m_scores.clear();
    }
}

TEST_F(SimScenarioTest, RefusedHandshakeFailsTheRunWithTheConsoleReason) {
    startResponder(false);
    const ScenarioConfig config = classroom(4); // test scores to a practice collection
    // classroom() leaves the config in test mode while the responder takes practice scores, so all
    // 4 handshakes are refused. The run exits with 1, and the first failure carries the
    // responder's reason text.
    EXPECT_EQ(run(config), 1);
    EXPECT_EQ(m_report.failed, 4);
    EXPECT_EQ(m_report.handedIn, 0);
    ASSERT_FALSE(m_report.failures.isEmpty());
    EXPECT_TRUE(
        m_report.failures.first().contains(QStringLiteral("教師端收錄練習成績，並非測驗成績")))
        << m_report.failures.first().toStdString();
    EXPECT_TRUE(m_scores.empty());
}

TEST_F(SimScenarioTest, MissingReplyOrAbsentConsoleFailsTheRun) {
    // A console that greets and then never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Each accepted socket gets one greeting and is never answered, so every PC stalls waiting for
    // its login reply.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            socket->write("[ConnectionMode] Survora");
    });
    ScenarioConfig config = classroom(2);
    config.port = silent.serverPort();
    // A 300 ms timeout keeps the stalled logins short; each of the 2 PCs adds one missing reply
    // and one failure.
    config.timeoutMs = 300;
    EXPECT_EQ(run(config), 1);
    EXPECT_EQ(m_report.repliesMissing(), 2);
    ASSERT_EQ(m_report.failures.size(), 2);
    EXPECT_TRUE(m_report.failures.first().contains(QStringLiteral("no login reply")))
        << m_report.failures.first().toStdString();

    // After close() nothing listens on this port, so the second run fails at connect for both PCs.
    const quint16 closedPort = silent.serverPort();
    silent.close();
    config.port = closedPort;
    EXPECT_EQ(run(config), 1);
    EXPECT_EQ(m_report.failed, 2);
    EXPECT_TRUE(m_report.failures.first().contains(QStringLiteral("cannot connect")))
        << m_report.failures.first().toStdString();
}

TEST_F(SimScenarioTest, MisbehavingPcsReconnectAndStillHandIn) {
    struct Case {
        ScenarioConfig::Misbehaviour kind;
        const char* name;
        bool consoleMustClose;
    };
    const Case cases[] = {{ScenarioConfig::Misbehaviour::Garbage, "garbage", true},
                          {ScenarioConfig::Misbehaviour::Oversize, "oversize", true},
                          {ScenarioConfig::Misbehaviour::Disconnect, "disconnect", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startResponder(true);
        ScenarioConfig config = classroom(5);
        config.misbehaviour = c.kind;
        // 2 of the 5 PCs misbehave and reconnect once each, so the responder counts 5 + 2 = 7
        // connections but still only 5 scores. For garbage and oversize the console closes the
        // link; for disconnect the PC drops it itself, so closedByConsole is not checked.
        config.misbehavers = 2;
        ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();
        EXPECT_EQ(m_report.misbehaved, 2);
        EXPECT_EQ(m_report.handedIn, 5);
        if (c.consoleMustClose) {
            EXPECT_EQ(m_report.closedByConsole, 2);
        }
        EXPECT_EQ(m_responder->counters().scores, 5);
        EXPECT_EQ(m_responder->counters().connections, 7);
        m_scores.clear();
    }
}

TEST_F(SimScenarioTest, SteadyLoadReportsAtItsPaceAndTimesTheProbes) {
    startResponder(true);
    ScenarioConfig config = classroom(10);
    // 1500 ms at one report every 100 ms gives about 15 reports per PC; with probeEvery 3 each PC
    // should time at least 2 probes.
    config.durationMs = 1500;
    config.intervalMs = 100;
    config.probeEvery = 3;
    ASSERT_EQ(run(config), 0) << m_report.toText().toStdString();
    EXPECT_EQ(m_report.handedIn, 10);
    // About 15 reports per PC; probes hold a PC back a little, so allow a wide margin.
    EXPECT_GE(m_report.updatesSent, 10 * 8);
    EXPECT_LE(m_report.updatesSent, 10 * 17);
    EXPECT_GE(m_report.stats(Phase::Probe).count(), 10 * 2);
}

} // namespace
