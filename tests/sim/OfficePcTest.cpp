#include "classroom-sim/OfficePc.h"
#include "store/TextCodec.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

// One office-test client against a console played by the test: the greeting, the login with
// its client tag, the paper confirmed; a paper that comes before the school's name ends the PC's
// run once, and the late answer does not bring it back.
TEST(OfficePcTest, ConfirmsThePaperAndStaysDoneWhenTheSchoolAnswersLate) {
    QTcpServer console;
    ASSERT_TRUE(console.listen(QHostAddress(QHostAddress::LocalHost), 0));
    ScenarioConfig config;
    config.office = true;
    config.port = console.serverPort();
    config.firstAddress = QHostAddress(QStringLiteral("127.0.0.2"));
    config.officeListenPort = 0;
    const TextCodec codec;
    OfficePc pc(config, 1, codec);
    QSignalSpy finished(&pc, &OfficePc::finished);
    pc.start();
    ASSERT_TRUE(console.waitForNewConnection(10000));
    QTcpSocket* link = console.nextPendingConnection();
    QByteArray heard;
    const auto hear = [&](const QByteArray& text) {
        return QTest::qWaitFor(
            [&] {
                heard += link->readAll();
                return heard.contains(text);
            },
            10000);
    };
    link->write(codec.encode(QStringLiteral("[ConnectionMode] LinkCondi=False")));
    ASSERT_TRUE(hear("[AskSchoolCod] "));
    EXPECT_TRUE(
        heard.startsWith(codec.encode(QStringLiteral("[EnterMode] OA_CAI,") + pc.clientTag())));
    EXPECT_EQ(pc.clientTag().split(u',').value(0), QStringLiteral("PC-01"));

    link->write(codec.encode(QStringLiteral(
        "[GetTestData] W03-0001|W01 運動會邀請函|W01|100|Word|2025/01/02 03:04:05")));
    ASSERT_TRUE(hear("[GetTestDataSuccess] W03-0001"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(pc.stage(), OfficePc::Stage::Done);

    link->write(codec.encode(QStringLiteral("[SchoolName] 市立高中,123456")));
    link->write(codec.encode(QStringLiteral("[ReportComputerName] ")));
    ASSERT_TRUE(hear("[ComputerName] PC-01"));
    EXPECT_EQ(pc.stage(), OfficePc::Stage::Done);
    pc.stop();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(pc.result().papers, 1);
    EXPECT_EQ(pc.result().namesReported, 1);
}
