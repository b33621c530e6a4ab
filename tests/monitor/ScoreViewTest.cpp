/*
 * Tests the two score review views: TestScoreView filters Temp_TestScore_Collection by subject and
 * session, and TrainingScoreView filters Temp_Homescore by subject and class. Both show rows
 * through a ScoreViewModel that sorts on header clicks, writes ticks back to the table and rereads
 * only when the scores changed. Choosing a filter stores it in context.review and returns the
 * entries for the next filter list. Clearing asks through the fixture's dialogs, whose answers
 * each test queues ahead of the call, takes a backup first, and reports in a dialog.
 */
#include "grids/ScoreViewModel.h"
#include "logic/monitor/TestScoreView.h"
#include "logic/monitor/TrainingScoreView.h"
#include "ViewsFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlRecord>

namespace {
// The gap between a clearing question and the note that follows it in the dialog text.
const QString kBreak = QStringLiteral("\r\n\r\n");
} // namespace

class TestScoreViewTest : public ViewsFixture {
protected:
    // Three Chinese papers in two letter cases and one English paper. In these tests the first two
    // digits of TestNum group the rows into sessions: 0101 and 0102 fall into 01, and 0201 into
    // 02.
    void SetUp() override {
        ViewsFixture::SetUp();
        addTestScore(QStringLiteral("0102"), QStringLiteral("CHN0001"), 70, QStringLiteral("乙"));
        addTestScore(QStringLiteral("0101"), QStringLiteral("chn0001"), 90, QStringLiteral("甲"));
        addTestScore(QStringLiteral("0201"), QStringLiteral("CHN0002"), 80, QStringLiteral("丙"));
        addTestScore(QStringLiteral("0101"), QStringLiteral("ENG0001"), 60, QStringLiteral("丁"));
    }

    // The values of one field across the rows the model currently shows, in display order.
    QStringList shown(const char* field = "TestNum") {
        return column(view.model(), QLatin1String(field));
    }

    // The view is built with the fixture, before SetUp adds the rows.
    TestScoreView view{context, dialogs};
};

// Index 1 stores the subject in lower case and resets the session to "*". The returned list begins
// with the all-sessions entry followed by 01 and 02, and the rows come in TestNum order, each
// paper counted whatever its letter case.
TEST_F(TestScoreViewTest, SubjectCodeIsStoredLowerCaseAndMatchesEveryLetterCase) {
    const QStringList sessions = view.chooseSubject(1);
    EXPECT_EQ(context.review.subject, QStringLiteral("chn"));
    EXPECT_EQ(context.review.session, QStringLiteral("*"));
    EXPECT_EQ(sessions, (QStringList{QStringLiteral("所有場次"), QStringLiteral("01"),
                                     QStringLiteral("02")}));
    // "chn0001" and "CHN0001" are both Chinese papers.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("0101"), QStringLiteral("0102"),
                                    QStringLiteral("0201")}));
    EXPECT_EQ(view.chooseSubject(2),
              (QStringList{QStringLiteral("所有場次"), QStringLiteral("01")}));
    EXPECT_EQ(shown("StuName"), QStringList{QStringLiteral("丁")});
}

TEST_F(TestScoreViewTest, SessionFilterAndAllSubjects) {
    view.chooseSubject(1);
    view.chooseSession(QStringLiteral("01"));
    EXPECT_EQ(context.review.session, QStringLiteral("01"));
    EXPECT_EQ(shown("StuName"), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // Index 0 lifts the subject filter, so all four rows show, the English one included.
    view.chooseSubject(0);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(view.model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("場次座號"));
}

// Any filter choice clears every tick in the table. Index 4 shows no rows, so the last signal is
// false; index 1 shows rows, so it is true.
TEST_F(TestScoreViewTest, ChoosingAFilterClearsEveryTickAndReportsWhetherRowsAreShown) {
    exec(QStringLiteral("UPDATE Temp_TestScore_Collection SET Selected = 1"));
    QSignalSpy enabled(&view, &TestScoreView::scoreCommandsEnabled);
    view.chooseSubject(4);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection WHERE Selected <> 0")),
              0);
    ASSERT_FALSE(enabled.isEmpty());
    EXPECT_FALSE(enabled.last().at(0).toBool());
    view.chooseSubject(1);
    EXPECT_TRUE(enabled.last().at(0).toBool());
}

TEST_F(TestScoreViewTest, JapaneseDisablesTheInputMethodButtonUntilAnotherSubject) {
    QSignalSpy button(&view, &TestScoreView::inputMethodButtonEnabled);
    QSignalSpy caption(&view, &TestScoreView::selectionCaptionReset);
    // Index 4 emits a single false for the button and index 3 a single true, and each choice emits
    // exactly one caption reset.
    view.chooseSubject(4);
    view.chooseSubject(3);
    ASSERT_EQ(button.size(), 2);
    EXPECT_FALSE(button.at(0).at(0).toBool());
    EXPECT_TRUE(button.at(1).at(0).toBool());
    EXPECT_EQ(caption.size(), 2);
}

// Clicks on one column cycle descending, ascending, descending. A click on another column starts
// that column descending, which sort() reports as "StuName desc".
TEST_F(TestScoreViewTest, HeaderClicksSortDescendingAscendingDescending) {
    view.chooseSubject(1);
    ScoreViewModel& model = view.model();
    const int score = model.fieldIndex(QStringLiteral("Score"));
    const QStringList descending{QStringLiteral("90"), QStringLiteral("80"), QStringLiteral("70")};
    const QStringList ascending{descending.crbegin(), descending.crend()};
    ASSERT_TRUE(model.sortByColumn(score));
    EXPECT_EQ(shown("Score"), descending);
    ASSERT_TRUE(model.sortByColumn(score));
    EXPECT_EQ(shown("Score"), ascending);
    ASSERT_TRUE(model.sortByColumn(score));
    EXPECT_EQ(shown("Score"), descending);
    // Another column starts descending again.
    ASSERT_TRUE(model.sortByColumn(model.fieldIndex(QStringLiteral("StuName"))));
    EXPECT_EQ(model.sort(), QStringLiteral("StuName desc"));
}

// The tick column, index -1 and RowKey are all refused and leave the sort empty. When no rows are
// shown (index 4), even a valid column is refused.
TEST_F(TestScoreViewTest, HeaderClicksOnTheTickAnUnknownColumnOrAnEmptyViewAreIgnored) {
    view.chooseSubject(1);
    ScoreViewModel& model = view.model();
    EXPECT_FALSE(model.sortByColumn(model.fieldIndex(QStringLiteral("selected"))));
    EXPECT_FALSE(model.sortByColumn(-1));
    EXPECT_FALSE(model.sortByColumn(model.fieldIndex(QStringLiteral("RowKey"))));
    EXPECT_TRUE(model.sort().isEmpty());
    view.chooseSubject(4);
    EXPECT_FALSE(model.sortByColumn(model.fieldIndex(QStringLiteral("Score"))));
}

// The current sort names the field only when the whole name matches, ignoring case: "score DESC"
// plus Score gives Score ascending, while "TestNumB desc" plus TestNum starts TestNum descending.
TEST(ScoreViewSort, NextSortComparesTheWholeFieldName) {
    const struct {
        const char* current;
        const char* field;
        const char* next;
    } cases[] = {
        {"", "Score", "Score desc"},
        {"Score desc", "Score", "Score"},
        {"Score", "Score", "Score desc"},
        {"score DESC", "Score", "Score"},
        // A sort on TestNumB does not name TestNum.
        {"TestNumB desc", "TestNum", "TestNum desc"},
        {"Err desc", "Score", "Score desc"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ScoreViewModel::nextSort(QLatin1String(testCase.current),
                                           QLatin1String(testCase.field)),
                  QLatin1String(testCase.next))
            << testCase.current << " + " << testCase.field;
}

// Only the tick column is checkable, and other cells are not editable. Checking the first row, the
// 0101 paper, writes Selected for that row, and the model then reads the tick back as checked.
TEST_F(TestScoreViewTest, TicksAreWrittenToTheTable) {
    view.chooseSubject(1);
    ScoreViewModel& model = view.model();
    const QModelIndex tick = model.index(0, model.fieldIndex(QStringLiteral("selected")));
    EXPECT_TRUE(model.flags(tick) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(scalar(QStringLiteral("SELECT StuName FROM Temp_TestScore_Collection WHERE "
                                    "Selected <> 0"))
                  .toString(),
              QStringLiteral("甲"));
    EXPECT_EQ(model.data(model.index(0, tick.column()), Qt::CheckStateRole).toInt(), Qt::Checked);
}

// requeryIfChanged reports false when nothing changed since the last read, true after an insert
// and after an update of a shown row, and false again right after such a reread.
TEST_F(TestScoreViewTest, RereadsOnlyWhenScoresArrive) {
    view.chooseSubject(1);
    EXPECT_FALSE(view.model().requeryIfChanged());
    addTestScore(QStringLiteral("0103"), QStringLiteral("CHN0001"), 75);
    EXPECT_TRUE(view.model().requeryIfChanged());
    EXPECT_EQ(shown().size(), 4);
    exec(QStringLiteral("UPDATE Temp_TestScore_Collection SET Score = 71 WHERE TestNum = '0102'"));
    EXPECT_TRUE(view.model().requeryIfChanged());
    EXPECT_FALSE(view.model().requeryIfChanged());
}

// Clearing a single session needs no question, so the result dialog is the only one shown. Only
// Chinese session 01 goes, which leaves the English 01 row and the Chinese 02 row.
TEST_F(TestScoreViewTest, ClearingOneSessionAsksNothing) {
    view.chooseSubject(1);
    view.chooseSession(QStringLiteral("01"));
    ASSERT_TRUE(view.clearScores());
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("已收錄場次 01 的學生成績資料已刪除"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("刪除成功"));
    // The English score of session 01 and the Chinese one of session 02 stay.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 2);
    EXPECT_EQ(view.model().rowCount(), 0);
}

// The backup is taken before the delete, so it still holds all four rows.
TEST_F(TestScoreViewTest, ClearedScoresAreInTheBackupTakenJustBefore) {
    view.chooseSubject(1);
    view.chooseSession(QStringLiteral("01"));
    ASSERT_TRUE(view.clearScores());
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(countIn(backups().first(), QStringLiteral("SELECT * FROM Temp_TestScore_Collection")),
              4);
}

// For all sessions a question comes first. A no leaves all four rows; a yes deletes the three
// Chinese rows and keeps the English one.
TEST_F(TestScoreViewTest, ClearingAllSessionsAsksFirst) {
    view.chooseSubject(1);
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(view.clearScores());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 4);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("刪除全部場次成績"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("您選擇了清除「所有場次」的已收錄學生成績，確定是否刪除") + kBreak +
                  QStringLiteral("此作業只會刪除目前『已收錄』的學生場次成績，不會刪除已覆核的學生"
                                 "成績"));
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(view.clearScores());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("已收錄場次 所有場次 的學生成績資料已刪除"));
}

// With all subjects chosen the question has its own title, and a yes deletes every row. A second
// clear with nothing left returns false and shows a single warning.
TEST_F(TestScoreViewTest, ClearingAllSubjectsAsksItsOwnQuestion) {
    view.chooseSubject(0);
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(view.clearScores());
    EXPECT_EQ(dialogs.shown.first().title, QStringLiteral("刪除全部科目、場次成績"));
    EXPECT_TRUE(dialogs.shown.first().text.startsWith(
        QStringLiteral("您選擇了清除「所有科目、場次」的已收錄學生成績，確定是否刪除")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 0);
    dialogs.clear();
    EXPECT_FALSE(view.clearScores());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("沒有任何學生成績")});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
}

// Duplicates are counted only among the rows shown. After the two additions, session 01 holds 0101
// twice, giving 2, and all sessions hold 0101 and 0201 twice each, giving 4; the English 0101 is
// never counted. Index 4 shows no rows and reports a different text.
TEST_F(TestScoreViewTest, DuplicateSeatNumbersAreCountedWithinTheShownScores) {
    view.chooseSubject(1);
    view.findDuplicates();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("沒有重覆場次座號的成績資料"));
    addTestScore(QStringLiteral("0101"), QStringLiteral("CHN0001"), 50);
    addTestScore(QStringLiteral("0201"), QStringLiteral("CHN0001"), 40);
    view.chooseSession(QStringLiteral("01"));
    view.findDuplicates();
    // Session 01 holds 0101 twice; the English 0101 is not shown.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("重覆場次座號發現 2 筆"));
    view.chooseSubject(1);
    view.findDuplicates();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("重覆場次座號發現 4 筆"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    view.chooseSubject(4);
    view.findDuplicates();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("沒有測驗成績"));
}

class TrainingScoreViewTest : public ViewsFixture {
protected:
    // Four practice scores over three classes and three subjects, two of them in class 一年一班.
    void SetUp() override {
        ViewsFixture::SetUp();
        addPracticeScore(QStringLiteral("一年一班"), QStringLiteral("CHN"),
                         QStringLiteral("CHN0001"), 40, QStringLiteral("甲"));
        addPracticeScore(QStringLiteral("一年二班"), QStringLiteral("CHN"),
                         QStringLiteral("CHN0001"), 50, QStringLiteral("乙"));
        addPracticeScore(QStringLiteral("一年一班"), QStringLiteral("ENG"),
                         QStringLiteral("ENG0001"), 60, QStringLiteral("丙"));
        addPracticeScore(QStringLiteral("一年三班"), QStringLiteral("JPN"),
                         QStringLiteral("JPN0001"), 30, QStringLiteral("丁"));
    }

    QStringList names() { return column(view.model(), QStringLiteral("StuName")); }

    TrainingScoreView view{context, dialogs};
};

// Unlike the test view, the subject is stored in upper case. The classes and rows are ordered by
// class name as text, which puts 一年三班 before 一年二班. Index 0 shows every row while storing CHN.
TEST_F(TrainingScoreViewTest, SubjectsAndClassesFilterByKeyin) {
    const struct {
        int index;
        const char* subject;
        QStringList classes;
        QStringList names;
    } cases[] = {
        {0,
         "CHN",
         {QStringLiteral("所有班級"), QStringLiteral("一年一班"), QStringLiteral("一年三班"),
          QStringLiteral("一年二班")},
         {QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("丁"), QStringLiteral("乙")}},
        {1,
         "CHN",
         {QStringLiteral("所有班級"), QStringLiteral("一年一班"), QStringLiteral("一年二班")},
         {QStringLiteral("甲"), QStringLiteral("乙")}},
        {2,
         "ENG",
         {QStringLiteral("所有班級"), QStringLiteral("一年一班")},
         {QStringLiteral("丙")}},
        {3,
         "JPN",
         {QStringLiteral("所有班級"), QStringLiteral("一年三班")},
         {QStringLiteral("丁")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.index);
        EXPECT_EQ(view.chooseSubject(testCase.index), testCase.classes);
        EXPECT_EQ(context.review.subject, QLatin1String(testCase.subject));
        EXPECT_EQ(context.review.className, QStringLiteral("*"));
        EXPECT_EQ(names(), testCase.names);
    }
    view.chooseSubject(1);
    view.chooseClass(QStringLiteral("一年二班"));
    EXPECT_EQ(context.review.className, QStringLiteral("一年二班"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("乙")});
}

TEST_F(TrainingScoreViewTest, ClearingOneClassAsksNothingAndKeepsTheOthers) {
    // The class filter is applied under subject 1 and then under all subjects, which removes the
    // CHN row and then the ENG row of 一年一班 and leaves two rows.
    for (int subject : {1, 0}) {
        SCOPED_TRACE(subject);
        view.chooseSubject(subject);
        view.chooseClass(QStringLiteral("一年一班"));
        dialogs.clear();
        EXPECT_TRUE(view.clearScores());
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("已收錄班級 一年一班 的學生成績資料已刪除")});
    }
    EXPECT_EQ(column(view.model(), QStringLiteral("StuName")).size(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), 2);
}

// A backup that cannot be taken stops the clearing unless the teacher goes on without it.
TEST_F(TrainingScoreViewTest, ClearingWaitsForItsBackupOrTheTeachersWord) {
    // A plain file where the backups folder should be makes the backup fail. A no then stops the
    // clearing after the single backup dialog, and a yes lets it go on without a backup.
    QFile notAFolder(QDir(dataDir()).filePath(QStringLiteral("backups")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    view.chooseSubject(1);
    view.chooseClass(QStringLiteral("一年一班"));
    const int before = count(QStringLiteral("SELECT * FROM Temp_Homescore"));
    dialogs.clear();
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(view.clearScores());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("資料庫備份"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), before);
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(view.clearScores());
    EXPECT_LT(count(QStringLiteral("SELECT * FROM Temp_Homescore")), before);
}

TEST_F(TrainingScoreViewTest, ClearingAllClassesAsksFirst) {
    const struct {
        int subject;
        const char* title;
        const char* question;
        int left;
    } cases[] = {
        {2, "刪除全部班級成績", "您選擇了清除「所有班級」的已收錄學生成績，確定是否刪除", 3},
        {0, "刪除全部科目、班級成績",
         "您選擇了清除「所有科目、場次」的已收錄學生成績，確定是否刪除", 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        view.chooseSubject(testCase.subject);
        dialogs.clear();
        // The first answer refuses and the second agrees, so three dialogs appear: the question
        // twice and the result once. Subject 2 deletes its one ENG row and leaves 3; subject 0
        // deletes the rest.
        dialogs.answers << false << true;
        EXPECT_FALSE(view.clearScores());
        EXPECT_TRUE(view.clearScores());
        ASSERT_EQ(dialogs.shown.size(), 3);
        EXPECT_EQ(dialogs.shown.first().title, QString::fromUtf8(testCase.title));
        EXPECT_EQ(dialogs.shown.first().text,
                  QString::fromUtf8(testCase.question) + kBreak +
                      QStringLiteral("此作業只會刪除目前收錄的學生成績，不會刪除已覆核的學生成績"));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore")), testCase.left);
    }
}

// A review can start only when both the subject and the class are set, with an information dialog
// for each one missing. chooseSubject sets the class to "*", which counts as set.
TEST_F(TrainingScoreViewTest, ReviewNeedsASubjectAndAClass) {
    context.review.subject.clear();
    context.review.className = QStringLiteral("一年一班");
    EXPECT_FALSE(view.reviewCanStart());
    context.review.subject = QStringLiteral("CHN");
    context.review.className.clear();
    EXPECT_FALSE(view.reviewCanStart());
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("請先選擇覆核科目"), QStringLiteral("請選擇班級")}));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    view.chooseSubject(2);
    EXPECT_TRUE(view.reviewCanStart());
}

// Captions and hidden columns follow the chosen subject. Under index 2, Average has one caption
// and ErrPercen and ClassNum are hidden; under index 1, Average gets another caption and ErrPercen
// shows.
TEST_F(TrainingScoreViewTest, ColumnsFollowTheConsoleLayout) {
    view.chooseSubject(2);
    ScoreViewModel& model = view.model();
    const auto captionOf = [&model](const char* field) {
        return model.headerData(model.fieldIndex(QLatin1String(field)), Qt::Horizontal).toString();
    };
    EXPECT_EQ(captionOf("Average"), QStringLiteral("成績"));
    EXPECT_EQ(captionOf("Topic"), QStringLiteral("測驗單元"));
    EXPECT_TRUE(model.look(model.fieldIndex(QStringLiteral("ErrPercen"))).hidden);
    EXPECT_TRUE(model.look(model.fieldIndex(QStringLiteral("ClassNum"))).hidden);
    view.chooseSubject(1);
    EXPECT_EQ(captionOf("Average"), QStringLiteral("每分鐘字數"));
    EXPECT_FALSE(model.look(model.fieldIndex(QStringLiteral("ErrPercen"))).hidden);
}
