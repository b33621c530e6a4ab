/*
 * Runs the score-monitor program's import command as a child process on the fixture's database.
 * Each test checks its exit code, the report on standard output, the refusal on standard error,
 * the duplicates file it writes in the drive directory and the rows it stores. SetUp writes an ini
 * in the data directory so the drive path points at the fixture's driveDir. run() prepends
 * --data-dir and expects a normal exit. importArguments holds the test-mode CHN arguments most
 * cases share.
 */
#include "ProgramRun.h"
#include "ReviewFixture.h"

#include "store/TextCodec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// `score-monitor import ...` run as a separate program without a display, as a school's script
// runs it, on the test's database.
class ImportCommandTest : public ReviewFixture {
protected:
    using Finished = programrun::Finished;

    void SetUp() override {
        ReviewFixture::SetUp();
        QFile ini(QDir(dataDir()).filePath("score-monitor.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The program reads its drive path from this [paths] entry, so the file must exist before
        // any run.
        ini.write("[paths]\ndrive=" + driveDir().toUtf8() + "\n");
    }

    // A non-empty dir replaces the data directory. The finished and crashed checks apply to every
    // run, so a hang or crash fails the test even where the exit code is not examined.
    Finished run(const QStringList& arguments, const QString& dir = QString()) {
        const Finished result =
            programrun::run(QStringLiteral(SCORE_MONITOR_BIN),
                            QStringList{"--data-dir", dir.isEmpty() ? dataDir() : dir} + arguments);
        EXPECT_TRUE(result.finished);
        EXPECT_FALSE(result.crashed);
        return result;
    }

    QStringList importArguments(const QStringList& extra) const {
        return QStringList{"import", "--mode", "test", "--subject", "CHN"} + extra;
    }
};

// The stored row matches the fixture's default score (王小明, A123456789, seat 0105), so that score
// comes back as a duplicate. The session 02 score is outside --session 01, leaving one new score
// and one duplicate.
TEST_F(ImportCommandTest, ImportsTheSessionAndReportsItsDuplicates) {
    exec("INSERT INTO TestScore_Collection (StuName, ID, TestNum, score, Keyin, Serial) "
         "VALUES ('王小明', 'A123456789', '0105', 95, '倉頡', '01')");
    addTestScore({});
    TestScore other;
    other.name = "林怡君";
    other.id = "F223456789";
    other.testNum = "0106";
    addTestScore(other);
    TestScore otherSession = other;
    otherSession.session = "02";
    otherSession.testNum = "0201";
    addTestScore(otherSession);

    const Finished result = run(importArguments({"--session", "01"}));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString path = QDir(driveDir()).filePath("CHN_場次01重覆匯入資料.txt");
    EXPECT_EQ(result.out,
              "匯入成功筆數：1\n匯入重覆筆數：1\n場次 01 重覆匯入資料已儲存至" + path + "\n");
    // The duplicates file is CP950 text with CRLF line ends and a blank line after the header and
    // after each row. It carries the temporary score (80), not the stored 95.
    EXPECT_EQ(readFile(path), TextCodec::cp950().encode(
                                  "身分證字號,姓名,場次座號,試卷編號,覆核成績,覆核錯誤率\r\n\r\n"
                                  "A123456789,王小明,0105,CHN0001,80,2\r\n\r\n"));
    // The earlier row stays first and only 林怡君 is added; Serial holds the session.
    const QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1]["StuName"].toString(), "林怡君");
    EXPECT_EQ(stored[1]["Serial"].toString(), "01");
    // Nothing of the temporary table is ticked or removed by an import.
    EXPECT_EQ(count("SELECT * FROM Temp_TestScore_Collection WHERE Selected = 0"), 3);

    // Without --session every session counts, and the target names both the Serial and the file.
    // Of the three temporary scores, two now repeat stored ones and one is new.
    const Finished custom = run(importArguments({"--target", "大會考_資一甲"}));
    EXPECT_EQ(custom.exitCode, 0) << custom.err.toStdString();
    EXPECT_TRUE(custom.out.startsWith("匯入成功筆數：1\n匯入重覆筆數：2\n"))
        << custom.out.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(driveDir()).filePath("CHN_場次大會考_資一甲重覆匯入資料.txt")));
}

// Two scores at the default seat 0105 refuse the whole import with exit 1: nothing on standard
// output and nothing stored.
TEST_F(ImportCommandTest, ARepeatedSeatNumberRefusesTheWholeImport) {
    addTestScore({});
    TestScore second;
    second.name = "林怡君";
    addTestScore(second);
    const Finished result = run(importArguments({"--session", "01"}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("發現重覆場次座號 2 筆,重覆場次座號為「0105」"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
}

// The refusal quotes the seat number as stored, leading space included.
TEST_F(ImportCommandTest, ASeatNumberThatIsNoneRefusesTheWholeImport) {
    TestScore faulty;
    faulty.testNum = " 7";
    addTestScore({});
    addTestScore(faulty);
    const Finished result = run(importArguments({"--session", "01"}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("場次座號「 7」不正確，共 1 筆")) << result.err.toStdString();
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
}

// Practice mode accepts the subject in lower case and stores the score in Chn_Homescore with the
// target as Serial.
TEST_F(ImportCommandTest, PracticeScoresGoToTheBatchLabel) {
    addPracticeScore({});
    const Finished result = run({"import", "--mode", "practice", "--subject", "chn", "--class",
                                 "資一甲", "--target", "資一甲_梯次3"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "匯入成功筆數：1\n匯入重覆筆數：0\n");
    const QList<QVariantMap> stored = rowsOf("Chn_Homescore");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["Serial"].toString(), "資一甲_梯次3");
}

// Each case must fail with exit 1 and a standard-error text naming its problem: a missing --mode,
// an unknown subject, --class in test mode, neither session nor target, a target with a path, a
// session without scores, and a stray argument.
TEST_F(ImportCommandTest, BadRequestsAreRefusedAndFailuresSaySo) {
    addTestScore({});
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"import", "--subject", "CHN", "--session", "01"}, 1, "--mode"},
        {{"import", "--mode", "test", "--subject", "KOR", "--session", "01"}, 1, "--subject"},
        {importArguments({"--class", "資一甲"}), 1, "--class"},
        {importArguments({}), 1, "--target"},
        {importArguments({"--session", "01", "--target", "../外面"}), 1, "場次名稱「../外面」"},
        {importArguments({"--session", "09"}), 1, "沒有符合條件的成績"},
        {importArguments({"--session", "01", "extra"}), 1, "extra"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        const Finished result = run(testCase.arguments);
        EXPECT_EQ(result.exitCode, testCase.exitCode);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(testCase.says)))
            << result.err.toStdString();
    }
    // No refusal stored a score or wrote a file into the drive directory.
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
    EXPECT_TRUE(QDir(driveDir()).isEmpty());

    QTemporaryDir empty;
    // A data directory without a database gives exit 2 and points to --init-db.
    const Finished missing = run(importArguments({"--session", "01"}), empty.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("--init-db")) << missing.err.toStdString();
}
