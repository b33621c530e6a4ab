/*
 * Tests PaperComposer directly against the fixture's database, without a window. SetUp seeds
 * question catalogues per kind. open() builds a composer on the recording dialogs with a fixed
 * clock. paper() then picks a kind, moves in the first entries, sets scores and a number, and
 * clears the dialogs. The tests cover kind switches resetting the paper, move limits, score-box
 * visibility, totals, the order of compose's checks, the stored OAGRP row, duplicate and
 * missing-table cases, key filters and CSV import.
 */
#include "OaFixture.h"

#include "logic/oa/PaperComposer.h"
#include "store/Sql.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The title the composer gives its messages, except the load error, missing-table and
// duplicate-number dialogs.
const QString kTitle = QStringLiteral("組卷系統訊息");
// A fixed instant lets the stored AddDate be compared as exact text.
const QDateTime kNow(QDate(2025, 3, 4), QTime(5, 6, 7));

// find's result is dereferenced unchecked, so only names of existing kinds may be passed.
const PaperKind& kindNamed(const char* name) {
    return *PaperKind::find(QLatin1String(name));
}
} // namespace

class PaperComposerTest : public OaFixture {
protected:
    void SetUp() override {
        OaFixture::SetUp();
        // The sources list six Access, six Excel and seven Word entries, as the listed counts
        // below expect.
        addQuestions(QStringLiteral("Access"), 6);
        addQuestions(QStringLiteral("Excel"), 6);
        addQuestions(QStringLiteral("Word"), 7);
        // A PowerPoint question would be found by a prefix match on "Power" only if the match
        // ignored the kind's full name; it must not be listed under another kind.
        addQuestion(QStringLiteral("PowerPoint01"), QStringLiteral("P01"), QStringLiteral("簡報"));
    }

    std::unique_ptr<PaperComposer> open() {
        auto composer = std::make_unique<PaperComposer>(dialogs);
        // The clock is set before open, so every compose in a test stamps the same time.
        composer->setClock([] { return kNow; });
        composer->open();
        return composer;
    }

    // A paper of the first `questions` entries of `kind` with these scores and number.
    std::unique_ptr<PaperComposer> paper(const char* kind, int questions, const QStringList& scores,
                                         const QString& number) {
        auto composer = open();
        // The composer opens on Access, so chooseKind is called only when another kind is wanted.
        if (composer->kind().name != QLatin1String(kind))
            composer->chooseKind(kindNamed(kind));
        QList<int> rows;
        // Rows 0..questions-1 move in the first entries; with zero questions the list is empty and
        // nothing moves.
        for (int i = 0; i < questions; ++i)
            rows << i;
        composer->moveIn(rows);
        // Scores may be given for more boxes than there are entries, as in the Word case with a
        // fourth "99".
        for (int box = 0; box < scores.size(); ++box)
            composer->setScore(box, scores.at(box));
        composer->setPaperNumber(number);
        // Cleared so a test sees only the dialogs raised by compose.
        dialogs.clear();
        return composer;
    }

    // Counts every stored paper, whatever its kind.
    int papers() { return count(QStringLiteral("SELECT * FROM OAGRP")); }
};

TEST_F(PaperComposerTest, OpensOnAccessWithItsCatalogueAndPrefix) {
    const auto composer = open();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(composer->kind().name, QStringLiteral("Access"));
    EXPECT_EQ(composer->source(),
              (QStringList{QStringLiteral("A01 題目1"), QStringLiteral("A02 題目2"),
                           QStringLiteral("A03 題目3"), QStringLiteral("A04 題目4"),
                           QStringLiteral("A05 題目5"), QStringLiteral("A06 題目6")}));
    EXPECT_TRUE(composer->paper().isEmpty());
    EXPECT_EQ(composer->paperNumber(), QStringLiteral("A03-"));
    // The caption on opening has a narrower gap than the one after any recompute.
    EXPECT_EQ(composer->totalCaption(), QStringLiteral("應配分數／已配分數  100／0"));
    // Box indices start at 0: Access shows a fourth box but no fifth or sixth, even with an empty
    // paper.
    EXPECT_TRUE(composer->isScoreBoxShown(3));
    EXPECT_FALSE(composer->isScoreBoxShown(4));
    EXPECT_FALSE(composer->isScoreBoxShown(5));
}

TEST_F(PaperComposerTest, EachKindStartsANewPaperWithItsPrefixAndScoreBoxes) {
    const struct {
        const char* kind;
        QString prefix;
        int listed;
        bool box5;
        bool box6;
    } cases[] = {
        {"Excel", QStringLiteral("E03-"), 6, true, false},
        {"Word", QStringLiteral("W03-"), 7, true, true},
        {"PowerPoint", QStringLiteral("P03-"), 1, false, false},
        {"Access", QStringLiteral("A03-"), 6, false, false},
    };
    // One composer serves all cases, so each kind is switched to from the previous one.
    const auto composer = open();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kind);
        // An entry and a score are set before each switch, so the checks prove chooseKind clears
        // the paper and resets all six scores to "0".
        composer->moveIn({0});
        composer->setScore(0, QStringLiteral("70"));
        composer->chooseKind(kindNamed(test.kind));
        EXPECT_EQ(composer->kind().name, QLatin1String(test.kind));
        EXPECT_EQ(composer->paperNumber(), test.prefix);
        // PowerPoint lists only the one question added in SetUp.
        EXPECT_EQ(composer->source().size(), test.listed);
        EXPECT_TRUE(composer->paper().isEmpty());
        EXPECT_EQ(composer->scores(), QStringList(6, QStringLiteral("0")));
        EXPECT_EQ(composer->isScoreBoxShown(4), test.box5);
        EXPECT_EQ(composer->isScoreBoxShown(5), test.box6);
        EXPECT_EQ(composer->totalCaption(), QStringLiteral("應配分數／已配分數    100／0"));
    }
}

TEST_F(PaperComposerTest, AKindWithoutQuestionsOrWithoutACatalogueIsSaidAndTheWindowGoesOn) {
    // Removing every Access question makes open report the empty catalogue, while the prefix is
    // still set.
    exec(QStringLiteral("DELETE FROM AllDetial WHERE 題號 LIKE 'Access%'"));
    const auto composer = open();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("找不到 Access 的相關題號資料"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("錯誤"));
    EXPECT_TRUE(composer->source().isEmpty());
    EXPECT_EQ(composer->paperNumber(), QStringLiteral("A03-"));

    dialogs.clear();
    // Moving from an empty source raises nothing.
    composer->moveIn({0});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    composer->chooseKind(kindNamed("Word"));
    EXPECT_EQ(composer->source().size(), 7);

    // With the table gone, the switch reports the read failure, lists nothing and still sets the
    // Excel prefix.
    exec(QStringLiteral("DROP TABLE AllDetial"));
    dialogs.clear();
    composer->chooseKind(kindNamed("Excel"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("題目清單無法讀取")));
    EXPECT_TRUE(composer->source().isEmpty());
    EXPECT_EQ(composer->paperNumber(), QStringLiteral("E03-"));
    dialogs.clear();
    // With no entries, compose stops at the first check.
    EXPECT_FALSE(composer->compose());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("您尚未選擇組卷題目")});
}

TEST_F(PaperComposerTest, MovingInStopsAtTheKindsLimitCheckedOnceBeforeTheMove) {
    const struct {
        const char* kind;
        int limit;
        QString message;
    } cases[] = {
        {"Access", 4, QStringLiteral("Access 組題上限最多4題")},
        {"Excel", 5, QStringLiteral("Excel 組題上限最多5題")},
        {"Word", 6, QStringLiteral("Word 組題上限最多6題")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.kind);
        const auto composer = open();
        composer->chooseKind(kindNamed(test.kind));
        // Each call moves the first source entry, filling the paper exactly to the limit.
        for (int i = 0; i < test.limit; ++i)
            composer->moveIn({0});
        EXPECT_EQ(composer->paper().size(), test.limit);
        dialogs.clear();
        const QStringList source = composer->source();
        // At the limit a further move is refused whole: one message, and the paper and source
        // unchanged.
        composer->moveIn({0});
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, test.message);
        EXPECT_EQ(dialogs.last().title, kTitle);
        EXPECT_EQ(composer->paper().size(), test.limit);
        EXPECT_EQ(composer->source(), source);
    }
    // PowerPoint's limit, with its one listed question, is reached only through its message.
    EXPECT_EQ(kindNamed("PowerPoint").limitMessage, QStringLiteral("PowerPoint 組題上限最多4題"));
}

TEST_F(PaperComposerTest, ThreeAccessQuestionsMovedIntoAPaperOfTwoAreRefusedAtCompose) {
    const auto composer = open();
    // The limit is compared only with the paper's size before a move. Here 2 is below Access's 4,
    // so the three-row move goes through and the paper holds 5.
    composer->moveIn({0, 1});
    composer->moveIn({3, 0, 2}); // chosen in any order, moved in list order
    EXPECT_EQ(composer->paper(),
              (QStringList{QStringLiteral("A01 題目1"), QStringLiteral("A02 題目2"),
                           QStringLiteral("A03 題目3"), QStringLiteral("A05 題目5"),
                           QStringLiteral("A06 題目6")}));
    EXPECT_EQ(composer->source(), QStringList{QStringLiteral("A04 題目4")});
    // Access never uses a fifth box, however many entries the paper holds.
    EXPECT_FALSE(composer->isScoreBoxShown(4));
    // Four boxes of 25 make the total 100, so the only fault left is the entry count.
    for (int box = 0; box < 4; ++box)
        composer->setScore(box, QStringLiteral("25"));
    composer->setPaperNumber(QStringLiteral("A03-0001"));
    dialogs.clear();
    // The count check refuses the paper without writing a row, and the five entries remain.
    EXPECT_FALSE(composer->compose());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Access 最多可組四題，請調整您選擇的題目")});
    EXPECT_EQ(papers(), 0);
    EXPECT_EQ(composer->paper().size(), 5);
}

TEST_F(PaperComposerTest, MovingOutAppendsToTheSourceAndHidesTheBoxesNoLongerNeeded) {
    const auto composer = open();
    composer->chooseKind(kindNamed("Word"));
    // W01–W04 move in. Moving W01 out appends it to the end of the source: W05, W06, W07, W01.
    composer->moveIn({0, 1, 2, 3});
    composer->moveOut({0});
    // Fewer than five: boxes 5 and 6 go.
    EXPECT_FALSE(composer->isScoreBoxShown(4));
    EXPECT_FALSE(composer->isScoreBoxShown(5));
    // W05 and W06 make five entries, which shows box 5. Then W07 makes six, which shows box 6.
    composer->moveIn({0, 1});
    EXPECT_TRUE(composer->isScoreBoxShown(4));
    EXPECT_FALSE(composer->isScoreBoxShown(5));
    composer->moveIn({0});
    EXPECT_TRUE(composer->isScoreBoxShown(5));
    // The paper is W02, W03, W04, W05, W06, W07. Indices 1 and 4 (W03 and W06) go out and are
    // appended in list order after W01, leaving four entries.
    composer->moveOut({4, 1});
    EXPECT_EQ(composer->paper(),
              (QStringList{QStringLiteral("W02 題目2"), QStringLiteral("W04 題目4"),
                           QStringLiteral("W05 題目5"), QStringLiteral("W07 題目7")}));
    EXPECT_EQ(composer->source(),
              (QStringList{QStringLiteral("W01 題目1"), QStringLiteral("W03 題目3"),
                           QStringLiteral("W06 題目6")}));
    EXPECT_FALSE(composer->isScoreBoxShown(4));
    // An empty move is a no-op; then all four go out and the source is back to seven.
    composer->moveOut({});
    composer->moveOut({0, 1, 2, 3});
    EXPECT_TRUE(composer->paper().isEmpty());
    EXPECT_EQ(composer->source().size(), 7);
}

TEST_F(PaperComposerTest, TheTotalCountsTheShownBoxesTheKindUses) {
    const auto composer = open();
    composer->setScore(0, QStringLiteral("40"));
    composer->setScore(3, QStringLiteral("25"));
    composer->setScore(4, QStringLiteral("99")); // hidden for Access
    // The hidden fifth box is left out: 40 + 25 = 65.
    EXPECT_EQ(composer->totalCaption(), QStringLiteral("應配分數／已配分數    100／65"));
    composer->chooseKind(kindNamed("Word"));
    for (int box = 0; box < 6; ++box)
        composer->setScore(box, QStringLiteral("1%1").arg(box));
    EXPECT_EQ(composer->total(), 75);
    // Non-digits are dropped, so box 2 becomes "7" and the total falls by 12 − 7 = 5, to 70.
    composer->setScore(2, QStringLiteral("7a-"));
    EXPECT_EQ(composer->scores().at(2), QStringLiteral("7"));
    EXPECT_EQ(composer->total(), 70);
}

TEST_F(PaperComposerTest, ComposeRefusesAFaultyPaperWithTheFirstFaultsMessage) {
    const struct {
        const char* label;
        const char* kind;
        int questions;
        QStringList scores;
        QString number;
        // The cases follow compose's check order: entries, number length, fourth character, last
        // four digits, each shown score being non-empty and non-zero, then the sum. "one at 60"
        // passes the per-box check and fails the sum, while "one at 0" fails the per-box check
        // first.
        QString message;
    } cases[] = {
        {"no question",
         "Access",
         0,
         {},
         QStringLiteral("A03-0001"),
         QStringLiteral("您尚未選擇組卷題目")},
        {"number of 7",
         "Access",
         1,
         {QStringLiteral("100")},
         QStringLiteral("A03-001"),
         QStringLiteral("試卷回次資料設定不正確,請重新輸入")},
        {"fourth not -",
         "Access",
         1,
         {QStringLiteral("100")},
         QStringLiteral("A03_0001"),
         QStringLiteral("試題編碼第四碼必須為「-」符號")},
        {"5-8 not digits",
         "Access",
         1,
         {QStringLiteral("100")},
         QStringLiteral("A03-00O1"),
         QStringLiteral("試題編號後四碼必須為數字")},
        {"one at 60",
         "Access",
         1,
         {QStringLiteral("60")},
         QStringLiteral("A03-0001"),
         QStringLiteral("配分必須設定為100")},
        {"one at 0",
         "Access",
         1,
         {QStringLiteral("0")},
         QStringLiteral("A03-0001"),
         QStringLiteral("第一題配分設定錯誤，請重新設定")},
        {"60 and 50",
         "Access",
         2,
         {QStringLiteral("60"), QStringLiteral("50")},
         QStringLiteral("A03-0001"),
         QStringLiteral("配分合計必須為100，請調整配分")},
        {"100 and 0",
         "Access",
         2,
         {QStringLiteral("100"), QStringLiteral("0")},
         QStringLiteral("A03-0001"),
         QStringLiteral("第二題配分設定錯誤，請重新設定")},
        {"third empty",
         "Word",
         3,
         {QStringLiteral("50"), QStringLiteral("50"), QString()},
         QStringLiteral("W03-0001"),
         QStringLiteral("第三題配分設定錯誤，請重新設定")},
        {"sixth empty",
         "Word",
         6,
         {QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("20"),
          QStringLiteral("20"), QString()},
         QStringLiteral("W03-0001"),
         QStringLiteral("第六題配分設定錯誤，請重新設定")},
        {"number checked before scores",
         "Access",
         1,
         {QStringLiteral("60")},
         QStringLiteral("A03"),
         QStringLiteral("試卷回次資料設定不正確,請重新輸入")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // A fresh composer per case, so each failure is met from a clean state.
        const auto composer = paper(test.kind, test.questions, test.scores, test.number);
        const QStringList source = composer->source();
        const QStringList entries = composer->paper();
        const QStringList scores = composer->scores();
        EXPECT_FALSE(composer->compose());
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, test.message);
        EXPECT_EQ(dialogs.last().title, kTitle);
        // A refused compose leaves the source, paper, scores and number exactly as they were, and
        // stores nothing.
        EXPECT_EQ(composer->source(), source);
        EXPECT_EQ(composer->paper(), entries);
        EXPECT_EQ(composer->scores(), scores);
        EXPECT_EQ(composer->paperNumber(), test.number);
        EXPECT_EQ(papers(), 0);
    }
}

TEST_F(PaperComposerTest, AcceptedPapersAreStoredAsParallelListsAndANewPaperBegins) {
    const struct {
        const char* label;
        const char* kind;
        int questions;
        QStringList scores;
        QString number;
        QString fileNum;
        QString fileNo;
        // Score keeps each typed text, so "0100" is stored as typed while it still counts as 100.
        // Only boxes with an entry are stored, so the Word case's fourth "99" is dropped. The
        // eleven-character number passes the length check and is stored whole.
        QString score;
    } cases[] = {
        {"one at 100",
         "Access",
         1,
         {QStringLiteral("100")},
         QStringLiteral("A03-0001"),
         QStringLiteral("A01 題目1"),
         QStringLiteral("A01"),
         QStringLiteral("100")},
        {"one at 0100, read as a number",
         "Access",
         1,
         {QStringLiteral("0100")},
         QStringLiteral("A03-0002"),
         QStringLiteral("A01 題目1"),
         QStringLiteral("A01"),
         QStringLiteral("0100")},
        {"50 and 50",
         "Excel",
         2,
         {QStringLiteral("50"), QStringLiteral("50")},
         QStringLiteral("E03-0001"),
         QStringLiteral("E01 題目1,E02 題目2"),
         QStringLiteral("E01,E02"),
         QStringLiteral("50,50")},
        {"a number of 9 or more, stored whole",
         "Word",
         3,
         {QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("99")},
         QStringLiteral("W03-0001b'X"),
         QStringLiteral("W01 題目1,W02 題目2,W03 題目3"),
         QStringLiteral("W01,W02,W03"),
         QStringLiteral("30,30,40")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const auto composer = paper(test.kind, test.questions, test.scores, test.number);
        // Counted before compose, to show that every moved entry returns to the source afterwards.
        const int listed = static_cast<int>(composer->source().size() + composer->paper().size());
        EXPECT_TRUE(composer->compose());
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("組卷成功")});
        EXPECT_EQ(dialogs.last().title, kTitle);
        const std::optional<QVariantList> row =
            Sql::firstRow(QStringLiteral("SELECT Selected, FileNum, FileNo, Score, AP, AddDate "
                                         "FROM OAGRP WHERE Caption = ?"),
                          {test.number});
        ASSERT_TRUE(row);
        // A new paper is stored with Selected set to 0.
        EXPECT_EQ(row->at(0).toInt(), 0);
        EXPECT_EQ(row->at(1).toString(), test.fileNum);
        EXPECT_EQ(row->at(2).toString(), test.fileNo);
        EXPECT_EQ(row->at(3).toString(), test.score);
        EXPECT_EQ(row->at(4).toString(), QLatin1String(test.kind));
        // AddDate is the fixed clock formatted as text.
        EXPECT_EQ(row->at(5).toString(), QStringLiteral("2025/03/04 05:06:07"));

        EXPECT_EQ(composer->source().size(), listed);
        EXPECT_TRUE(composer->paper().isEmpty());
        EXPECT_EQ(composer->scores(), QStringList(6, QStringLiteral("0")));
        EXPECT_EQ(composer->totalCaption(), QStringLiteral("應配分數／已配分數    100／0"));
        // After success the number returns to the bare prefix of the current kind.
        EXPECT_EQ(composer->paperNumber(), composer->kind().prefix);
    }
}

TEST_F(PaperComposerTest, ANumberAlreadyStoredIsRefusedInAnyLetterCase) {
    addPaper(QStringLiteral("A03-0001"), QStringLiteral("Access"), QStringLiteral("A09 舊"),
             QStringLiteral("100"));
    // The lower-case number matches the stored upper-case one, so the duplicate check ignores
    // letter case.
    for (const QString& number : {QStringLiteral("A03-0001"), QStringLiteral("a03-0001")}) {
        SCOPED_TRACE(number.toStdString());
        const auto composer = paper("Access", 1, {QStringLiteral("100")}, number);
        EXPECT_FALSE(composer->compose());
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, QStringLiteral("資料庫中已有相同題號存在，請重新命名題號"));
        // The title begins with the number as typed, not as stored.
        EXPECT_EQ(dialogs.last().title, number + QStringLiteral("題號已存在"));
        EXPECT_EQ(composer->paper().size(), 1);
        EXPECT_EQ(papers(), 1);
    }
}

TEST_F(PaperComposerTest, AMissingPaperTableIsSaidAndNothingIsLost) {
    // Without the paper table, compose reports a fatal-titled error and keeps the entry and number
    // for another try.
    exec(QStringLiteral("DROP TABLE OAGRP"));
    const auto composer = paper("Access", 1, {QStringLiteral("100")}, QStringLiteral("A03-0001"));
    EXPECT_FALSE(composer->compose());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("找不到組題資料表"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("嚴重錯誤"));
    EXPECT_EQ(composer->paper().size(), 1);
    EXPECT_EQ(composer->paperNumber(), QStringLiteral("A03-0001"));
}

TEST_F(PaperComposerTest, KeysOfThePaperNumberAndTheScoreBoxes) {
    const auto composer = open();
    const struct {
        int key;
        QString text;
        bool warned;
    } numberKeys[] = {
        {Qt::Key_A, QStringLiteral("a"), false},
        {Qt::Key_W, QStringLiteral("W"), false},
        {Qt::Key_7, QStringLiteral("7"), false},
        {Qt::Key_Backspace, QStringLiteral("\b"), false},
        {Qt::Key_Return, QStringLiteral("\r"), false},
        {Qt::Key_Left, QString(), false},
        {Qt::Key_Minus, QStringLiteral("-"), true},
        {Qt::Key_Apostrophe, QStringLiteral("'"), true},
        {Qt::Key_unknown, QStringLiteral("中"), true},
    };
    for (const auto& test : numberKeys) {
        SCOPED_TRACE(test.text.toStdString());
        dialogs.clear();
        composer->paperNumberKey(test.key, test.text);
        if (test.warned) {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.last().text, QStringLiteral("請輸入數字或英文字母"));
            EXPECT_EQ(dialogs.last().title, kTitle);
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        }
    }
    const struct {
        int key;
        QString text;
        bool accepted;
    } scoreKeys[] = {
        {Qt::Key_5, QStringLiteral("5"), true},
        {Qt::Key_Backspace, QStringLiteral("\b"), true},
        {Qt::Key_A, QStringLiteral("a"), false},
        {Qt::Key_Minus, QStringLiteral("-"), false},
        {Qt::Key_Return, QStringLiteral("\r"), false},
        {Qt::Key_Period, QStringLiteral("."), false},
    };
    for (const auto& test : scoreKeys)
        EXPECT_EQ(PaperComposer::acceptsScoreKey(test.key, test.text), test.accepted)
            << test.text.toStdString();
}

TEST_F(PaperComposerTest, ImportingACatalogueListsItsQuestionsOnce) {
    // The catalogue is emptied so the import alone decides what is listed.
    exec(QStringLiteral("DELETE FROM AllDetial"));
    const auto composer = open();
    const QString good = writeFile(QStringLiteral("good.csv"),
                                   "題號,FileNum,題目標題\nAccess01,A01,甲\nAccess02,A02,乙\n"
                                   "Word01,W01,丙\n");
    const QString bad = writeFile(QStringLiteral("bad.csv"), "題號,FileNum,題目標題\nAccess03\n");

    dialogs.clear();
    // The queued empty name answers the open dialog as a cancel, so only that dialog is recorded.
    dialogs.fileNames.enqueue(QString()); // cancelled
    composer->importCatalogue();
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("open"));

    dialogs.clear();
    dialogs.fileNames.enqueue(good);
    // The open dialog and an information message make two dialogs. Three rows are added, but only
    // the two Access ones are listed, each as FileNum and title.
    composer->importCatalogue();
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("新增 3 題")));
    EXPECT_EQ(composer->source(),
              (QStringList{QStringLiteral("A01 甲"), QStringLiteral("A02 乙")}));

    // A02 is moved into the paper before the same file is imported again.
    composer->moveIn({1});
    dialogs.clear();
    dialogs.fileNames.enqueue(good);
    // Importing again adds no second copies, and an entry already in the paper is not relisted in
    // the source.
    composer->importCatalogue();
    EXPECT_EQ(composer->source(), QStringList{QStringLiteral("A01 甲")});
    EXPECT_EQ(composer->paper(), QStringList{QStringLiteral("A02 乙")});

    dialogs.clear();
    dialogs.fileNames.enqueue(bad);
    // A row with too few fields gives a warning naming its line, and the source is left as it was.
    composer->importCatalogue();
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("第 2 行")));
    EXPECT_EQ(composer->source(), QStringList{QStringLiteral("A01 甲")});
}
