/*
 * Checks the SQL text and bound values that ReviewQuery builds for each view of the review window,
 * and the window title it gives for each mode and subject. Each case pairs one factory call with
 * the exact statement and value list it must produce, so any change in column order, spacing or
 * clause order fails. Test views read Temp_TestScore_Collection and practice views read
 * Temp_Homescore. A session of "*" adds no session filter. Only the import form drops to SELECT *
 * and always sorts best first, with rowid breaking ties.
 */
#include "grids/ReviewQuery.h"

#include <gtest/gtest.h>

TEST(ReviewQuery, ViewsOfTheReviewWindow) {
    // These column lists are shared by the opening and reload views. The re-read cases spell out
    // their own lists, which differ by subject: English drops the error figures, and only Chinese
    // carries the wrong-word columns.
    const QString testColumns = QStringLiteral(
        "SELECT Selected, StuName, TestNum, TestNumB, Tno, Score1, Err1, Score2, Err2, Score, Err, "
        "SubtractScore, Keyin, TestDay, UploadDay, ID FROM Temp_TestScore_Collection");
    const QString practiceColumns = QStringLiteral(
        "SELECT Selected, StuName, ClassName, ClassNum, ClassNameB, Topic, Tno, Keyin, UseTime, "
        "SubtractScore, TotalChr, RightChr, ErrChr, ErrPercen, Average, TestDate, UploadDay, ID "
        "FROM Temp_Homescore");
    // Chinese rows are found by exclusion, so any Keyin other than ENG, JPN or NUM counts as
    // Chinese, including the keying-method names the fixture stores.
    const QString chinese = QStringLiteral(" WHERE Keyin NOT IN (?, ?, ?)");
    const QVariantList chineseValues{QStringLiteral("ENG"), QStringLiteral("JPN"),
                                     QStringLiteral("NUM")};
    // Each case holds a label for the trace, the built query, and the exact statement and values
    // it must produce. The first case passes "chn" in lower case and still gets the Chinese
    // filter.
    const struct {
        const char* label;
        ReviewQuery query;
        QString statement;
        QVariantList values;
    } cases[] = {
        {"opening, all sessions", ReviewQuery::opening(true, QStringLiteral("chn"), "*"),
         testColumns + chinese + QStringLiteral(" ORDER BY TestNumB"), chineseValues},
        {"opening, one session",
         ReviewQuery::opening(true, QStringLiteral("ENG"), "02"),
         testColumns + QStringLiteral(" WHERE Keyin = ? AND TestNumB = ? ORDER BY TestNumB"),
         {QStringLiteral("ENG"), QStringLiteral("02")}},
        {"opening, practice numeric",
         ReviewQuery::opening(false, QStringLiteral("NUM"), "*"),
         practiceColumns + QStringLiteral(" WHERE Keyin = ?"),
         {QStringLiteral("NUM")}},
        {"reload, one class batch",
         ReviewQuery::reload(false, QStringLiteral("JPN"), QStringLiteral("資一甲")),
         practiceColumns + QStringLiteral(" WHERE Keyin = ? AND ClassNameB = ?"),
         {QStringLiteral("JPN"), QStringLiteral("資一甲")}},
        // "*" means every session here too, so a reload never empties the view.
        {"reload, all sessions", ReviewQuery::reload(true, QStringLiteral("CHN"), "*"),
         testColumns + chinese, chineseValues},
        {"re-read, Chinese in one session", ReviewQuery::reread(QStringLiteral("CHN"), "01"),
         QStringLiteral("SELECT Selected, StuName, TestNum, Tno, Score1, Err1, Score2, Err2, "
                        "Score, Err, SubtractScore, Keyin, TestDay, UploadDay, ID, "
                        "LocalHostName, ErWords1, ErWords2, TestNumB FROM "
                        "Temp_TestScore_Collection") +
             chinese + QStringLiteral(" AND TestNumB = ? ORDER BY Score DESC, rowid"),
         chineseValues + QVariantList{QStringLiteral("01")}},
        {"re-read, English",
         ReviewQuery::reread(QStringLiteral("ENG"), "*"),
         QStringLiteral("SELECT Selected, StuName, TestNum, Tno, Score1, Score2, Score, Keyin, "
                        "TestDay, UploadDay, ID, LocalHostName FROM Temp_TestScore_Collection "
                        "WHERE Keyin = ? ORDER BY Score DESC, rowid"),
         {QStringLiteral("ENG")}},
        {"re-read, numeric",
         ReviewQuery::reread(QStringLiteral("NUM"), "03"),
         QStringLiteral("SELECT Selected, StuName, TestNum, Tno, Score1, Err1, Score2, Err2, "
                        "Score, Err, Keyin, TestDay, UploadDay, ID, LocalHostName FROM "
                        "Temp_TestScore_Collection WHERE Keyin = ? AND TestNumB = ? ORDER BY "
                        "Score DESC, rowid"),
         {QStringLiteral("NUM"), QStringLiteral("03")}},
        {"ticked practice rows",
         ReviewQuery::ticked(false, QStringLiteral("ENG")),
         QStringLiteral("SELECT * FROM Temp_Homescore WHERE Selected = 1 AND Keyin = ? ORDER BY "
                        "Average DESC, rowid"),
         {QStringLiteral("ENG")}},
        {"a view's rows for an import",
         ReviewQuery::opening(true, QStringLiteral("NUM"), "01").forImport(),
         QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE Keyin = ? AND TestNumB = "
                        "? ORDER BY Score DESC, rowid"),
         {QStringLiteral("NUM"), QStringLiteral("01")}},
    };
    // The label is attached to every failure inside the loop, so a mismatch names its case.
    // Statement and values are compared separately, so correct text with a wrong bind order still
    // fails.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(testCase.query.statement(), testCase.statement);
        EXPECT_EQ(testCase.query.values(), testCase.values);
    }
}

// Subjects match regardless of letter case ("eng" gives the English title). An empty subject gives
// the generic title.
TEST(ReviewQuery, TitlesNameTheSubjectAndTheKindOfScores) {
    const struct {
        bool testMode;
        const char* subject;
        const char* title;
    } cases[] = {
        {true, "CHN", "覆核中文測驗成績"},
        {true, "eng", "覆核英文測驗成績"},
        {true, "NUM", "覆核數字測驗成績"},
        {true, "JPN", "覆核日文測驗成績"},
        {false, "CHN", "覆核中文練習成績"},
        {false, "ENG", "覆核英文練習成績"},
        {false, "NUM", "覆核數字練習成績"},
        {false, "JPN", "覆核日文練習成績"},
        {true, "", "成績覆核"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ReviewQuery::title(testCase.testMode, QString::fromUtf8(testCase.subject)),
                  QString::fromUtf8(testCase.title))
            << testCase.subject;
}
