/*
 * Drives the main MDI frame inside the test process over a fresh test database, with the windows
 * it opens supplied by the fixture so each test can count creations and see which child windows
 * are open. The fixture also gives the frame scripted dialogs, a fixed screen size and a known
 * background picture, so menu actions, mode switches, the exit question and the start-up checks
 * run without anyone clicking. Tests trigger menu actions by their object names and read the
 * working values the frame writes into AppContext::mode. Start-up tests show the frame and then
 * wait for initialised or startupFailed, because that work runs on first activation, after show.
 */
#include "windows/shell/MainWindow.h"
#include "core/AppContext.h"
#include "core/ExitCode.h"
#include "logic/shell/WindowRegistry.h"
#include "store/Sql.h"
#include "windows/shell/MdiBackgroundArea.h"

#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Written into all four working values before an item is triggered; any field still holding it
// afterwards was left alone by that item.
const QString kSentinel = QStringLiteral("unchanged");
// Names registered as plain widgets; "collection" is registered separately as a dialog because it
// runs modally.
const QStringList kChildWindows = {QStringLiteral("monitor"), QStringLiteral("classes"),
                                   QStringLiteral("sessions"), QStringLiteral("oa-compose"),
                                   QStringLiteral("oa-dispatch")};

// The four mode fields the menu items set, compared as one value; the defaulted == lets EXPECT_EQ
// compare them field by field.
struct WorkingValues {
    QString workMode, family, subMode, caption;
    bool operator==(const WorkingValues&) const = default;
};

// Copies the working values out of the context at the moment of the call, so later changes to the
// context do not affect the copy.
WorkingValues valuesOf(const AppContext& context) {
    return {context.mode.workMode, context.mode.family, context.mode.subMode,
            context.mode.collectionCaption};
}

// Declared in the same namespace as WorkingValues so gtest finds it and prints a failed comparison
// as workMode/family/subMode/caption.
std::ostream& operator<<(std::ostream& out, const WorkingValues& values) {
    return out << values.workMode.toStdString() << "/" << values.family.toStdString() << "/"
               << values.subMode.toStdString() << "/" << values.caption.toStdString();
}
} // namespace

// A frame over a fresh database whose registry holds stand-in windows: plain widgets for the
// child windows and a dialog, closed at once, for the collection setup.
class MainWindowTest : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        // Closing the frame in the exit tests must not end the application while other tests still
        // need it.
        QApplication::setQuitOnLastWindowClosed(false);
        for (const QString& name : kChildWindows) {
            // Each factory counts its creations by name and sets the object name that openChildren
            // reads back.
            m_registry.add(name, [this, name](QWidget* parent) {
                ++m_created[name];
                auto* window = new QWidget(parent);
                window->setObjectName(name);
                return window;
            });
        }
        m_registry.add(QStringLiteral("collection"), [this](QWidget* parent) {
            ++m_created[QStringLiteral("collection")];
            // Records the values at the moment the dialog is built, to prove the item set them
            // before opening its window.
            m_valuesAtCollection = valuesOf(m_context);
            auto* dialog = new QDialog(parent);
            // The zero-delay timer fires once the dialog's own event loop runs, rejecting it so
            // the modal run ends without input.
            QTimer::singleShot(0, dialog, &QDialog::reject);
            // The QPointer turns null once the dialog is deleted, which the tests use to see that
            // it did not linger.
            m_collectionDialog = dialog;
            return dialog;
        });
        m_window = std::make_unique<MainWindow>(m_context, m_registry, m_dialogs);
        // The frame asks this source for the screen size; 1280 by 1024 is above the minimum, so
        // start-up passes by default.
        m_window->setScreenSizeSource([this] { return m_screen; });
        m_window->setBackgroundPath(QStringLiteral(SCORE_MONITOR_BACKGROUND));
    }

    void TearDown() override {
        // The frame is destroyed before the database is torn down.
        m_window.reset();
        TestDatabase::TearDown();
    }

    // Fails the current test if the frame has no action with this object name, instead of
    // dereferencing null.
    void trigger(const char* name) {
        QAction* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    // A menu counts as shown when its action in the menu bar is visible; the mode switch hides and
    // shows these actions.
    bool shownInMenuBar(const char* menu) const {
        return m_window->findChild<QMenu*>(QString::fromLatin1(menu))->menuAction()->isVisible();
    }

    void setSentinels() {
        m_context.mode.workMode = m_context.mode.family = m_context.mode.subMode =
            m_context.mode.collectionCaption = kSentinel;
    }

    // Hidden subwindows are skipped, since a closed window can stay in the list until its deferred
    // deletion runs.
    QStringList openChildren() const {
        QStringList names;
        for (QMdiSubWindow* child : m_window->workspace()->subWindowList()) {
            if (!child->isHidden())
                names << child->widget()->objectName();
        }
        return names;
    }

    void closeChildren() {
        // Flushing the deferred deletions removes the closed windows at once, so the next case
        // starts with an empty workspace.
        m_window->workspace()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the frame and waits until its first activation has run.
    void showAndStart() {
        // The spies are made before show, so a signal emitted during the first activation is not
        // missed.
        QSignalSpy done(m_window.get(), &MainWindow::initialised);
        QSignalSpy failed(m_window.get(), &MainWindow::startupFailed);
        m_window->show();
        // Waits up to ten seconds for either outcome; a frame that emits neither fails here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 10000));
    }

    AppContext m_context;
    WindowRegistry m_registry;
    ScriptedDialogs m_dialogs;
    // Changing this before show lets a test try another screen size; the source reads it on every
    // call.
    QSize m_screen{1280, 1024};
    // How many times each registered window has been created, by name.
    QMap<QString, int> m_created;
    WorkingValues m_valuesAtCollection;
    QPointer<QDialog> m_collectionDialog;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, CarriesTheWholeMenuTreeWithNamesAndCaptions) {
    EXPECT_EQ(m_window->objectName(), QStringLiteral("frm_MDI"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("QMX 網路成績收集＼試題派送＼網路監控系統"));

    const struct {
        const char* name;
        const char* caption;
        const char* parent; // nullptr: the menu bar
    } items[] = {
        {"mnu_Falow", "簡易模式", nullptr},
        {"mnu_CEN", "輸入類", "mnu_Falow"},
        {"mnu_ZRBs", "ZRBCAI", "mnu_Falow"},
        {"mnu_OATrainScore_Collection2", "練習成績收錄", "mnu_ZRBs"},
        {"mnu_OATestScore_Collection2", "網路小考成績收錄", "mnu_ZRBs"},
        {"mnu_FunctionWork", "進階模式", nullptr},
        {"mnu_OA_GRP", "ZRB2003CAI組題系統", "mnu_FunctionWork"},
        {"mnu_top", "試卷派送", "mnu_FunctionWork"},
        {"mnu_Keyin", "中文輸入試卷派送", "mnu_top"},
        {"mnu_OACAI", "ZRB2003CAI試卷派送", "mnu_top"},
        {"mnu_ScoreCollection", "網路成績收錄", "mnu_FunctionWork"},
        {"mnu_CEN_ScoreCollection", "輸入類成績收錄", "mnu_ScoreCollection"},
        {"mnu_KeyinTrainScore_Collection", "練習成績收錄", "mnu_CEN_ScoreCollection"},
        {"mnu_KeyintTestScore_Collection", "測驗成績收錄", "mnu_CEN_ScoreCollection"},
        {"mnu_ZRBCAI_ScoreCollection", "ZRB2003CAI成績收錄", "mnu_ScoreCollection"},
        {"mnu_OATrainScore_Collection", "練習成績收錄", "mnu_ZRBCAI_ScoreCollection"},
        {"mnu_OATestScore_Collection", "網路小考成績收錄", "mnu_ZRBCAI_ScoreCollection"},
        {"mnu_classItem", "班級＼場次建立", "mnu_FunctionWork"},
        {"mnu_CreateClass", "開新班級", "mnu_classItem"},
        {"mnu_CreateTestNum", "開新場次", "mnu_classItem"},
        {"mnu_Update", "試題/檔案更新", "mnu_FunctionWork"},
        {"mnu_ModeSeledt", "作業模式選擇", nullptr},
        {"mnu_EasyMode", "簡易模式", "mnu_ModeSeledt"},
        {"mnu_HardMode", "進階模式", "mnu_ModeSeledt"},
        {"mnu_Help", "說明", nullptr},
        {"mnu_About", "關於 Score Monitor", "mnu_Help"},
        {"mnu_Exit", "離開", nullptr},
    };
    // The order of top-level items in the table is the order the menu bar must show.
    QStringList barOrder;
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        QAction* action = m_window->findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        // A top-level item is looked for among the menu bar's actions, any other among the actions
        // of its parent menu.
        const QList<QAction*> siblings =
            item.parent ? m_window->findChild<QMenu*>(QString::fromLatin1(item.parent))->actions()
                        : m_window->menuBar()->actions();
        EXPECT_TRUE(siblings.contains(action));
        if (!item.parent)
            barOrder << QString::fromLatin1(item.name);
    }
    QStringList actualOrder;
    for (QAction* action : m_window->menuBar()->actions())
        actualOrder << action->objectName();
    EXPECT_EQ(actualOrder, barOrder);
}

// The About box names the version and the licence the program is given under.
TEST_F(MainWindowTest, AboutNamesTheVersionAndTheLicence) {
    // The scripted dialogs record the message instead of showing it, so exactly one entry is
    // expected.
    trigger("mnu_About");
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    EXPECT_EQ(m_dialogs.last().title, QStringLiteral("關於 Score Monitor"));
    const QString text = m_dialogs.last().text;
    for (const QString& part :
         {QStringLiteral(SCORE_MONITOR_VERSION), QStringLiteral("GNU General Public License"),
          QStringLiteral("第 3 版"), QStringLiteral("任何更新的版本"),
          QStringLiteral("maintainers@score-monitor.org")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}

// Each mode item is triggered twice in a row, to show that choosing the current mode again leaves
// everything as it was.
TEST_F(MainWindowTest, StartsInAdvancedModeAndSwitchesBetweenModes) {
    EXPECT_FALSE(m_window->isEasyMode());
    EXPECT_TRUE(shownInMenuBar("mnu_FunctionWork"));
    EXPECT_FALSE(shownInMenuBar("mnu_Falow"));
    EXPECT_TRUE(m_window->findChild<QAction*>(QStringLiteral("mnu_HardMode"))->isChecked());

    const struct {
        const char* item;
        bool easy;
    } steps[] = {{"mnu_EasyMode", true},
                 {"mnu_EasyMode", true},
                 {"mnu_HardMode", false},
                 {"mnu_HardMode", false},
                 {"mnu_EasyMode", true}};
    for (const auto& step : steps) {
        trigger(step.item);
        EXPECT_EQ(m_window->isEasyMode(), step.easy);
        EXPECT_EQ(shownInMenuBar("mnu_Falow"), step.easy);
        EXPECT_EQ(shownInMenuBar("mnu_FunctionWork"), !step.easy);
        EXPECT_EQ(m_window->findChild<QAction*>(QStringLiteral("mnu_EasyMode"))->isChecked(),
                  step.easy);
        EXPECT_EQ(m_window->findChild<QAction*>(QStringLiteral("mnu_HardMode"))->isChecked(),
                  !step.easy);
        // The mode selection menu stays in the menu bar in both modes.
        EXPECT_TRUE(shownInMenuBar("mnu_ModeSeledt"));
    }
}

TEST_F(MainWindowTest, EachItemSetsItsWorkingValuesThenOpensItsWindow) {
    // A visible class exists, so the OA collection items pass their class check in this test.
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, IsVisable) VALUES (?, ?)"),
         {QStringLiteral("資一甲"), QStringLiteral("是")});
    const QString oaCaption = QStringLiteral("ZRB2003CAI成績收錄");
    // A field expected to keep this value is one the item must not change.
    const QString keep = kSentinel;
    const struct {
        const char* item;
        WorkingValues values;
        QString opens;
    } cases[] = {
        {"mnu_CEN", {"OA_Keyin", keep, keep, keep}, "monitor"},
        {"mnu_Keyin", {"OA_Keyin", keep, keep, keep}, "monitor"},
        {"mnu_OACAI", {"OA_CAI", keep, keep, keep}, "oa-dispatch"},
        {"mnu_OA_GRP", {keep, keep, keep, keep}, "oa-compose"},
        {"mnu_CreateClass", {keep, keep, keep, keep}, "classes"},
        {"mnu_CreateTestNum", {keep, keep, keep, keep}, "sessions"},
        {"mnu_KeyinTrainScore_Collection",
         {"OA_Keyin", "Keyin", "Keyin_Train", keep},
         "collection"},
        {"mnu_KeyintTestScore_Collection", {"OA_Keyin", "Keyin", "Keyin_Test", keep}, "collection"},
        {"mnu_OATrainScore_Collection", {"OA_CAI", "OA", "OA_Train", oaCaption}, "collection"},
        {"mnu_OATestScore_Collection", {"OA_CAI", "OA", "OA_Test", oaCaption}, "collection"},
        {"mnu_OATrainScore_Collection2", {"OA_CAI", "OA", "OA_Train", oaCaption}, "collection"},
        {"mnu_OATestScore_Collection2", {"OA_CAI", "OA", "OA_Test", oaCaption}, "collection"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.item);
        // Each case starts from the markers, no counts, no messages and no open children, so cases
        // cannot affect one another.
        setSentinels();
        m_created.clear();
        m_dialogs.clear();
        closeChildren();
        trigger(test.item);
        EXPECT_EQ(valuesOf(m_context), test.values);
        EXPECT_EQ(m_created.value(test.opens), 1);
        // A successful item shows no message.
        EXPECT_TRUE(m_dialogs.shown.isEmpty());
        // The collection window is a dialog that the fixture rejects at once, so nothing stays
        // open in the workspace afterwards.
        if (test.opens == QLatin1String("collection")) {
            // The values are set before the dialog opens; the dialog ran modally and is gone.
            EXPECT_EQ(m_valuesAtCollection, test.values);
            EXPECT_TRUE(m_collectionDialog.isNull());
            EXPECT_TRUE(openChildren().isEmpty());
        } else {
            EXPECT_EQ(openChildren(), QStringList{test.opens});
        }
    }
}

// No class is created in this test, so every OA collection item stops at its class check.
TEST_F(MainWindowTest, OaCollectionWithoutClassesChangesNothing) {
    for (const char* item : {"mnu_OATrainScore_Collection", "mnu_OATestScore_Collection",
                             "mnu_OATrainScore_Collection2", "mnu_OATestScore_Collection2"}) {
        SCOPED_TRACE(item);
        setSentinels();
        m_dialogs.clear();
        trigger(item);
        // The check runs before any working value is written, so all four still hold the marker.
        EXPECT_EQ(valuesOf(m_context), (WorkingValues{kSentinel, kSentinel, kSentinel, kSentinel}));
        EXPECT_TRUE(m_created.isEmpty());
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        EXPECT_EQ(m_dialogs.last().text, QStringLiteral("您尚未建立班級資料，請新建收錄班級資料"));
        EXPECT_EQ(m_dialogs.last().title, QStringLiteral("系統訊息"));
    }
}

TEST_F(MainWindowTest, AnOpenWindowIsRaisedInsteadOfOpenedTwice) {
    trigger("mnu_CEN");
    trigger("mnu_CreateClass");
    // mnu_Keyin opens the same monitor window as mnu_CEN; the open one is raised and made active
    // instead of being created again.
    trigger("mnu_Keyin");
    EXPECT_EQ(m_created.value(QStringLiteral("monitor")), 1);
    EXPECT_EQ(openChildren(), (QStringList{QStringLiteral("monitor"), QStringLiteral("classes")}));
    EXPECT_EQ(m_window->workspace()->activeSubWindow()->widget()->objectName(),
              QStringLiteral("monitor"));

    // A closed window is opened afresh, even before its deferred deletion has run.
    m_window->workspace()->closeAllSubWindows();
    // No deferred deletions have been flushed, yet a second monitor is created: a window that has
    // been closed is not reused.
    trigger("mnu_CEN");
    EXPECT_EQ(m_created.value(QStringLiteral("monitor")), 2);
    EXPECT_EQ(openChildren(), QStringList{QStringLiteral("monitor")});
}

TEST_F(MainWindowTest, UnregisteredWindowSaysItIsNotProvidedAndUpdateDoesNothing) {
    // A registry with no factories at all, so every item that opens a window finds nothing to
    // open.
    WindowRegistry empty;
    ScriptedDialogs dialogs;
    MainWindow window(m_context, empty, dialogs);
    for (const char* item : {"mnu_OA_GRP", "mnu_Keyin", "mnu_CreateTestNum"}) {
        dialogs.clear();
        window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1) << item;
        EXPECT_EQ(dialogs.last().text, QStringLiteral("尚未提供此功能"));
        EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    }
    dialogs.clear();
    // Opening an unknown name directly on this registry also reaches the frame's dialogs, so the
    // frame reports every missing window the registry meets.
    empty.open(QStringLiteral("review"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("尚未提供此功能")});

    dialogs.clear();
    // The update item has nothing behind it and shows no message either.
    window.findChild<QAction*>(QStringLiteral("mnu_Update"))->trigger();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MainWindowTest, LeavesOnlyAfterTheExitQuestion) {
    const struct {
        bool viaMenu;
        bool answer;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << "menu " << test.viaMenu << " yes " << test.answer);
        m_window->show();
        m_dialogs.clear();
        // The scripted dialogs answer the exit question from this queue.
        m_dialogs.answers.enqueue(test.answer);
        if (test.viaMenu)
            trigger("mnu_Exit");
        else
            m_window->close();
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        EXPECT_EQ(m_dialogs.last().kind, QStringLiteral("question"));
        EXPECT_EQ(m_dialogs.last().text, QStringLiteral("確定離開系統"));
        EXPECT_EQ(m_dialogs.last().title, QStringLiteral("離開主系統"));
        // The frame stays visible only when the question is answered no.
        EXPECT_EQ(m_window->isVisible(), !test.answer);
    }
}

// A valid background and a large enough screen, so the first activation finishes without any
// message.
TEST_F(MainWindowTest, FirstActivationLoadsTheBackground) {
    showAndStart();
    EXPECT_TRUE(m_window->isInitialised());
    EXPECT_TRUE(m_window->workspace()->hasBackgroundImage());
    EXPECT_TRUE(m_dialogs.shown.isEmpty());
}

TEST_F(MainWindowTest, MissingBackgroundOnlyWarnsOnce) {
    // The path points nowhere, so loading the picture must fail.
    m_window->setBackgroundPath(QStringLiteral("/nonexistent/bmp/IntBG_MAX.jpg"));
    QSignalSpy failed(m_window.get(), &MainWindow::startupFailed);
    showAndStart();
    EXPECT_TRUE(m_window->isInitialised());
    // A missing picture only warns; start-up still finishes and startupFailed is not emitted.
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(m_window->workspace()->hasBackgroundImage());
    ASSERT_EQ(m_dialogs.shown.size(), 1);
    EXPECT_EQ(m_dialogs.last().text, QStringLiteral("找不到系統底圖"));
    EXPECT_EQ(m_dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(m_dialogs.last().icon, Dialogs::Icon::Warning);

    // Hiding, showing and activating again must not repeat the first-activation work and its
    // warning.
    m_window->hide();
    m_window->show();
    m_window->activateWindow();
    QTest::qWait(50); // let any queued activation work run; none may repeat
    EXPECT_EQ(m_dialogs.shown.size(), 1);
}

TEST_F(MainWindowTest, ScreenTooSmallEndsStartUp) {
    const struct {
        QSize screen;
        bool passes;
    } cases[] = {{{1024, 768}, true}, {{1024, 600}, false}, {{800, 768}, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.screen.width());
        // A new frame for each case, because the size check runs only on the frame's first
        // activation.
        m_window = std::make_unique<MainWindow>(m_context, m_registry, m_dialogs);
        m_window->setBackgroundPath(QStringLiteral(SCORE_MONITOR_BACKGROUND));
        m_window->setScreenSizeSource([&] { return test.screen; });
        m_dialogs.clear();
        QSignalSpy failed(m_window.get(), &MainWindow::startupFailed);
        showAndStart();
        if (test.passes) {
            EXPECT_TRUE(failed.isEmpty());
            EXPECT_TRUE(m_dialogs.shown.isEmpty());
            continue;
        }
        ASSERT_EQ(failed.size(), 1);
        // The signal carries the code the program will end with; a screen that is too small is a
        // failed start-up.
        EXPECT_EQ(failed.first().first().toInt(), ExitCode::StartupFailed);
        ASSERT_EQ(m_dialogs.shown.size(), 1);
        EXPECT_EQ(m_dialogs.last().text,
                  QStringLiteral("螢幕解析度太低無法執行本程式，請切換至 1024 X 768 以上解析度"));
        EXPECT_EQ(m_dialogs.last().title, QStringLiteral("螢幕解析度太低"));
        EXPECT_EQ(m_dialogs.last().icon, Dialogs::Icon::Warning);
        // The size check stops start-up before the background is loaded.
        EXPECT_FALSE(m_window->workspace()->hasBackgroundImage());
    }
}

TEST_F(MainWindowTest, StartupWindowOpensAsItsMenuWould) {
    const struct {
        const char* name;
        QString workMode;
    } cases[] = {{"monitor", QStringLiteral("OA_Keyin")}, {"sessions", QStringLiteral("OA_CAI")}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_window = std::make_unique<MainWindow>(m_context, m_registry, m_dialogs);
        m_window->setBackgroundPath(QStringLiteral(SCORE_MONITOR_BACKGROUND));
        m_window->setScreenSizeSource([] { return QSize(1280, 1024); });
        m_window->setStartupWindow(QString::fromLatin1(test.name));
        // Set before the frame starts, so the test can see whether opening the start-up window
        // changed it.
        m_context.mode.workMode = QStringLiteral("OA_CAI");
        m_created.clear();
        showAndStart();
        EXPECT_EQ(m_context.mode.workMode, test.workMode);
        EXPECT_EQ(m_created.value(QString::fromLatin1(test.name)), 1);
        EXPECT_EQ(openChildren(), QStringList{QString::fromLatin1(test.name)});
    }
}

TEST_F(MainWindowTest, TheFrameFillsTheScreenAndWorkWindowsFillTheFrame) {
    m_window->showFillingScreen();
    const QScreen* screen = m_window->screen();
    ASSERT_NE(screen, nullptr);
    // At least nine tenths of the working area on each side, which allows for frame decorations.
    EXPECT_GE(m_window->width(), screen->availableGeometry().width() * 9 / 10);
    EXPECT_GE(m_window->height(), screen->availableGeometry().height() * 9 / 10);
    // What a screen without a window manager keeps when nobody maximises the window: the working
    // area, not Qt's default of two thirds of the screen.
    EXPECT_EQ(m_window->normalGeometry(), screen->availableGeometry());
    for (const char* item : {"mnu_CEN", "mnu_CreateClass"}) {
        trigger(item);
        QMdiSubWindow* child = m_window->workspace()->activeSubWindow();
        ASSERT_NE(child, nullptr) << item;
        // Work windows open maximised, filling the workspace's viewport exactly.
        EXPECT_TRUE(child->isMaximized()) << item;
        EXPECT_EQ(child->size(), m_window->workspace()->viewport()->size()) << item;
    }
}

// The build tree keeps the picture beside the program; the installed program finds it in its
// shared folder.
TEST(MainWindowBackground, FoundBesideTheProgramOrWhereItIsInstalled) {
    QTemporaryDir dir;
    // The build layout, with bmp/ beside the program's folder.
    const QString build = dir.filePath(QStringLiteral("build/src/app"));
    const QString bin = dir.filePath(QStringLiteral("usr/bin"));
    // The installed layout, where the picture sits in share/score-monitor/bmp next to the
    // program's bin folder.
    const QString installed = dir.filePath(QStringLiteral("usr/share/score-monitor/bmp"));
    for (const QString& folder : {build + QStringLiteral("/bmp"), bin, installed})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SCORE_MONITOR_BACKGROUND),
                            build + QStringLiteral("/bmp/IntBG_MAX.jpg")));
    // The picture beside the program is found first.
    EXPECT_EQ(MainWindow::backgroundPathIn(build), build + QStringLiteral("/bmp/IntBG_MAX.jpg"));
    // Where neither is, the path beside the program is the one the warning is about.
    EXPECT_EQ(MainWindow::backgroundPathIn(bin), bin + QStringLiteral("/bmp/IntBG_MAX.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SCORE_MONITOR_BACKGROUND),
                            installed + QStringLiteral("/IntBG_MAX.jpg")));
    // Once the installed copy exists, the program in usr/bin finds it in the shared folder.
    EXPECT_EQ(MainWindow::backgroundPathIn(bin), installed + QStringLiteral("/IntBG_MAX.jpg"));
}

// --open oa-collection: as after a confirmed office-test setup with the first class offered to
// this teacher; without a visible class it says so and the program ends refused.
TEST_F(MainWindowTest, StartupOaCollectionNeedsAVisibleClass) {
    // The window the start-up option opens, counted like the others.
    m_registry.add(QStringLiteral("oa-collection"), [this](QWidget* parent) {
        ++m_created[QStringLiteral("oa-collection")];
        return new QWidget(parent);
    });
    // Builds a fresh frame with oa-collection as its start-up window, since the start-up window is
    // opened only on first activation.
    const auto start = [this] {
        m_window = std::make_unique<MainWindow>(m_context, m_registry, m_dialogs);
        m_window->setBackgroundPath(QStringLiteral(SCORE_MONITOR_BACKGROUND));
        m_window->setScreenSizeSource([] { return QSize(1280, 1024); });
        m_window->setStartupWindow(QStringLiteral("oa-collection"));
    };
    const auto addClass = [](const QString& name, const QString& teacher, const QString& shown) {
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher, IsVisable) "
                                 "VALUES (?, ?, ?)"),
                  {name, teacher, shown});
    };
    // One class is the administrator's but hidden, the other is visible but belongs to another
    // teacher, so neither counts as a visible class for this teacher.
    addClass(QStringLiteral("一年甲班"), AppContext::administrator(), QStringLiteral("否"));
    addClass(QStringLiteral("一年乙班"), QStringLiteral("另一位老師"), QStringLiteral("是"));
    start();
    QSignalSpy failed(m_window.get(), &MainWindow::startupFailed);
    m_window->show();
    // Only failure is waited for here; without a usable class the frame must refuse.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10000));
    // A start-up window that cannot open ends the program as refused, code 1, not as a failed
    // start-up.
    EXPECT_EQ(failed.first().first().toInt(), ExitCode::Refused);
    EXPECT_EQ(m_dialogs.texts(),
              QStringList{QStringLiteral("您尚未建立班級資料，請新建收錄班級資料")});
    EXPECT_TRUE(m_created.isEmpty());

    m_dialogs.clear();
    // Two visible classes of the administrator, added in this order.
    addClass(QStringLiteral("二年乙班"), AppContext::administrator(), QStringLiteral("是"));
    addClass(QStringLiteral("二年甲班"), AppContext::administrator(), QStringLiteral("是"));
    start();
    showAndStart();
    EXPECT_EQ(m_created.value(QStringLiteral("oa-collection")), 1);
    // The working values match those of the office-test collection item.
    EXPECT_EQ(valuesOf(m_context),
              (WorkingValues{QStringLiteral("OA_CAI"), QStringLiteral("OA"),
                             QStringLiteral("OA_Test"), QStringLiteral("ZRB2003CAI成績收錄")}));
    // Of the two usable classes, the one inserted first is chosen.
    EXPECT_EQ(m_context.collection.className, QStringLiteral("二年乙班"));
    EXPECT_TRUE(m_dialogs.shown.isEmpty());
}
