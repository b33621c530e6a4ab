/*
 * Builds the hand-in traffic that the score tests send: the acknowledgement text, a typing-test
 * record as a field list, and the tagged message that carries it. It also holds the fixture
 * helpers that log a PC in, file a score and check its reply, or expect a refusal. loggedInPc
 * starts the server on first use, so a test may call it before anything else.
 */
#include "ScoreFilingFixture.h"

#include <QTest>

namespace scorefiling {
// The single text that both fileScore's default reply and the tests' waits compare against, so it
// must match what the server sends byte for byte.
QString received() {
    return QStringLiteral("[ServerReciviedScore] 已收到成績");
}

// Nineteen fields in a fixed order that the tests index into directly: 2 is the ID, 5 the paper,
// 12 the score, 14 the subtract score and 17 the PC name. Reordering them breaks every such index.
QStringList typingTest(const QString& name, const QString& score, const QString& subtract) {
    return {QStringLiteral("OA_Keyin"),
            QStringLiteral("TestScore"),
            QStringLiteral("A123456789"),
            name,
            QStringLiteral("0107"),
            QStringLiteral("CHN001"),
            QStringLiteral("CHN"),
            QStringLiteral("80"),
            QStringLiteral("1"),
            QStringLiteral("90"),
            QStringLiteral("2"),
            QStringLiteral("2024/05/01"),
            score,
            QStringLiteral("3"),
            subtract,
            QStringLiteral("錯,字"),
            QStringLiteral("別"),
            QStringLiteral("PC-7"),
            QStringLiteral("01")};
}

// The message carries no terminator, so several messages can be concatenated into one write, as
// ScoresHandedInTogetherKeepEachPcsOrder does.
QString scoreMessage(const QStringList& fields) {
    return QStringLiteral("[ScoreSendFromClient] ") + fields.join(QLatin1Char('|'));
}
} // namespace scorefiling

// The round trip after systemSet makes the registration settled before the caller sends any score.
TestClient& ScoreFilingTest::loggedInPc() {
    if (!server)
        startServer();
    TestClient& pc = connectPc();
    pc.send(systemSet(QStringLiteral("陳小明"), 7));
    EXPECT_TRUE(pc.roundTrip());
    return pc;
}

// Fails when anything was read ahead of the reply, so a stray message before the acknowledgement
// counts as failure, not only a missing reply.
bool ScoreFilingTest::fileScore(TestClient& pc, const QStringList& fields, const QString& reply) {
    pc.send(scorefiling::scoreMessage(fields));
    QString before;
    return pc.waitFor(reply, &before) && before.isEmpty();
}

// The address is 127.0.2.(records + 1); for example, records 3 connects from 127.0.2.4. The record
// count in the table is cumulative, so callers pass 1, 2, 3 and so on across one test.
void ScoreFilingTest::expectRefused(const QStringList& fields, int records) {
    TestClient& pc = connectPc(QStringLiteral("127.0.2.%1").arg(records + 1));
    pc.send(scorefiling::scoreMessage(fields));
    EXPECT_TRUE(pc.waitForClosed());
    EXPECT_EQ(pc.unread(), QString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return errorRecords(QStringLiteral("Wsk1_DataArrival_Err")) == records; }, 10000));
}
