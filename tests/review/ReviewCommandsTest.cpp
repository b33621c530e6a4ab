/*
 * Tests ReviewCommands on the fixture's database with scripted dialogs and two hooks. askTarget
 * counts its calls, may change the context through chooseTarget, and returns confirmTarget.
 * editSeats records the row ids it is given and may run a test's editSeats to change rows. Tests
 * fill the temporary tables, call the fixture's open() to build the commands and read the view,
 * then run commands. They check the model's rows, the tick columns, the toolbar, the dialogs and
 * the permanent tables. commands->open() reopens the same object with the current context, while
 * the fixture's open() builds a new one.
 */
#include "ReviewFixture.h"

#include "logic/review/ReviewCommands.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The review window's commands without the window: the views, ticking, the import command and
// the duplicate seat check and processing.
class ReviewCommandsTest : public ReviewFixture {
protected:
    // Each call replaces commands with a new object and reads the view. The hooks capture this, so
    // changes made later to chooseTarget, confirmTarget or editSeats still take effect.
    ReviewCommands& open() {
        ReviewCommands::Hooks hooks;
        hooks.askTarget = [this] {
            ++targetAsked;
            if (chooseTarget)
                chooseTarget();
            return confirmTarget;
        };
        hooks.editSeats = [this](const QList<qint64>& rows) {
            editedRows = rows;
            if (editSeats)
                editSeats(rows);
        };
        commands = std::make_unique<ReviewCommands>(context, dialogs, std::move(hooks));
        commands->open();
        return *commands;
    }

    // Reads the field for every row the model holds at the moment, in view order, so a view still
    // loading yields only its loaded rows.
    QStringList shown(const QString& field) const {
        QStringList values;
        for (int row = 0; row < commands->model().rowCount(); ++row)
            values << commands->model().value(row, field).toString();
        return values;
    }

    // The id derives from the name, for example 甲 becomes 甲-ID, and the score defaults to 80.
    // Other fields keep TestScore's defaults, such as session 01.
    TestScore seat(const QString& testNum, const QString& name, QVariant score = 80) {
        TestScore row;
        row.testNum = testNum;
        row.name = name;
        row.id = name + QStringLiteral("-ID");
        row.score = std::move(score);
        return row;
    }

    std::unique_ptr<ReviewCommands> commands;
    int targetAsked = 0;
    // What askTarget returns; false cancels the import silently.
    bool confirmTarget = true;
    std::function<void()> chooseTarget;
    std::function<void(const QList<qint64>&)> editSeats;
    QList<qint64> editedRows;
};

// Only 甲 and 丙 (empty Keyin) of session 01 and 乙 of session 02 may show: 丁 has JPN and 戊 has a
// NULL Keyin. Session "*" takes all sessions. Opening the test view unticks
// Temp_TestScore_Collection but leaves Temp_Homescore's tick.
TEST_F(ReviewCommandsTest, OpeningShowsTheSubjectUntickedUnderItsTitle) {
    TestScore secondSession = seat("0201", "乙");
    secondSession.session = "02";
    addTestScore(secondSession);
    addTestScore(seat("0101", "甲"));
    TestScore unknown = seat("0102", "丙");
    unknown.keyin = "";
    addTestScore(unknown);
    TestScore japanese = seat("0103", "丁");
    japanese.keyin = "JPN";
    addTestScore(japanese);
    TestScore noKeyin = seat("0104", "戊");
    const qint64 nullKeyin = addTestScore(noKeyin);
    exec("UPDATE Temp_TestScore_Collection SET Keyin = NULL WHERE rowid = ?", {nullKeyin});
    exec("UPDATE Temp_TestScore_Collection SET Selected = 1");
    PracticeScore practice;
    addPracticeScore(practice);
    exec("UPDATE Temp_Homescore SET Selected = 1");
    context.review.session = "*";

    // open() runs before the spy is made, so the spy records only title changes from activate()
    // onward.
    QSignalSpy titles(&open(), &ReviewCommands::titleChanged);
    EXPECT_EQ(commands->title(), "覆核中文測驗成績");
    // Every Keyin that is set and not another subject's counts as Chinese; all sessions, by
    // session.
    EXPECT_EQ(shown("StuName"), QStringList({"甲", "丙", "乙"}));
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_EQ(tickedRows("Temp_Homescore").size(), 1);
    EXPECT_TRUE(commands->toolbar().tscShown);
    EXPECT_TRUE(commands->toolbar().duplicatesOffered);
    EXPECT_EQ(commands->model().headerData(9, Qt::Horizontal).toString(), "覆核成績");

    context.mode.testMode = false;
    context.review.subject = "NUM";
    practice.keyin = "NUM";
    addPracticeScore(practice);
    // After switching to practice NUM, activate() reads the view again and unticks Temp_Homescore.
    commands->activate();
    EXPECT_EQ(commands->title(), "覆核數字練習成績");
    EXPECT_EQ(shown("Keyin"), QStringList{"NUM"});
    EXPECT_FALSE(commands->toolbar().tscShown);
    EXPECT_FALSE(commands->toolbar().duplicatesOffered);
    EXPECT_TRUE(tickedRows("Temp_Homescore").isEmpty());
    // The practice view shows its score as Average under the header 平均字數.
    const int score = commands->model().columnOf("Average");
    EXPECT_EQ(commands->model().headerData(score, Qt::Horizontal).toString(), "平均字數");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0][0].toString(), "覆核數字練習成績");
}

// Select all ticks only the shown rows: rowids 1 and 2 of session 01, not the session 02 row 3.
// Its caption toggles with each press.
TEST_F(ReviewCommandsTest, SelectAllTicksTheShownRowsAndTogglesItsCaption) {
    addTestScore(seat("0101", "甲"));
    addTestScore(seat("0102", "乙"));
    TestScore otherSession = seat("0201", "丙");
    otherSession.session = "02";
    addTestScore(otherSession);
    open().toggleSelectAll();
    EXPECT_EQ(tickedRows("Temp_TestScore_Collection"), QList<qint64>({1, 2}));
    EXPECT_EQ(commands->toolbar().selectAllCaption, "全部取消選取");
    EXPECT_TRUE(commands->model().isTicked(0));
    commands->toggleSelectAll();
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_EQ(commands->toolbar().selectAllCaption, "全部選取");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // On the empty session 05 view, select all warns and the caption stays unchanged.
    context.review.session = "05";
    commands->open();
    commands->toggleSelectAll();
    EXPECT_EQ(dialogs.texts(), QStringList{"沒有資料可供全選"});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(commands->toolbar().selectAllCaption, "全部選取");
}

// A header's first click sorts descending and each further click flips the order. A click on the
// Selected column leaves the sort as it was.
TEST_F(ReviewCommandsTest, HeaderClicksSortDescendingThenAscendingAndIgnoreTheTickColumn) {
    addTestScore(seat("0101", "甲", 70));
    addTestScore(seat("0102", "乙", 100));
    addTestScore(seat("0103", "丙", 85.5));
    ReviewModel& model = open().model();
    const int score = model.columnOf("Score");
    commands->sortByColumn(score);
    EXPECT_EQ(shown("Score"), QStringList({"100", "85.5", "70"}));
    EXPECT_EQ(model.sort(), "Score desc");
    commands->sortByColumn(score);
    EXPECT_EQ(shown("Score"), QStringList({"70", "85.5", "100"}));
    commands->sortByColumn(score);
    EXPECT_EQ(shown("Score"), QStringList({"100", "85.5", "70"}));
    commands->sortByColumn(model.columnOf("Selected"));
    EXPECT_EQ(model.sort(), "Score desc");
}

// One target question and only the done message; with no duplicate, nothing is written into the
// drive directory.
TEST_F(ReviewCommandsTest, ImportWithoutDuplicatesSaysOnlyThatItIsDone) {
    addTestScore(seat("0101", "甲"));
    addTestScore(seat("0102", "乙"));
    open().toggleSelectAll();
    commands->importTicked();
    EXPECT_EQ(targetAsked, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"成績匯入完畢"});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(rowsOf("TestScore_Collection").size(), 2);
    EXPECT_TRUE(QDir(driveDir()).isEmpty());
    // The view is opened again: nothing ticked, the caption back.
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_EQ(commands->toolbar().selectAllCaption, "全部選取");
    EXPECT_EQ(commands->model().rowCount(), 2);
}

// 甲 at 0101 is already stored, so it is a duplicate and only 乙 is stored. The count message pads
// the first count with 18 spaces and separates with CRLF pairs. It is followed by the saved-path
// message, the editor on that file, and done. The file holds the temporary score 90.
TEST_F(ReviewCommandsTest, DuplicatesAreCountedSavedAndOpenedForTheTeacher) {
    exec("INSERT INTO TestScore_Collection (StuName, ID, TestNum, score, Keyin, Serial) "
         "VALUES ('甲', '甲-ID', '0101', 95, '倉頡', '01')");
    addTestScore(seat("0101", "甲", 90));
    addTestScore(seat("0102", "乙", 90));
    open().toggleSelectAll();
    commands->importTicked();
    const QString path = QDir(driveDir()).filePath("CHN_場次01重覆匯入資料.txt");
    ASSERT_EQ(dialogs.shown.size(), 4);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("匯入成功筆數：1") + QString(18, ' ') +
                                         "\r\n\r\n匯入重覆筆數：1\r\n\r\n");
    EXPECT_EQ(dialogs.shown[0].title, "系統訊息");
    EXPECT_EQ(dialogs.shown[1].text, "場次 01 重覆匯入資料已儲存至" + path);
    EXPECT_EQ(dialogs.shown[2].kind, "editor");
    EXPECT_EQ(dialogs.shown[2].text, path);
    EXPECT_EQ(dialogs.shown[3].text, "成績匯入完畢");
    EXPECT_TRUE(TextCodec::cp950().decode(readFile(path)).contains("甲-ID,甲,0101,CHN0001,90,2"));
}

// The review the monitoring console starts ("覆核成績") imports with the console's copy: the
// label and the path framed in 【】, and no editor opened on the duplicates file.
TEST_F(ReviewCommandsTest, TheConsolesCopyFramesItsReportAndOpensNoEditor) {
    // From the console in practice mode: two identical scores give one stored and one duplicate.
    // The file is named after the class while the message uses the target. There are three dialogs
    // in all: counts, saved path and done.
    context.mode.testMode = false;
    context.mode.subMode = "Keyin_Train";
    context.review.className = "資一甲";
    context.review.fromConsole = true;
    chooseTarget = [this] {
        context.review.target = "資一甲_梯次2";
    };
    PracticeScore score;
    addPracticeScore(score);
    addPracticeScore(score);
    open().toggleSelectAll();
    commands->importTicked();
    const QString path = QDir(driveDir()).filePath("班級資一甲重覆匯入資料.txt");
    ASSERT_EQ(dialogs.shown.size(), 3) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown[1].text,
              "班級【 資一甲_梯次2 】重覆匯入資料已儲存至【 " + path + " 】");
    EXPECT_EQ(dialogs.shown[2].text, "成績匯入完畢");
    for (const ScriptedDialogs::Shown& shown : dialogs.shown)
        EXPECT_NE(shown.kind, "editor");
    EXPECT_TRUE(QFile::exists(path));
}

// The second row's seat is moved to 0102 so no seat repeats. The custom session becomes the stored
// Serial, and after the import the session is reset to the collection's saved 01.
TEST_F(ReviewCommandsTest, ACustomReviewNameServesOneImportThenTheCollectionSessionIsBack) {
    addTestScore(seat("0101", "甲"));
    addTestScore(seat("0101", "甲"));
    exec("UPDATE Temp_TestScore_Collection SET TestNum = '0102' WHERE rowid = 2");
    context.collection.savedSession = "01";
    chooseTarget = [this] {
        context.review.session = "大會考_資一甲";
    };
    open().toggleSelectAll();
    commands->importTicked();
    const QList<QVariantMap> stored = rowsOf("TestScore_Collection");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0]["Serial"].toString(), "大會考_資一甲");
    EXPECT_EQ(context.review.session, "01");
    EXPECT_EQ(commands->model().rowCount(), 2);

    // Without a collection session the view's own session comes back.
    context.collection.savedSession.clear();
    // The hook again sets the custom name; with no saved collection session, the session returns
    // to the view's own 01.
    commands->toggleSelectAll();
    commands->importTicked();
    EXPECT_EQ(context.review.session, "01");
}

// 0105 appears three times and 0107 twice. The message names 0105 with its count of 3. The target
// is never asked and every tick is cleared.
TEST_F(ReviewCommandsTest, ARepeatedSeatStopsTheImportAndUnticksTheView) {
    for (const auto& [testNum, name] :
         {std::pair{"0105", "甲"}, std::pair{"0107", "乙"}, std::pair{"0105", "丙"},
          std::pair{"0107", "丁"}, std::pair{"0105", "戊"}})
        addTestScore(seat(testNum, name));
    open().toggleSelectAll();
    commands->importTicked();
    EXPECT_EQ(dialogs.texts(), QStringList{"發現重覆場次座號 3 筆,重覆場次座號為「0105」\r\n\r\n"
                                           "請執行「重覆場次座號處理」作業"});
    EXPECT_EQ(targetAsked, 0);
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_FALSE(commands->model().hasTickedRow());
    EXPECT_EQ(commands->toolbar().selectAllCaption, "全部選取");
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
}

TEST_F(ReviewCommandsTest, SeatNumbersRepeatOnlyAsExactTexts) {
    // Seats compare as exact texts, so 05 and 5 differ. In the third list 07 repeats first by
    // position, yet 05 is returned: the first entry that repeats anywhere, counted over the whole
    // list (3).
    EXPECT_EQ(ReviewCommands::firstRepeatedSeat({"05", "5", "07", "7"}), std::nullopt);
    EXPECT_EQ(ReviewCommands::firstRepeatedSeat({"05"}), std::nullopt);
    EXPECT_EQ(ReviewCommands::firstRepeatedSeat({"05", "07", "07", "05", "05"}),
              std::make_pair(QStringLiteral("05"), 3));
    addTestScore(seat("0105", "甲"));
    addTestScore(seat("0106", "乙"));
    open().toggleSelectAll();
    // 0105 and 0106 repeat nothing, so the import goes through.
    EXPECT_FALSE(commands->hasDuplicateSeat());
    commands->importTicked();
    EXPECT_EQ(dialogs.texts(), QStringList{"成績匯入完畢"});
}

// A seat number that is none (not two digits of session and two of seat) would file a score
// under no seat or under another's: like a repeated one, it stops the import and unticks the
// view, and the duplicate processing opens the editor on its rows first.
TEST_F(ReviewCommandsTest, SeatNumbersThatAreNoneStopTheImport) {
    // 0199 and 9901 pass, while 0100 is refused with the others. An empty text and NULL are both
    // shown as （空白）; every other value is quoted as stored, spaces included.
    EXPECT_EQ(ReviewCommands::firstFaultySeat({"0105", "0199", "9901"}), std::nullopt);
    const struct {
        QVariant seat;
        QString shown;
    } cases[] = {
        {"7", "「7」"},       {" 7", "「 7」"}, {"07", "「07」"},
        {"0", "「0」"},       {"-1", "「-1」"}, {"99999999999", "「99999999999」"},
        {"0100", "「0100」"}, {"", "（空白）"}, {QVariant(), "（空白）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Each case starts from an empty temporary table and sets only the second row's seat to
        // the case's value.
        exec("DELETE FROM Temp_TestScore_Collection");
        addTestScore(seat("0105", "甲"));
        const qint64 faulty = addTestScore(seat("0106", "乙"));
        exec("UPDATE Temp_TestScore_Collection SET TestNum = ? WHERE rowid = ?", {c.seat, faulty});
        dialogs.clear();
        open().toggleSelectAll();
        commands->importTicked();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("場次座號%1不正確，共 1 筆：場次座號應為四位數字"
                                             "（兩位場次加兩位座號）\r\n\r\n"
                                             "請執行「重覆場次座號處理」作業修正後再匯入")
                                  .arg(c.shown)});
        EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
        EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());

        dialogs.clear();
        // Duplicate processing reports the one faulty row and hands exactly its rowid to
        // editSeats.
        commands->processDuplicateSeats();
        EXPECT_EQ(dialogs.texts(), QStringList{"場次座號不正確的成績 1 筆"});
        EXPECT_EQ(editedRows, QList<qint64>({faulty}));
        editedRows.clear();
    }
}

// The refusals, in turn: an empty view, rows with none ticked, a declined target (silent,
// askTarget still called once), and a session name containing "/", refused with a single message
// before anything is stored.
TEST_F(ReviewCommandsTest, ImportRefusalsLeaveThePermanentTablesAlone) {
    open().importTicked();
    EXPECT_EQ(dialogs.texts(), QStringList{"您尚未選取記錄"});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);

    addTestScore(seat("0101", "甲"));
    commands->open();
    dialogs.clear();
    commands->importTicked();
    EXPECT_EQ(dialogs.texts(), QStringList{"您尚未選要取匯入的成績"});

    commands->toggleSelectAll();
    confirmTarget = false;
    dialogs.clear();
    commands->importTicked();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(targetAsked, 1);

    confirmTarget = true;
    chooseTarget = [this] {
        context.review.session = "大會考/資一甲";
    };
    commands->importTicked();
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("場次名稱「大會考/資一甲」"));
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
}

// The trigger aborts the insert of 壞. The import then stores nothing, not even 甲, and shows a
// critical message carrying the database's error text. KeyinErrMsg.log in the data directory
// receives an entry naming Importsub.
TEST_F(ReviewCommandsTest, AFailedImportSaysWhatFailedAndImportsNothing) {
    addTestScore(seat("0101", "甲"));
    addTestScore(seat("0102", "壞"));
    exec("CREATE TRIGGER refuse BEFORE INSERT ON TestScore_Collection WHEN NEW.StuName = '壞' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    open().toggleSelectAll();
    commands->importTicked();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs.last().text.startsWith("成績匯入失敗，沒有匯入任何成績。"));
    EXPECT_TRUE(dialogs.last().text.contains("disk I/O error"));
    EXPECT_TRUE(rowsOf("TestScore_Collection").isEmpty());
    QFile log(QDir(dataDir()).filePath("KeyinErrMsg.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Importsub"));
}

// Outside the console, the saved-path message has no 【】. One of the two identical scores is stored
// under the chosen batch, with Subject 中文輸入.
TEST_F(ReviewCommandsTest, PracticeImportGoesToTheChosenBatch) {
    context.mode.testMode = false;
    context.mode.subMode = "Keyin_Train";
    context.review.className = "資一甲";
    chooseTarget = [this] {
        context.review.target = "資一甲_梯次2";
    };
    PracticeScore score;
    addPracticeScore(score);
    addPracticeScore(score);
    open().toggleSelectAll();
    commands->importTicked();
    const QString path = QDir(driveDir()).filePath("班級資一甲重覆匯入資料.txt");
    EXPECT_EQ(dialogs.texts().value(1), "班級 資一甲_梯次2 重覆匯入資料已儲存至" + path);
    const QList<QVariantMap> stored = rowsOf("Chn_Homescore");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["Serial"].toString(), "資一甲_梯次2");
    EXPECT_EQ(stored[0]["Subject"].toString(), "中文輸入");
}

TEST_F(ReviewCommandsTest, DuplicateProcessingNarrowsToTheFirstRepeatedSeatForTheEditor) {
    const qint64 first = addTestScore(seat("0105", "甲", 70));
    addTestScore(seat("0106", "乙", 90));
    const qint64 second = addTestScore(seat("0105", "丙", 80));
    // The hook moves the second 0105 row to 0107 and sets reload, as a saved edit would.
    editSeats = [this, second](const QList<qint64>&) {
        exec("UPDATE Temp_TestScore_Collection SET TestNum = '0107' WHERE rowid = ?", {second});
        context.review.reload = true;
    };
    // Rows 甲 and 丙 share 0105, so the editor gets their two rowids. Because the hook set reload,
    // the whole view is read again afterwards.
    open().processDuplicateSeats();
    EXPECT_EQ(dialogs.texts(), QStringList{"重覆場次座號發現 2 筆"});
    EXPECT_EQ(editedRows, QList<qint64>({first, second}));
    // The editor saved: the view is read again, whole, and the flag is spent.
    EXPECT_FALSE(context.review.reload);
    EXPECT_EQ(shown("TestNum"), QStringList({"0105", "0106", "0107"}));

    dialogs.clear();
    editSeats = nullptr;
    // With no repeated seat left, the view is read again sorted by Score descending. In the
    // test-mode layout LocalHostName is column 15 and TestNumB column 18.
    commands->processDuplicateSeats();
    EXPECT_EQ(dialogs.texts(), QStringList{"沒有重覆場次座號的成績資料"});
    // Read again in the subject's own columns, highest score first, within the session.
    EXPECT_EQ(shown("Score"), QStringList({"90", "80", "70"}));
    EXPECT_EQ(commands->model().columnOf("LocalHostName"), 15);
    EXPECT_EQ(commands->model().columnOf("TestNumB"), 18);

    // Session 09 holds no scores, so processing first reports there are none.
    context.review.session = "09";
    commands->open();
    dialogs.clear();
    commands->processDuplicateSeats();
    // Nothing to process: the command still goes on to its end, reads the view again and gives
    // back select all and the workbook export; the other three wait for a view with rows.
    EXPECT_EQ(dialogs.texts(), QStringList({"沒有測驗成績", "沒有重覆場次座號的成績資料"}));
    const std::array<bool, 5> enabled{true, false, true, false, false};
    EXPECT_EQ(commands->toolbar().enabled, enabled);
}

// An editor that sets no reload leaves the view narrowed to the 0105 rows; reload() brings back
// every row.
TEST_F(ReviewCommandsTest, AnEditorClosedWithoutChangesLeavesTheViewOnTheRepeatedSeat) {
    addTestScore(seat("0105", "甲"));
    addTestScore(seat("0105", "乙"));
    addTestScore(seat("0106", "丙"));
    open().processDuplicateSeats();
    EXPECT_EQ(shown("StuName"), QStringList({"甲", "乙"}));
    commands->reload();
    EXPECT_EQ(shown("StuName"), QStringList({"甲", "乙", "丙"}));
}

// close() clears Selected in both temporary tables, even ticks set directly in the database.
TEST_F(ReviewCommandsTest, ClosingClearsTheTicksOfBothTables) {
    addTestScore(seat("0101", "甲"));
    addPracticeScore({});
    open().toggleSelectAll();
    exec("UPDATE Temp_Homescore SET Selected = 1");
    commands->close();
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_TRUE(tickedRows("Temp_Homescore").isEmpty());
}

TEST_F(ReviewCommandsTest, ALongViewShowsItsFirstScreenAtOnceAndTheRestRightAfter) {
    // The seats S0001 onward make row order follow insertion. open() returns with only kFirstRows
    // rows; qWaitFor runs the event loop until the rest arrive.
    const int rows = ReviewModel::kFirstRows + 50;
    for (int row = 1; row <= rows; ++row)
        addTestScore(seat(QStringLiteral("S%1").arg(row, 4, 10, QLatin1Char('0')),
                          QStringLiteral("生%1").arg(row)));
    ReviewModel& model = open().model();
    EXPECT_EQ(model.rowCount(), ReviewModel::kFirstRows);
    EXPECT_FALSE(model.isComplete());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.isComplete(); }, 10000));
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(shown("StuName").constLast(), QStringLiteral("生%1").arg(rows));

    // A command never works on part of the view; a score filed meanwhile that sorts among the
    // first screen's rows shows in its place.
    commands->open();
    // Session 00 sorts ahead of session 01, so 先 goes to the top once the view covers all
    // sessions.
    TestScore early = seat("0001", "先");
    early.session = "00";
    addTestScore(early);
    context.review.session = "*";
    commands->open();
    // The last row is changed after the view opened, moving it into session 00 as 後.
    exec("UPDATE Temp_TestScore_Collection SET TestNumB = '00', StuName = '後' WHERE rowid = ?",
         {rows});
    // Select all first reads the whole view again. The count includes 先, every row gets ticked,
    // and the changed row shows at the top.
    commands->toggleSelectAll();
    EXPECT_EQ(model.rowCount(), rows + 1);
    EXPECT_EQ(tickedRows("Temp_TestScore_Collection").size(), rows + 1);
    EXPECT_EQ(shown("StuName").mid(0, 2), QStringList({"後", "先"}));
}
