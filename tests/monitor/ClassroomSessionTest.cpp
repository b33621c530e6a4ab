#include "ScenarioRunner.h"
#include "ServerFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Whole simulated classrooms against the console's server in both collection modes: every PC
// logs in from its own loopback address, reports progress, asks to hand in and hands in.
class ClassroomSession : public ServerFixture {
protected:
    int run(bool practice, int pcs, bool office = false) {
        context.mode.testMode = !practice;
        startServer();
        ScenarioConfig config;
        config.port = server->controlPort();
        config.count = pcs;
        config.test = !practice;
        config.officeScores = office;
        config.updates = 3;
        config.holdMs = 0;
        ScenarioRunner runner(config);
        QSignalSpy finished(&runner, &ScenarioRunner::finished);
        QString error;
        EXPECT_TRUE(runner.start(&error)) << error.toStdString();
        EXPECT_TRUE(finished.wait(60000));
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }
};

TEST_F(ClassroomSession, FortyPcsPracticeEveryScoreFiledAsPractice) {
    EXPECT_EQ(run(true, 40), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT DISTINCT LocalHostName FROM Temp_Homescore")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE memos = '手動繳交完成'")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Personal_Collection")), 40);
}

TEST_F(ClassroomSession, FortyPcsTestEveryScoreFiledUnderItsSession) {
    EXPECT_EQ(run(false, 40), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT DISTINCT TestNum FROM Temp_TestScore_Collection")), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE score IS NOT NULL")), 40);
}

// Office-test PCs hand in on the control channel while an office collection runs: each kind into
// its own table, one row per PC, the typing tables untouched.
TEST_F(ClassroomSession, OfficePcsHandInIntoTheOfficeTables) {
    const struct {
        bool practice;
        const char* subMode;
        QString table;
    } cases[] = {{false, "OA_Test", QStringLiteral("Temp_STD_TestScore_Collection")},
                 {true, "OA_Train", QStringLiteral("Temp_STD_SCORE_Collection")}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.subMode);
        context.mode.workMode = WorkMode::office();
        context.mode.subMode = QString::fromLatin1(test.subMode);
        EXPECT_EQ(run(test.practice, 12, true), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM ") + test.table), 12);
        EXPECT_EQ(count(QStringLiteral("SELECT DISTINCT LocalHostName FROM ") + test.table), 12);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 0);
}
