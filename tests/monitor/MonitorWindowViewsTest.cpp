/*
 * Drives the monitor window through its widgets, toolbar actions and simulated student PCs, then
 * checks grids, labels, dialogs and the database. The fixture supplies the window, the shared
 * `context`, recorded `dialogs` and the SQL helpers. Most tests seed `Temp_TestScore_Collection`
 * or log in PCs before `openWindow()`, because the window reads the review subject and session
 * when it opens. Several toolbar actions and buttons are looked up by object name, so renaming a
 * widget breaks these tests.
 */
#include "MonitorWindowFixture.h"
#include "windows/monitor/CommandBar.h"
#include "windows/monitor/ListStuPcWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {
// `classroom` picks names with `(seat - 1) % 20`, so this array must keep exactly twenty entries;
// seat 21 reuses the first name.
const char* const kNames[] = {"陳怡君", "林志明", "黃雅婷", "張家豪", "李佩珊", "王俊傑", "吳宗翰",
                              "劉欣怡", "蔡承恩", "楊子涵", "許書豪", "鄭雅筑", "謝宛蓉", "郭品妤",
                              "洪柏翰", "曾韋廷", "邱詩涵", "廖冠宇", "賴怡萱", "周家瑋"};
} // namespace

class MonitorWindowViewsTest : public MonitorWindowFixture {
protected:
    // Searches all descendants of the window by object name. A missing name gives a null pointer,
    // which `click` dereferences without a check.
    template <typename T> T* child(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    // A classroom of `count` logged-in PCs; every second one has handed in a test score.
    void classroom(int count, bool test) {
        // Seats start at 1, and the PC address is seat + 1, so seat 1 connects as 127.0.0.2.
        for (int seat = 1; seat <= count; ++seat) {
            const QString name = QString::fromUtf8(kNames[(seat - 1) % 20]);
            // Pads the seat to two digits after the "01" session prefix, so seat 7 gives "0107"
            // and seat 12 gives "0112".
            const QString testNum = QStringLiteral("01%1").arg(seat, 2, 10, QLatin1Char('0'));
            // Multiples of three are checked first, so seat 6 reports the first module even though
            // it is even.
            const QString module = seat % 3 == 0   ? QStringLiteral("測驗中")
                                   : seat % 2 == 0 ? QStringLiteral("測驗完畢")
                                                   : QStringLiteral("主程式");
            TestClient& pc =
                loggedIn(QStringLiteral("127.0.0.%1").arg(seat + 1), name, seat, module);
            // Seats hand in when even or a multiple of five. For 20 seats that is the ten even
            // seats plus 5 and 15, which makes 12. For 16 seats it is eight even seats plus 5 and
            // 15, which makes 10. The screenshot test waits for exactly these counts.
            if (seat % 2 == 0 || seat % 5 == 0) {
                // A test score is 60 + (seat × 7) % 40; seat 2 gives 74. A practice score is 30 +
                // (seat × 3) % 40; seat 2 gives 36. Seats up to 10 belong to the first class, and
                // every fourth seat uses ENG instead of CHN.
                pc.send(test ? testScore(name, testNum, 60 + (seat * 7) % 40)
                             : practiceScore(
                                   name,
                                   seat <= 10 ? QStringLiteral("資一甲") : QStringLiteral("資一乙"),
                                   seat, 30 + (seat * 3) % 40,
                                   seat % 4 == 0 ? QStringLiteral("ENG") : QStringLiteral("CHN")));
                // Waits for the server's acknowledgement so that each score is stored before the
                // next PC logs in.
                EXPECT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
            }
        }
    }
    void saveScreenshot(const QString& name) {
        // The directory comes from a build-time macro. `mkpath` also succeeds when the directory
        // already exists.
        const QString dir = QStringLiteral(SM_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name));
    }
};

// Selecting index 4 of the test-view subject box sets the review subject to "jpn" and disables the
// second action of the test bar. A different subject enables it again. The training bar has its
// own button, so disabling that one leaves the test bar's button enabled.
TEST_F(MonitorWindowViewsTest, JapaneseDisablesButtonTwoUntilAnotherSubject) {
    openWindow();
    QAction* testButton = bar("tbrTest")->inputMethodButton();
    EXPECT_EQ(bar("tbrTest")->actions().at(1), testButton);
    child<QComboBox>("Combo7")->setCurrentIndex(4);
    EXPECT_FALSE(testButton->isEnabled());
    EXPECT_EQ(context.review.subject, QStringLiteral("jpn"));
    child<QComboBox>("Combo7")->setCurrentIndex(2);
    EXPECT_TRUE(testButton->isEnabled());
    action("mnu_TrainCollectionMode")->trigger();
    child<QComboBox>("Combo8")->setCurrentIndex(3);
    EXPECT_FALSE(bar("tbrTraining")->inputMethodButton()->isEnabled());
    EXPECT_TRUE(testButton->isEnabled());
}

// Rows exist for sessions 02 and 03. The preset subject and session choose the English entry and
// session 03, which shows one row. The session box holds three entries, and index 0 shows both
// rows and writes "*" back into the context.
TEST_F(MonitorWindowViewsTest, TheViewOpensOnTheSubjectAndSessionOfTheCollection) {
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName, TestNum, TestNumB, Tno, "
                        "Keyin, Score) VALUES ('甲', '0201', '02', 'ENG0001', 'ENG', 80), "
                        "('乙', '0301', '03', 'ENG0001', 'ENG', 70)"));
    context.review.subject = QStringLiteral("ENG");
    context.review.session = QStringLiteral("03");
    openWindow();
    EXPECT_EQ(child<QComboBox>("Combo7")->currentText(), QStringLiteral("英文輸入"));
    EXPECT_EQ(child<QComboBox>("Combo1")->currentText(), QStringLiteral("03"));
    EXPECT_EQ(child<QComboBox>("Combo1")->count(), 3);
    EXPECT_EQ(grid("TDBGrid2")->model()->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>("Command4")->isEnabled());
    child<QComboBox>("Combo1")->setCurrentIndex(0);
    EXPECT_EQ(grid("TDBGrid2")->model()->rowCount(), 2);
    EXPECT_EQ(context.review.session, QStringLiteral("*"));
}

TEST_F(MonitorWindowViewsTest, RosterBoxesTakeDigitsOnlyAndFeedTheCounters) {
    MonitorWindow& monitor = openWindow();
    // A short housekeeping interval lets the counters refresh well inside the ten-second waits.
    monitor.server().setHousekeepingInterval(50);
    QLineEdit* box = child<QComboBox>("Combo5")->lineEdit();
    // The roster box drops the letter, so "2a4" becomes "24". It also ignores Backspace, and it
    // rejects keys silently, without a dialog.
    QTest::keyClicks(box, QStringLiteral("2a4"));
    EXPECT_EQ(box->text(), QStringLiteral("24"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("24"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // No PCs are connected, so the whole roster of 24 counts as missing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblMissing") == QStringLiteral("缺考人數：24"); }, 10000));

    // The training view has its own roster box and labels the same counter as not handed in.
    action("mnu_TrainCollectionMode")->trigger();
    QTest::keyClicks(child<QComboBox>("Combo6")->lineEdit(), QStringLiteral("3x0"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblMissing") == QStringLiteral("未繳人數：30"); }, 10000));
}

TEST_F(MonitorWindowViewsTest, RosterSizeAndAbsentSeatsFromTheTestView) {
    openWindow();
    // PCs at seats 1 and 3 with a roster of 4 leave seats 2 and 4 absent.
    loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 1);
    loggedIn(QStringLiteral("127.0.0.3"), QStringLiteral("林小華"), 3);
    EXPECT_TRUE(waitForRows("TDBGrid1", 2));
    child<QComboBox>("Combo5")->setEditText(QStringLiteral("4"));
    click("Command3");
    // `findChild` finds the list because it is created as a child of the window.
    auto* list = window->findChild<ListStuPcWindow*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("列出缺考座號"));
    EXPECT_EQ(list->shownLines().mid(0, 2),
              (QStringList{QStringLiteral("座號：2"), QStringLiteral("座號：4")}));
    list->close();

    // Applying the roster size fills the grid to four rows by inserting blank-name rows for the
    // two empty seats.
    click("Command1");
    EXPECT_EQ(grid("TDBGrid1")->model()->rowCount(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora WHERE StuName = '空白'")), 2);
}

TEST_F(MonitorWindowViewsTest, SeatCorrectionTabTakesDigitsAndUpdates) {
    openWindow();
    // Seat 7 hands in with seat number "0107", which gives one row in the backup copy shown on the
    // correction tab.
    TestClient& pc = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 7);
    pc.send(testScore(QStringLiteral("陳小明"), QStringLiteral("0107"), 88));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
    window->show();
    auto* tabs = child<QTabWidget>("XTab1");
    tabs->setCurrentIndex(1);
    QTableView* copy = grid("TDB_SurvoraBackup");
    ASSERT_EQ(copy->model()->rowCount(), 1);
    copy->setFocus();
    // Column 1 of the backup grid accepts digits only; a letter brings up the numeric-input prompt
    // as an information dialog.
    copy->setCurrentIndex(copy->model()->index(0, 1));
    QTest::keyClick(copy, Qt::Key_A);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請輸入數字")});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);

    // The seat number is changed directly in the backup table. Command2 copies it into the
    // collection, where TestNumB becomes the first two digits of "0512", which is "05", and the PC
    // grid's column 12 shows the new number.
    exec(QStringLiteral("UPDATE Survora_Backup SET TestNum = '0512'"));
    click("Command2");
    EXPECT_EQ(dialogs.last().text, QStringLiteral("資料更新完成！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNumB FROM Temp_TestScore_Collection")).toString(),
              QStringLiteral("05"));
    EXPECT_TRUE(waitForRows("TDBGrid2", 1));
    EXPECT_EQ(grid("TDBGrid1")->model()->index(0, 12).data().toString(), QStringLiteral("0512"));
}

TEST_F(MonitorWindowViewsTest, ScoreGridSortsOnHeaderClicksAndRefusesLetters) {
    // Scores 71, 72 and 73 make each sort order visible from the top row alone.
    for (int seat = 1; seat <= 3; ++seat)
        exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName, TestNum, TestNumB, "
                            "Tno, Keyin, Score) VALUES ('生', ?, '01', 'CHN0001', 'CHN', ?)"),
             {QStringLiteral("010%1").arg(seat), 70 + seat});
    context.review.subject = QStringLiteral("CHN");
    openWindow();
    window->show();
    QTableView* scores = grid("TDBGrid2");
    QHeaderView* header = scores->horizontalHeader();
    // Column 9 is the review-score column; the header check guards against a changed column
    // layout.
    const int score = 9;
    ASSERT_EQ(scores->model()->headerData(score, Qt::Horizontal).toString(),
              QStringLiteral("覆核成績"));
    const auto clickHeader = [&] {
        // The click lands 5 pixels inside the section so that it hits column 9 and not a
        // neighbouring border.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(score) + 5, 5));
        return scores->model()->index(0, score).data().toInt();
    };
    // The first click sorts descending, putting 73 on top. Further clicks alternate between
    // ascending and descending.
    EXPECT_EQ(clickHeader(), 73);
    EXPECT_EQ(clickHeader(), 71);
    EXPECT_EQ(clickHeader(), 73);
    scores->setFocus();
    // The score grid rejects letters with the same prompt as the correction grid.
    QTest::keyClick(scores, Qt::Key_X);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請輸入數字")});
}

TEST_F(MonitorWindowViewsTest, TrainingReviewChecksThenHandsOverToTheReviewWindow) {
    QStringList opened;
    // The opener records each requested window name and reports that only "review" exists.
    openWindow([&opened](const QString& name) {
        opened << name;
        return name == QLatin1String("review");
    });
    action("mnu_TrainCollectionMode")->trigger();
    // With no subject chosen, Command5 asks for one and opens nothing.
    context.review.subject.clear();
    click("Command5");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請先選擇覆核科目")});
    EXPECT_TRUE(opened.isEmpty());
    dialogs.clear();
    // Index 2 of the training subject box selects ENG. Opening the review window also switches the
    // context out of test mode and leaves the button usable.
    child<QComboBox>("Combo8")->setCurrentIndex(2);
    click("Command5");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(opened, QStringList{QStringLiteral("review")});
    EXPECT_EQ(context.review.subject, QStringLiteral("ENG"));
    EXPECT_FALSE(context.mode.testMode);
    EXPECT_TRUE(child<QPushButton>("Command5")->isEnabled());

    // Without a review window the console says so.
    window.reset();
    openWindow();
    action("mnu_TrainCollectionMode")->trigger();
    click("Command5");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("尚未提供此功能")});
}

TEST_F(MonitorWindowViewsTest, DuplicateSeatsGoToTheSeatEditorAndTheGridFollowsItsEdits) {
    // Two rows share seat 0105, so the check finds two duplicates.
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (StuName, TestNum, TestNumB, Tno, "
                        "Keyin, Score) VALUES ('甲', '0105', '01', 'CHN0001', '倉頡', 80), "
                        "('乙', '0106', '01', 'CHN0001', '倉頡', 70), "
                        "('丙', '0105', '01', 'CHN0001', '倉頡', 60)"));
    context.review.subject = QStringLiteral("CHN");
    context.review.session = QStringLiteral("01");
    openWindow();
    QString title;
    int rows = 0;
    // Command4 blocks inside the modal editor, so this zero-delay timer is queued first and runs
    // inside the editor's event loop. A failed ASSERT here only leaves the lambda, and the checks
    // after the click report it.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget(); }, 10000));
        QWidget* editor = QApplication::activeModalWidget();
        title = editor->windowTitle();
        auto* seats = editor->findChild<QTableView*>(QStringLiteral("TDBGrid1"));
        rows = seats->model()->rowCount();
        // Renumbering the second duplicate to 0107 resolves the clash before the editor is
        // confirmed with its Command1.
        seats->model()->setData(seats->model()->index(1, 2), QStringLiteral("0107"));
        editor->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    click("Command4");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("重覆場次座號發現 2 筆")});
    EXPECT_EQ(title, QStringLiteral("重覆場次座號處理"));
    EXPECT_EQ(rows, 2);
    QStringList seats;
    const QAbstractItemModel* scores = grid("TDBGrid2")->model();
    for (int row = 0; row < scores->rowCount(); ++row)
        seats << scores->index(row, 2).data().toString();
    // The score grid reflects the editor's change, with one row each for 0105, 0106 and 0107.
    EXPECT_EQ(seats, QStringList(
                         {QStringLiteral("0105"), QStringLiteral("0106"), QStringLiteral("0107")}));
}

TEST_F(MonitorWindowViewsTest, CommandBarsOfferTheExportsAfterTheSelectionButton) {
    exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, StuName, TestNum, "
                        "TestNumB, Tno, Keyin, Score) VALUES (0, '甲', '0201', '02', 'NUM0001', "
                        "'NUM', 80)"));
    context.review.subject = QStringLiteral("NUM");
    openWindow();
    const auto names = [this](const char* bar) {
        QStringList shown;
        for (const QAction* each : this->bar(bar)->actions())
            shown << each->objectName();
        // Actions 2 to 5 follow the first two actions on each bar.
        return shown.mid(2, 4);
    };
    EXPECT_EQ(names("tbrTest"),
              (QStringList{QStringLiteral("btnSelectAll"), QStringLiteral("btnExportExcel"),
                           QStringLiteral("btnExportTsc"), QStringLiteral("btnExportRpt")}));
    // The training bar has no TSC export, so only its first three exports are compared.
    EXPECT_EQ(names("tbrTraining").mid(0, 3),
              (QStringList{QStringLiteral("btnSelectAll"), QStringLiteral("btnExportExcel"),
                           QStringLiteral("btnExportRpt")}));

    QTableView* scores = grid("TDBGrid2");
    ASSERT_EQ(scores->model()->rowCount(), 1);
    // Only checked rows are exported. The RPT file is named after the NUM subject in the data
    // directory, and the export clears the check afterwards.
    scores->model()->setData(scores->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    bar("tbrTest")->findChild<QAction*>(QStringLiteral("btnExportRpt"))->trigger();
    const QString path = QDir(dataDir()).filePath(QStringLiteral("NumTest.RPT"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("梯次成績已儲存至 ") + path});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(scores->model()->data(scores->model()->index(0, 0), Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
}

TEST_F(MonitorWindowViewsTest, ScreenshotsOfBothViewsWithAClassroom) {
    context.school.name = QStringLiteral("市立示範高中");
    MonitorWindow& monitor = openWindow();
    // The shorter interval lets the handed-in counter catch up quickly. The fixed size keeps the
    // screenshots comparable.
    monitor.server().setHousekeepingInterval(50);
    monitor.resize(1280, 800);
    window->show();
    child<QComboBox>("Combo5")->setEditText(QStringLiteral("24"));
    classroom(20, true);
    EXPECT_TRUE(waitForRows("TDBGrid1", 20));
    EXPECT_TRUE(waitForRows("TDBGrid2", 12));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblHandedIn") == QStringLiteral("已繳交人數：12"); }, 10000));
    saveScreenshot(QStringLiteral("frm_Keyin_Send_test.png"));
    child<QTabWidget>("XTab1")->setCurrentIndex(1);
    saveScreenshot(QStringLiteral("frm_Keyin_Send_correction.png"));

    // Dropping the test-mode clients lets the training classroom reuse the same addresses and
    // seats.
    clients.clear();
    action("mnu_TrainCollectionMode")->trigger();
    child<QComboBox>("Combo6")->setEditText(QStringLiteral("20"));
    classroom(16, false);
    EXPECT_TRUE(waitForRows("TDBGrid5", 16));
    EXPECT_TRUE(waitForRows("TDBGrid3", 10));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblMissing") == QStringLiteral("未繳人數：10"); }, 10000));
    saveScreenshot(QStringLiteral("frm_Keyin_Send_training.png"));
}
