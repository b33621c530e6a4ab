/*
 * Exercises ScoreImport::run, which moves ticked collected rows into the permanent tables and
 * lists the rows it does not take in a CP950 file on the drive folder. Test rows are matched to
 * stored ones by student and exact seat within one subject, whatever their session; practice rows
 * are matched by student within one batch. A strictly higher score replaces the stored row, and an
 * equal or lower one becomes a duplicate. A failure throws ScoreImport::Failure and leaves neither
 * stored rows nor a file. The fixture builds requests, ticks every row around a run and inserts
 * stored rows directly.
 */
#include "ReviewFixture.h"

#include "grids/ReviewQuery.h"
#include "logic/review/DuplicatesFile.h"
#include "logic/review/ScoreImport.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Importsub on its own: what lands in the permanent tables and in the duplicates file.
class ScoreImportTest : public ReviewFixture {
protected:
    ScoreImport::Request request(bool testMode, const QString& subject, const QString& label,
                                 const QString& fileLabel = QString()) const {
        ScoreImport::Request request;
        request.testMode = testMode;
        request.subject = subject;
        request.label = label;
        // isNull tells an omitted fileLabel, which then follows label, from an explicitly empty
        // one, which is kept.
        request.fileLabel = fileLabel.isNull() ? label : fileLabel;
        request.driveDir = driveDir();
        return request;
    }

    // Imports every collected row of the subject, as if all were ticked.
    ScoreImport::Result importAll(const ScoreImport::Request& request) {
        // Ticking goes through SQL, so run receives the rows through ReviewQuery::ticked just as
        // the window passes them, and they are unticked afterwards.
        exec(
            QStringLiteral("UPDATE %1 SET Selected = 1").arg(ReviewQuery::table(request.testMode)));
        const ScoreImport::Result result =
            ScoreImport::run(request, ReviewQuery::ticked(request.testMode, request.subject));
        exec(
            QStringLiteral("UPDATE %1 SET Selected = 0").arg(ReviewQuery::table(request.testMode)));
        return result;
    }

    void storeTestScore(const QString& name, const QString& id, const QString& testNum,
                        double score, const QString& serial,
                        const QString& keyin = QStringLiteral("倉頡")) {
        // Only six columns are written, so the others, such as Tno, stay NULL in a stored row.
        exec(QStringLiteral("INSERT INTO TestScore_Collection (StuName, ID, TestNum, score, Keyin, "
                            "Serial) VALUES (?, ?, ?, ?, ?, ?)"),
             {name, id, testNum, score, keyin, serial});
    }

    QString cp950(const QString& text) const {
        // A missing file decodes from an empty array.
        return TextCodec::cp950().decode(readFile(QDir(driveDir()).filePath(text)));
    }
};

TEST_F(ScoreImportTest, TheBetterOfTwoRowsOfOneStudentAndSeatIsTakenTheOtherIsADuplicate) {
    TestScore lower;
    lower.score = 80;
    TestScore higher;
    higher.score = 90.5;
    addTestScore(lower);
    addTestScore(higher);
    // Both rows have the same student and seat: 90.5 is kept and 80 is listed. Each line of the
    // file, the header included, is followed by a blank line.
    const ScoreImport::Result result = importAll(request(true, "CHN", "01"));
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.duplicates, 1);
    const QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0]["score"].toDouble(), 90.5);
    EXPECT_EQ(result.duplicatesPath,
              QDir(driveDir()).filePath(QStringLiteral("CHN_場次01重覆匯入資料.txt")));
    EXPECT_EQ(readFile(result.duplicatesPath),
              TextCodec::cp950().encode(
                  QStringLiteral("身分證字號,姓名,場次座號,試卷編號,覆核成績,覆核錯誤率\r\n\r\n"
                                 "A123456789,王小明,0105,CHN0001,80,2\r\n\r\n")));
}

TEST_F(ScoreImportTest, AnEqualScoreIsADuplicateAndABetterOneReplacesTheStoredRow) {
    storeTestScore("王小明", "A123456789", "0105", 80, "01");
    addTestScore({});
    // 80 against a stored 80 is not better, so it is a duplicate and the stored row stays as it
    // was, with Tno still NULL.
    ScoreImport::Result result = importAll(request(true, "CHN", "01"));
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_DOUBLE_EQ(rowsOf("TestScore_Collection")[0]["score"].toDouble(), 80);
    EXPECT_TRUE(rowsOf("TestScore_Collection")[0]["Tno"].isNull());

    exec("UPDATE Temp_TestScore_Collection SET Score = 80.5");
    // 80.5 beats 80 and replaces the row, bringing Tno with it. With no duplicates, no file is
    // written and the path is empty.
    result = importAll(request(true, "CHN", "01"));
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.duplicates, 0);
    EXPECT_TRUE(result.duplicatesPath.isEmpty());
    const QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0]["score"].toDouble(), 80.5);
    EXPECT_EQ(stored[0]["Tno"].toString(), "CHN0001");
}

TEST_F(ScoreImportTest, ASeatHeldInAnotherSessionIsMatchedAndTakesTheNewSession) {
    storeTestScore("王小明", "A123456789", "0105", 70, "01");
    TestScore better;
    better.session = "02";
    better.score = 85;
    addTestScore(better);
    // The stored row is in session 01, yet it matches. 85 beats 70, so the row is replaced and its
    // Serial becomes 02.
    ScoreImport::Result result = importAll(request(true, "CHN", "02"));
    EXPECT_EQ(result.imported, 1);
    QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["Serial"].toString(), "02");
    EXPECT_DOUBLE_EQ(stored[0]["score"].toDouble(), 85);

    exec("DELETE FROM Temp_TestScore_Collection");
    TestScore worse = better;
    worse.session = "03";
    worse.score = 60;
    addTestScore(worse);
    // 60 loses to the stored 85, so session 03 only adds a duplicate and Serial stays 02.
    result = importAll(request(true, "CHN", "03"));
    EXPECT_EQ(result.duplicates, 1);
    stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["Serial"].toString(), "02");
}

TEST_F(ScoreImportTest, SeatNumbersAndSubjectsAreMatchedExactly) {
    TestScore padded;
    padded.testNum = "05";
    TestScore bare = padded;
    bare.testNum = "5";
    addTestScore(padded);
    addTestScore(bare);
    // The same student and seat in another subject is another score.
    storeTestScore("王小明", "A123456789", "05", 99, "01", "ENG");
    storeTestScore("王小明", "A123456789", "5", 99, "01", "JPN");
    const ScoreImport::Result result = importAll(request(true, "CHN", "01"));
    // "05" and "5" are different seats, and rows stored under ENG and JPN do not match CHN, so
    // both are inserted and the table holds four rows.
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.duplicates, 0);
    EXPECT_EQ(rowsOf("TestScore_Collection").size(), 4);
}

TEST_F(ScoreImportTest, EachSubjectWritesItsOwnColumns) {
    TestScore english;
    english.keyin = "ENG";
    english.tno = "ENG0001";
    addTestScore(english);
    importAll(request(true, "ENG", "01"));
    // Only English test rows leave the error figures and wrong words NULL. The keys use the
    // permanent table's spelling, such as "localhostName" and "err".
    QVariantMap row = rowsOf("TestScore_Collection").value(0);
    EXPECT_EQ(row["Score1"].toString(), "78");
    EXPECT_EQ(row["Score2"].toString(), "82");
    EXPECT_EQ(row["localhostName"].toString(), "PC05");
    EXPECT_EQ(row["UploadDay"].toString(), "2025-03-01 09:00:00");
    EXPECT_EQ(row["Serial"].toString(), "01");
    for (const char* unwritten : {"Err1", "Err2", "err", "SubtractScore", "ErWords1", "ErWords2"})
        EXPECT_TRUE(row[unwritten].isNull()) << unwritten;

    exec("DELETE FROM Temp_TestScore_Collection");
    TestScore japanese;
    japanese.keyin = "JPN";
    addTestScore(japanese);
    importAll(request(true, "JPN", "01"));
    // The English row is row 0, so the Japanese one is row 1.
    row = rowsOf("TestScore_Collection").value(1);
    EXPECT_EQ(row["Err1"].toString(), "1");
    EXPECT_EQ(row["err"].toString(), "2");
    EXPECT_EQ(row["SubtractScore"].toString(), "1");
    EXPECT_EQ(row["ErWords2"].toString(), "錯二");
}

TEST_F(ScoreImportTest, PracticeScoresAreMatchedWithinTheirBatchAndKeepTheirFirstComputer) {
    exec("INSERT INTO Chn_Homescore (Subject, StuName, ID, Average, Keyin, Serial, "
         "localhostName, ErWords) VALUES ('中文輸入', '林小華', 'B223456789', 30, '倉頡', "
         "'資一甲_梯次1', 'PC01', '舊錯字')");
    PracticeScore better;
    addPracticeScore(better);
    PracticeScore worse = better;
    worse.average = 20;
    addPracticeScore(worse);
    // The request's batch label is the matching key, while fileLabel names the duplicates file
    // after the class.
    const ScoreImport::Result result = importAll(request(false, "CHN", "資一甲_梯次1", "資一甲"));
    // 40 replaces the stored 30; 20 is then a duplicate of it.
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.duplicates, 1);
    // The replacement takes the collected figures: ErrChr 20 goes to ErrWord and RightChr 400 to
    // rightword. localhostName and ErWords keep the stored row's values.
    QList<QVariantMap> stored = rowsOf("Chn_Homescore");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0]["Average"].toDouble(), 40);
    EXPECT_EQ(stored[0]["errpercent"].toString(), "4.8");
    EXPECT_EQ(stored[0]["ErrWord"].toString(), "20");
    EXPECT_EQ(stored[0]["rightword"].toString(), "400");
    EXPECT_EQ(stored[0]["TestDay"].toString(), "2025/3/2");
    EXPECT_EQ(stored[0]["localhostName"].toString(), "PC01");
    EXPECT_EQ(stored[0]["ErWords"].toString(), "舊錯字");
    EXPECT_EQ(cp950("班級資一甲重覆匯入資料.txt"),
              QStringLiteral("身分證字號,系級簡稱,座號,姓名,平均字數,錯誤率,試卷編號,測驗單元,"
                             "梯次編號\r\n\r\nB223456789,資一甲,5,林小華,20,4.8,CHN0101,單元一,"
                             "資一甲_梯次1\r\n\r\n"));

    // Another batch is another record; a new row gets the computer and the wrong characters.
    importAll(request(false, "CHN", "資一甲_梯次2", "資一甲"));
    // In a fresh batch, 40 is inserted as a new row carrying the collected computer and wrong
    // characters, with Subject filled from the practice subject name, and 20 again becomes a
    // duplicate.
    stored = rowsOf("Chn_Homescore");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1]["Subject"].toString(), "中文輸入");
    EXPECT_EQ(stored[1]["localhostName"].toString(), "PC07");
    EXPECT_EQ(stored[1]["ErWords"].toString(), "錯字");
}

TEST_F(ScoreImportTest, EnglishDuplicatesAreListedWithoutErrorFigures) {
    for (const bool testMode : {true, false}) {
        SCOPED_TRACE(testMode);
        if (testMode) {
            TestScore english;
            english.keyin = "ENG";
            addTestScore(english);
            addTestScore(english);
        } else {
            PracticeScore english;
            english.keyin = "ENG";
            addPracticeScore(english);
            addPracticeScore(english);
        }
        const ScoreImport::Result result =
            importAll(request(testMode, "ENG", testMode ? "01" : "B1", "資一甲"));
        EXPECT_EQ(result.duplicates, 1);
        EXPECT_EQ(ScoreImport::practiceSubject("ENG"), "英文輸入");
        // In both modes, English duplicates leave out the error-rate column.
        EXPECT_EQ(TextCodec::cp950().decode(readFile(result.duplicatesPath)),
                  testMode ? QStringLiteral("身分證字號,姓名,場次座號,試卷編號,覆核成績\r\n\r\n"
                                            "A123456789,王小明,0105,CHN0001,80\r\n\r\n")
                           : QStringLiteral("身分證字號,系級簡稱,座號,姓名,平均字數,試卷編號,"
                                            "測驗單元,梯次編號\r\n\r\nB223456789,資一甲,5,林小華,"
                                            "40,CHN0101,單元一,B1\r\n\r\n"));
    }
}

TEST_F(ScoreImportTest, AFailureLeavesNothingImportedAndNoReport) {
    storeTestScore("王小明", "A123456789", "0105", 90, "01");
    TestScore first;
    first.testNum = "0101";
    addTestScore(first);
    addTestScore({});
    TestScore refused;
    refused.name = "壞";
    refused.testNum = "0109";
    refused.score = 10;
    addTestScore(refused);
    // Returning RAISE(ABORT) from a BEFORE INSERT trigger makes SQLite fail that one insert with
    // the given message.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON TestScore_Collection WHEN NEW.StuName = '壞' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    try {
        // Before the refused row, seat 0101 would have been inserted and the default 80 would have
        // lost to the stored 90. Afterwards only the original row remains and no file exists, so
        // the earlier work of the run was undone.
        importAll(request(true, "CHN", "01"));
        FAIL() << "the import went through";
    } catch (const ScoreImport::Failure& failure) {
        EXPECT_TRUE(failure.reason.contains("disk full")) << failure.reason.toStdString();
        // The reason carries both the database message and the table that refused the insert.
        EXPECT_TRUE(failure.reason.contains("TestScore_Collection"));
    }
    EXPECT_EQ(rowsOf("TestScore_Collection").size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(driveDir()).filePath("CHN_場次01重覆匯入資料.txt")));

    // A duplicates file that cannot be written takes the import back too.
    exec("DROP TRIGGER refuse");
    ScoreImport::Request toNowhere = request(true, "CHN", "01");
    // A drive folder that does not exist makes the duplicates file unwritable. The default 80
    // against the stored 90 gives a duplicate to write.
    toNowhere.driveDir = QDir(driveDir()).filePath("missing");
    try {
        importAll(toNowhere);
        FAIL() << "the import went through";
    } catch (const ScoreImport::Failure& failure) {
        EXPECT_TRUE(failure.reason.contains("missing")) << failure.reason.toStdString();
    }
    // The seat-0101 row that would have been inserted is not kept either.
    EXPECT_EQ(rowsOf("TestScore_Collection").size(), 1);
}

TEST_F(ScoreImportTest, LabelsThatWouldLeaveTheDriveFolderAreRefusedBeforeAnythingIsWritten) {
    addTestScore({});
    // Labels with "..", a slash of either kind, or a newline are refused before the run writes
    // anything. The message quotes the label, and the run itself throws.
    for (const char* label : {"../上層", "大考/資一甲", "大考\\資一甲", "..", "a\nb"}) {
        SCOPED_TRACE(label);
        const std::optional<QString> refused = ScoreImport::refusal(request(true, "CHN", label));
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->startsWith(QStringLiteral("場次名稱「") + label));
        EXPECT_THROW(importAll(request(true, "CHN", label)), ScoreImport::Failure);
    }
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
    // A class name with a slash is refused in the same way for practice files.
    EXPECT_TRUE(DuplicatesFile::refusal(false, "資/一").value_or("").startsWith("班級名稱「"));
    EXPECT_FALSE(ScoreImport::refusal(request(true, "CHN", "大會考_資一甲")).has_value());
    EXPECT_EQ(ScoreImport::refusal(request(true, "", "01")), QStringLiteral("請先選擇覆核科目"));
    // The subject is upper-cased in the file name.
    EXPECT_EQ(DuplicatesFile::fileName(true, "jpn", "大會考_資一甲"),
              QStringLiteral("JPN_場次大會考_資一甲重覆匯入資料.txt"));
}

TEST_F(ScoreImportTest, RowsOfOneStudentAreHandledInTurnAgainstTheFirstStoredRow) {
    // Two stored rows for the same student and seat: the earlier one is the one compared and
    // replaced. Names and IDs match without regard to letter case, as the database compares.
    storeTestScore("王小明", "a123456789", "0105", 85, "01");
    storeTestScore("王小明", "A123456789", "0105", 99, "01");
    TestScore best;
    best.score = 90;
    TestScore next = best;
    next.score = 88;
    addTestScore(next);
    addTestScore(best);
    // A student without a stored score: a missing score counts as 0, so it beats a negative one
    // handled before it, and the stored row ends up with the last row taken.
    TestScore negative;
    negative.name = "林怡君";
    negative.id = "F223456789";
    negative.testNum = "0106";
    negative.score = -5;
    TestScore missing = negative;
    missing.score = QVariant();
    // -5 is inserted as a new row. The missing score, counted as 0, then replaces it, which leaves
    // score NULL. That makes three imports in all.
    addTestScore(negative);
    addTestScore(missing);

    const ScoreImport::Result result = importAll(request(true, "CHN", "02"));
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.duplicates, 1);
    const QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_DOUBLE_EQ(stored[0]["score"].toDouble(), 90);
    // The replaced row takes the collected ID's upper-case spelling and the new session.
    EXPECT_EQ(stored[0]["ID"].toString(), "A123456789");
    EXPECT_EQ(stored[0]["Serial"].toString(), "02");
    EXPECT_DOUBLE_EQ(stored[1]["score"].toDouble(), 99);
    EXPECT_EQ(stored[2]["StuName"].toString(), "林怡君");
    EXPECT_TRUE(stored[2]["score"].isNull());
    EXPECT_TRUE(TextCodec::cp950()
                    .decode(readFile(result.duplicatesPath))
                    .endsWith("\r\n\r\nA123456789,王小明,0105,CHN0001,88,2\r\n\r\n"));
}
