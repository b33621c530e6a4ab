/*
 * Drives ReviewWindow the way a user would, through the registry, toolbar and menu actions, the
 * grid and modal dialogs, and checks what reaches the database, the drive folder and the scripted
 * dialogs. The fixture registers the review windows and replaces registry.open with a recorder, so
 * navigation requests land in `opened` instead of opening windows. The window is owned through a
 * unique_ptr that TearDown resets before the base fixture tears down. A modal dialog blocks inside
 * its own exec, so whenModal queues a timer that finds the dialog and acts on it from within that
 * nested loop. classroom fills both temporary tables, one test row and one practice row per seat.
 */
#include "ReviewFixture.h"

#include "widgets/ScoreChart.h"

#include "logic/shell/MenuCommands.h"
#include "logic/shell/WindowRegistry.h"
#include "WindowChecks.h"
#include "windows/review/ReviewWindow.h"
#include "windows/review/ReviewWindows.h"
#include "windows/review/SeatEditWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// Checks every 20 ms, at most triesLeft more times (500 from whenModal, about 10 seconds), for the
// active modal widget, and runs act once on the first one found. Because it runs inside the
// dialog's event loop, act can click a button that ends exec.
void actOnModal(const std::function<void(QWidget*)>& act, int triesLeft) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        act(modal);
        return;
    }
    if (triesLeft == 0) {
        // Only a non-fatal failure can be recorded here, since fatal assertions cannot abort the
        // test from inside a timer callback.
        ADD_FAILURE() << "no modal dialog appeared";
        return;
    }
    // act is captured by value, so the retry still holds the callback after the caller's frame has
    // gone.
    QTimer::singleShot(20, [act, triesLeft] { actOnModal(act, triesLeft - 1); });
}

// Runs `act` on the next modal dialog once it is up; a dialog that never comes fails the test.
void whenModal(const std::function<void(QWidget*)>& act) {
    // With a zero delay the first check runs only once an event loop spins, which is after the
    // triggering call has entered its dialog's exec.
    QTimer::singleShot(0, [act] { actOnModal(act, 500); });
}

} // namespace

class ReviewWindowTest : public ReviewFixture {
protected:
    void SetUp() override {
        ReviewFixture::SetUp();
        registerReviewWindows(registry, context, dialogs);
        // open is replaced after registration so that whatever the window asks to open is only
        // recorded.
        registry.open = [this](const QString& name) {
            opened << name;
        };
    }

    void TearDown() override {
        // The window is destroyed while the test database still exists, before the base TearDown
        // runs.
        window.reset();
        ReviewFixture::TearDown();
    }

    ReviewWindow& openWindow() {
        // reset deletes any earlier window, so a test can change the context and open a fresh one.
        // qobject_cast yields null if the registered factory makes something else, and the check
        // reports that.
        window.reset(qobject_cast<ReviewWindow*>(registry.create("review", nullptr)));
        EXPECT_NE(window, nullptr);
        return *window;
    }

    template <typename T> T* child(const char* name) const {
        // The lookup is by objectName among all of the window's descendants. A missing child is
        // reported by name, and nullptr is returned.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // For seat n, each row gets a name cycling through ten, an ID of "F12" followed by 3456000+n,
    // a seat "01" plus n in two digits, a test score of 60 + (7n mod 40) and a practice average of
    // 25 + (5n mod 30). For example, seat 4 gives seat number 0104, score 88 and average 45. Rows
    // keep the default session and batch, and rowids follow insertion order from 1.
    void classroom(int seats) {
        const QStringList names = {"王小明", "林怡君", "陳建宏", "張雅婷", "李志豪",
                                   "黃詩涵", "吳承恩", "劉家豪", "蔡依林", "鄭文傑"};
        for (int seat = 1; seat <= seats; ++seat) {
            TestScore score;
            score.name = names[(seat - 1) % names.size()];
            score.id = QStringLiteral("F12%1").arg(3456000 + seat);
            score.testNum = QStringLiteral("01%1").arg(seat, 2, 10, QLatin1Char('0'));
            score.score = 60 + (seat * 7) % 40;
            addTestScore(score);
            PracticeScore practice;
            practice.name = score.name;
            practice.id = score.id;
            practice.classNum = seat;
            practice.average = 25 + (seat * 5) % 30;
            addPracticeScore(practice);
        }
    }

    WindowRegistry registry;
    QStringList opened;
    std::unique_ptr<ReviewWindow> window;
};

TEST_F(ReviewWindowTest, RegisteredAsReviewWithItsToolbarMenusAndDatePicker) {
    ASSERT_TRUE(registry.contains("review"));
    openWindow();
    EXPECT_EQ(window->objectName(), "frm_stuScoreReCheck");
    EXPECT_EQ(window->windowTitle(), "覆核中文測驗成績");
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"btnSelectAll", "全部選取"},
                   {"btnImport", "覆核已選取成績"},
                   {"btnExportExcel", "匯出成Excel"},
                   {"btnExportTsc", "匯出成績成TSC檔"},
                   {"btnExportRpt", "匯出成績總表RPT"}};
    // The toolbar's action order must match the list, so the loop checks each button's position as
    // well as its caption and visibility.
    const QList<QAction*> order = child<QToolBar>("Toolbar1")->actions();
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        QAction* button = child<QAction>(buttons[i].name);
        EXPECT_EQ(button->text(), QString::fromUtf8(buttons[i].caption));
        EXPECT_EQ(order.value(int(i)), button);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(child<QAction>("mnu_SameTestNum")->text(), "重覆場次座號處理");
    EXPECT_EQ(child<QAction>("mnu_Reload")->text(), "重新整理");
    EXPECT_EQ(child<QAction>("mnu_BackToMonitor")->text(), "回監控繳交狀況");
    EXPECT_EQ(child<QDateEdit>("DTPicker1")->date(), QDate::currentDate());

    // With nothing ticked, each of the three exports shows the same message once and does nothing
    // else.
    for (const char* name : {"btnExportExcel", "btnExportTsc", "btnExportRpt"})
        child<QAction>(name)->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList(3, "您尚未選取記錄"));

    child<QAction>("mnu_BackToMonitor")->trigger();
    // Going back to the monitor only asks the registry to open "monitor", which the recorder
    // captures.
    EXPECT_EQ(opened, QStringList{"monitor"});
}

TEST_F(ReviewWindowTest, PracticeScoresHaveNoTscButtonNorDuplicateCommand) {
    context.mode.testMode = false;
    context.review.className = "資一甲";
    // Practice mode shows the rows of the batch in context.review.className, which is the
    // PracticeScore default, so all three seats appear.
    classroom(3);
    openWindow();
    EXPECT_EQ(window->windowTitle(), "覆核中文練習成績");
    EXPECT_FALSE(child<QAction>("btnExportTsc")->isVisible());
    EXPECT_FALSE(child<QAction>("mnu_SameTestNum")->isVisible());
    EXPECT_EQ(child<QTableView>("TDBGrid1")->model()->rowCount(), 3);
    child<QDateEdit>("DTPicker1")->setDate(QDate(2020, 1, 1));
    // Reload puts the date picker back to today.
    child<QAction>("mnu_Reload")->trigger();
    EXPECT_EQ(child<QDateEdit>("DTPicker1")->date(), QDate::currentDate());
    EXPECT_FALSE(child<QAction>("btnExportRpt")->isVisible());
}

TEST_F(ReviewWindowTest, TheGridTicksWithTheSpaceBarAndSortsOnHeaderClicks) {
    classroom(4);
    openWindow().show();
    QTableView* grid = child<QTableView>("TDBGrid1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The space key ticks the current row. Grid row 1 is rowid 2, because classroom inserts seats
    // in order and the test view sorts by seat.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(tickedRows("Temp_TestScore_Collection"), QList<qint64>{2});

    const int score = window->commands().model().columnOf("Score");
    QHeaderView* header = grid->horizontalHeader();
    // The click lands 5 pixels inside the Score section. The four scores are 67, 74, 81 and 88, so
    // 88 at the top means the first click sorts descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(score) + 5, 5));
    EXPECT_EQ(grid->model()->index(0, score).data().toInt(), 88);
    // A hidden column stays hidden, and a column is never narrower than its caption.
    EXPECT_FALSE(grid->isColumnHidden(window->commands().model().columnOf("SubtractScore")));
    EXPECT_GE(grid->columnWidth(score), header->sectionSizeHint(score));
}

TEST_F(ReviewWindowTest, AnExportWritesTheViewAndClearsTheTicks) {
    classroom(3);
    openWindow();
    QTableView* grid = child<QTableView>("TDBGrid1");
    // Ticking through the model's check role writes to Selected like a user tick would, and
    // select-all then ticks the rest.
    grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    child<QAction>("btnSelectAll")->trigger();
    const QString path = QDir(driveDir()).filePath("session01.TSC");
    // The queued name answers the export's save-file dialog.
    dialogs.fileNames.enqueue(path);
    child<QAction>("btnExportTsc")->trigger();
    // Three ticked rows give three CRLF line endings.
    EXPECT_EQ(readFile(path).count("\r\n"), 3);
    EXPECT_TRUE(tickedRows("Temp_TestScore_Collection").isEmpty());
    EXPECT_FALSE(window->commands().model().hasTickedRow());
    EXPECT_EQ(child<QAction>("btnSelectAll")->text(), "全部選取");
}

TEST_F(ReviewWindowTest, ImportAsksForTheTargetThroughTheDialog) {
    classroom(2);
    openWindow();
    child<QAction>("btnSelectAll")->trigger();
    EXPECT_EQ(child<QAction>("btnSelectAll")->text(), "全部取消選取");
    // The queued true answers a scripted yes/no question, while the target dialog that follows is
    // a real modal, answered by whenModal clicking its Command1.
    dialogs.answers.enqueue(true); // 一般覆核的成績將無法進行班際排名，是否確定覆核
    QString dialogName;
    whenModal([&dialogName](QWidget* dialog) {
        dialogName = dialog->objectName();
        dialog->findChild<QPushButton*>("Command1")->click();
    });
    child<QAction>("btnImport")->trigger();
    EXPECT_EQ(dialogName, "frm_CollectionRecheckAsk");
    EXPECT_EQ(dialogs.texts().constLast(), "成績匯入完畢");
    // The two seats, 0101 and 0102, differ, so both rows are imported and none counts as a
    // duplicate.
    EXPECT_EQ(rowsOf("TestScore_Collection").size(), 2);
    EXPECT_EQ(child<QAction>("btnSelectAll")->text(), "全部選取");
}

TEST_F(ReviewWindowTest, DuplicateProcessingOpensTheSeatEditorAndReloadsAfterIt) {
    classroom(3);
    // Rowid 3 now shares seat 0101 with rowid 1, which makes a duplicate pair.
    exec("UPDATE Temp_TestScore_Collection SET TestNum = '0101' WHERE rowid = 3");
    openWindow();
    QString title;
    int rows = 0;
    whenModal([&](QWidget* editor) {
        title = editor->windowTitle();
        auto* grid = editor->findChild<QTableView*>("TDBGrid1");
        rows = grid->model()->rowCount();
        // Row 1 of the editor is rowid 3, and its new seat 0103 is saved when Command1 is clicked.
        grid->model()->setData(grid->model()->index(1, 2), "0103");
        editor->findChild<QPushButton*>("Command1")->click();
    });
    child<QAction>("mnu_SameTestNum")->trigger();
    EXPECT_EQ(title, "重覆場次編輯");
    // The editor lists only the two clashing rows, and once it closes the review grid shows all
    // three again, with the reload flag consumed.
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(context.review.reload);
    EXPECT_EQ(child<QTableView>("TDBGrid1")->model()->rowCount(), 3);
    EXPECT_EQ(rowsOf("Temp_TestScore_Collection")[2]["TestNum"].toString(), "0103");
}

TEST_F(ReviewWindowTest, ActivationReloadsWhenTheSeatEditorSavedChanges) {
    classroom(2);
    QMdiArea frame;
    QMdiSubWindow* other = frame.addSubWindow(new QWidget);
    QMdiSubWindow* review = frame.addSubWindow(&openWindow());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.setActiveSubWindow(other);
    // The default row, seat 0105, clashes with no classroom seat, so each addition raises the row
    // count by one: 2, 3, then 4.
    addTestScore({});
    context.review.reload = true;
    // Activating the review subwindow with the flag set reloads the grid and clears the flag.
    frame.setActiveSubWindow(review);
    EXPECT_FALSE(context.review.reload);
    EXPECT_EQ(child<QTableView>("TDBGrid1")->model()->rowCount(), 3);

    // The main window coming back to the front (after a dialog) counts as well.
    addTestScore({});
    context.review.reload = true;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_FALSE(context.review.reload);
    EXPECT_EQ(child<QTableView>("TDBGrid1")->model()->rowCount(), 4);
    // Detaching the window from the subwindow and from its parent before the frame goes out of
    // scope leaves the unique_ptr as its only owner, so only TearDown deletes it.
    review->setWidget(nullptr);
    window->setParent(nullptr);
}

TEST_F(ReviewWindowTest, TheSeatEditorTakesDigitsInTheSeatNumberOnly) {
    classroom(2);
    // The editor is built directly over rowids 1 and 2, without going through the review window.
    SeatEditWindow editor(context.review, dialogs, {1, 2});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.objectName(), "frm_stuScoreRecheckEdit");
    EXPECT_EQ(editor.findChild<QLabel*>("Label1")->text(), "※請在上表直接編輯資料");
    ReviewModel& model = editor.model();
    const int seat = model.columnOf("TestNum");
    // Only the TestNum column is editable, and no column offers a check box.
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(bool(model.flags(model.index(0, column)) & Qt::ItemIsEditable), column == seat)
            << model.fieldName(column).toStdString();
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);

    QTableView* grid = editor.grid();
    grid->setCurrentIndex(model.index(0, seat));
    // A non-digit key is refused with a message, whether it comes before editing starts or, like
    // the minus key below, while a cell is open.
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(dialogs.texts(), QStringList{"請輸入數字"});
    QTest::keyClick(grid, Qt::Key_0);
    auto* cell = grid->findChild<QLineEdit*>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), "0");
    QTest::keyClick(cell, Qt::Key_Minus);
    EXPECT_EQ(dialogs.texts(), QStringList(2, "請輸入數字"));
    // After "0", typing "199" gives "0199", which is written to rowid 1.
    QTest::keyClicks(cell, "199");
    QTest::keyClick(cell, Qt::Key_Return);
    // The cell is committed once the key has been handled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rowsOf("Temp_TestScore_Collection")[0]["TestNum"].toString() == "0199"; },
        10000));
    // setData refuses a seat with a letter and an empty seat, so rowid 2 keeps 0102.
    EXPECT_FALSE(model.setData(model.index(1, seat), "01a"));
    EXPECT_FALSE(model.setData(model.index(1, seat), ""));
    EXPECT_EQ(rowsOf("Temp_TestScore_Collection")[1]["TestNum"].toString(), "0102");

    // An edit was written: closing asks the review view to read again.
    editor.reject();
    EXPECT_TRUE(context.review.reload);
}

TEST_F(ReviewWindowTest, TheChartShowsTheScoresOfTheView) {
    // Twelve seats score 60 + (7n mod 40). Seat 11 gives 60 + 77 mod 40 = 97, the highest, and the
    // loop below derives the same value. Session "*" gives the all-sessions suffix in the title.
    classroom(12);
    context.review.session = "*";
    openWindow();
    ScoreChart* chart = window->chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title(), "覆核中文測驗成績　所有場次");
    EXPECT_EQ(chart->distribution().count(), 12);
    EXPECT_EQ(chart->distribution().kind(), ScoreDistribution::Kind::TestScore);
    double highest = 0;
    for (int seat = 1; seat <= 12; ++seat)
        highest = std::max(highest, double(60 + (seat * 7) % 40));
    EXPECT_DOUBLE_EQ(chart->distribution().highest(), highest);

    // Practice scores are speeds, charted for the class batch shown.
    context.mode.testMode = false;
    context.review.className = "資一甲";
    // Opening again replaces the test-mode window, and the new window reads the practice view for
    // the batch.
    openWindow();
    EXPECT_EQ(window->chart()->distribution().kind(), ScoreDistribution::Kind::PracticeSpeed);
    EXPECT_EQ(window->chart()->distribution().count(), window->commands().model().rowCount());
    EXPECT_TRUE(window->chart()->title().endsWith("資一甲"));
}

TEST_F(ReviewWindowTest, OpenReviewShowsTheChineseTestScoresOfEverySession) {
    context.mode.testMode = false;
    context.review.subject = "ENG";
    context.review.session = "03";
    // Opening review by name forces test mode, the test sub-mode, the Chinese subject and all
    // sessions, whatever the context held before, and then asks the registry to open "review".
    MenuCommands commands(context, registry, dialogs);
    ASSERT_TRUE(commands.openByName("review"));
    EXPECT_EQ(opened, QStringList{"review"});
    EXPECT_TRUE(context.mode.testMode);
    EXPECT_EQ(context.mode.subMode, "Keyin_Test");
    EXPECT_EQ(context.review.subject, "CHN");
    EXPECT_EQ(context.review.session, "*");
}

TEST_F(ReviewWindowTest, ScreenshotsOfTheTestAndPracticeViewsAndTheSeatEditor) {
    classroom(24);
    // Seats 7 and 12 now share 0105 with seat 5, so the view holds a three-way clash.
    exec("UPDATE Temp_TestScore_Collection SET TestNum = '0105' WHERE rowid IN (7, 12)");
    exec("UPDATE Temp_TestScore_Collection SET Selected = 1 WHERE rowid IN (2, 3, 9)");
    context.review.session = "*";
    openWindow().resize(1280, 720);
    // The ticks written to the database are cleared through the model, and then only grid row 2 is
    // ticked.
    window->commands().model().setAllTicked(false);
    child<QTableView>("TDBGrid1")
        ->model()
        ->setData(child<QTableView>("TDBGrid1")->model()->index(2, 0), Qt::Checked,
                  Qt::CheckStateRole);
    renderAndCheck(window.get(), "frm_stuScoreReCheck_test");

    context.mode.testMode = false;
    context.review.className = "資一甲";
    openWindow().resize(1280, 720);
    renderAndCheck(window.get(), "frm_stuScoreReCheck_practice");

    // The editor shows the three rows that share seat 0105.
    SeatEditWindow editor(context.review, dialogs, {5, 7, 12});
    renderAndCheck(&editor, "frm_stuScoreRecheckEdit");
}
