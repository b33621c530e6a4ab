/*
 * Tests the composition and paper-maintenance windows over the demo papers. Each test builds a
 * window through the window registry, finds its widgets by object name, and drives them with
 * actions, key clicks and button clicks. It then checks the database, the recorded dialogs and the
 * names the registry was asked to open. The fixture swaps registry.open for a recorder, so
 * navigation is seen as a name and nothing is opened. create turns off delete-on-close so the
 * returned unique_ptr stays the window's only owner. The last three tests place windows in a
 * QMdiArea to check centring, refresh on activation and rendering.
 */
#include "OaFixture.h"

#include "core/AppContext.h"
#include "logic/oa/DemoPapers.h"
#include "logic/shell/WindowRegistry.h"
#include "WindowChecks.h"
#include "windows/oa/CompositionWindow.h"
#include "windows/oa/CompositionWindows.h"
#include "windows/oa/PaperMaintenanceWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A missing widget is reported under its object name and null is still returned to the caller.
template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The selection is cleared first, so only the given rows end up selected; each row must be below
// the list's count.
void selectRows(QListWidget* list, const QList<int>& rows) {
    list->clearSelection();
    for (const int row : rows)
        list->item(row)->setSelected(true);
}
} // namespace

class OaWindowsTest : public OaFixture {
protected:
    void SetUp() override {
        OaFixture::SetUp();
        // The demo papers supply the two rows the maintenance grid shows and the entries the
        // composition lists.
        const Failure failure = demopapers::add();
        ASSERT_FALSE(failure) << failure->toStdString();
        registerOaCompositionWindows(registry, context, dialogs);
        // The recorder replaces the registry's real opener, so a menu that leads elsewhere only
        // appends that window's name.
        registry.open = [this](const QString& name) {
            opened << name;
        };
    }

    // qobject_cast yields null when the registered widget is another type. Turning off
    // WA_DeleteOnClose makes close() (Exit and Toolbar1_5) hide the window instead of deleting it
    // under the unique_ptr.
    template <typename T> std::unique_ptr<T> create(const QString& name) {
        QWidget* widget = registry.create(name, nullptr);
        T* typed = qobject_cast<T*>(widget);
        EXPECT_NE(typed, nullptr) << name.toStdString();
        if (widget)
            widget->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<T>(typed);
    }

    AppContext context;
    WindowRegistry registry;
    QStringList opened;
};

TEST_F(OaWindowsTest, CompositionWindowComposesAPaperFromItsControls) {
    const auto window = create<CompositionWindow>(QStringLiteral("oa-compose"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("frm_OA_GRP"));
    auto* source = child<QListWidget>(window.get(), "SouceList");
    auto* paper = child<QListWidget>(window.get(), "TargetList");
    auto* number = child<QLineEdit>(window.get(), "Text2");
    auto* total = child<QLabel>(window.get(), "Label7");
    EXPECT_EQ(source->count(), 5);
    EXPECT_EQ(number->text(), QStringLiteral("A03-"));
    EXPECT_EQ(total->text(), QStringLiteral("應配分數／已配分數  100／0"));
    // Text1_5 is the fifth score box, which Access does not use.
    EXPECT_FALSE(child<QLineEdit>(window.get(), "Text1_5")->isVisibleTo(window.get()));

    // Switching to Word replaces the number prefix, relists seven entries and shows the sixth
    // score box.
    child<QAction>(window.get(), "Toolbar1_4")->trigger(); // Word
    EXPECT_EQ(number->text(), QStringLiteral("W03-"));
    EXPECT_EQ(source->count(), 7);
    EXPECT_TRUE(child<QLineEdit>(window.get(), "Text1_6")->isVisibleTo(window.get()));
    // Rows 1 and 3 are moved together: two go into the paper and five remain in the source.
    selectRows(source, {1, 3});
    child<QAction>(window.get(), "AddItem_1")->trigger();
    ASSERT_EQ(paper->count(), 2);
    EXPECT_EQ(paper->item(0)->text(), QStringLiteral("W02 班級通訊錄合併列印"));
    EXPECT_EQ(source->count(), 5);

    window->show();
    // Key clicks need an exposed window that can take focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* first = child<QLineEdit>(window.get(), "Text1_1");
    auto* second = child<QLineEdit>(window.get(), "Text1_2");
    first->setFocus();
    first->selectAll();
    // The score box drops the non-digit, so "6x0" leaves "60".
    QTest::keyClicks(first, QStringLiteral("6x0"));
    EXPECT_EQ(first->text(), QStringLiteral("60"));
    second->setFocus();
    second->selectAll();
    QTest::keyClicks(second, QStringLiteral("40"));
    // After a recompute the caption has a wider gap than the one shown on opening. Both spellings
    // are pinned here and in the composer tests.
    EXPECT_EQ(total->text(), QStringLiteral("應配分數／已配分數    100／100"));
    number->setFocus();
    // Moving the cursor to the end without selecting makes the digits append to the prefix, giving
    // "W03-0007".
    number->end(false);
    // Cleared so the next check proves that digits raise no warning.
    dialogs.clear();
    QTest::keyClicks(number, QStringLiteral("0007"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // A successful compose returns both entries to the source, resets the first score to "0" and
    // the number to the prefix.
    child<QPushButton>(window.get(), "Command1")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("組卷成功")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Score FROM OAGRP WHERE Caption = 'W03-0007'")),
              QStringLiteral("60,40"));
    EXPECT_EQ(source->count(), 7);
    EXPECT_EQ(paper->count(), 0);
    EXPECT_EQ(first->text(), QStringLiteral("0"));
    EXPECT_EQ(number->text(), QStringLiteral("W03-"));

    // A "-" is met with the message and still typed.
    QTest::keyClicks(number, QStringLiteral("-"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("請輸入數字或英文字母"));
    EXPECT_EQ(number->text(), QStringLiteral("W03--"));
}

TEST_F(OaWindowsTest, CompositionMenusLeadToTheirWindows) {
    auto window = create<CompositionWindow>(QStringLiteral("oa-compose"));
    const auto trigger = [&](const char* name) {
        // Both recorders are cleared before each action, so every check sees only that action's
        // effect.
        opened.clear();
        dialogs.clear();
        child<QAction>(window.get(), name)->trigger();
    };
    trigger("mnu_ViewDatabase");
    EXPECT_EQ(opened, QStringList{QStringLiteral("oa-papers")});
    trigger("mnu_CreateNewClass");
    EXPECT_EQ(opened, QStringList{QStringLiteral("classes")});

    // Collection needs a class first.
    const WorkMode before = context.mode;
    trigger("mnu_Mode_Test");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("您尚未建立班級資料，請新建收錄班級資料")});
    EXPECT_EQ(context.mode.subMode, before.subMode);
    // One visible class row is enough for both collection menus to proceed.
    exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher, IsVisable) "
                        "VALUES ('資訊一甲', '管理者', '是')"));
    for (const auto& [item, subMode] :
         {std::pair{"mnu_Mode_Test", "OA_Test"}, std::pair{"mnu_Mode_Train", "OA_Train"}}) {
        trigger(item);
        EXPECT_EQ(opened, QStringList{QStringLiteral("collection")});
        EXPECT_EQ(context.mode.workMode, QStringLiteral("OA_CAI"));
        EXPECT_EQ(context.mode.family, QStringLiteral("OA"));
        EXPECT_EQ(context.mode.subMode, QLatin1String(subMode));
        EXPECT_EQ(context.mode.collectionCaption, QStringLiteral("ZRB2003CAI成績收錄"));
    }

    // While the dispatch console is not there, the frame says so and this window stays.
    window->show();
    trigger("mnu_OA_Send");
    EXPECT_EQ(opened, QStringList{QStringLiteral("oa-dispatch")});
    EXPECT_TRUE(window->isVisible());
    // A factory registered under the name, even a plain QWidget, is enough for the same menu to
    // hide this window.
    registry.add(QStringLiteral("oa-dispatch"),
                 [](QWidget* parent) { return new QWidget(parent); });
    trigger("mnu_OA_Send");
    EXPECT_EQ(opened, QStringList{QStringLiteral("oa-dispatch")});
    EXPECT_FALSE(window->isVisible());

    window->show();
    // Both the Exit menu and Toolbar1_5 hide the window; it survives because create turned off
    // delete-on-close.
    trigger("mnu_Exit");
    EXPECT_FALSE(window->isVisible());
    window->show();
    trigger("Toolbar1_5");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OaWindowsTest, MaintenanceWindowEditsThroughItsBoxesAndReturnsToComposition) {
    const auto window = create<PaperMaintenanceWindow>(QStringLiteral("oa-papers"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("frm_OA_GRP_Detial"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("組題資料庫"));
    auto* grid = child<QTableView>(window.get(), "TDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    auto* caption = child<QLineEdit>(window.get(), "Text1_1");
    // The first grid row is loaded into the boxes on opening, and selecting another row reloads
    // them.
    EXPECT_EQ(caption->text(), QStringLiteral("E03-0001"));
    grid->selectRow(1);
    EXPECT_EQ(caption->text(), QStringLiteral("W03-0001"));
    EXPECT_EQ(child<QLineEdit>(window.get(), "Text1_7")->text(),
              QStringLiteral("W06 班會紀錄表格"));

    auto* edit = child<QAction>(window.get(), "Toolbar1_1");
    auto* remove = child<QAction>(window.get(), "Toolbar1_2");
    auto* save = child<QAction>(window.get(), "Toolbar1_3");
    EXPECT_TRUE(caption->isReadOnly());
    EXPECT_FALSE(save->isEnabled());
    // Editing flips the button to its cancel text and locks the grid and delete action. It opens
    // only the boxes that have a question: the demo row has four.
    edit->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("取消修改"));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(caption->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>(window.get(), "Text1_13")->isReadOnly()); // fourth score
    EXPECT_TRUE(child<QLineEdit>(window.get(), "Text1_14")->isReadOnly());  // no fifth question

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* score = child<QLineEdit>(window.get(), "Text1_10");
    score->setFocus();
    score->selectAll();
    // Non-digits are dropped here as in the composition window, so the box keeps "10".
    QTest::keyClicks(score, QStringLiteral("1a0"));
    caption->setFocus();
    caption->selectAll();
    // The caption is renamed before saving, so the row is stored under the new number. Its
    // unedited third and fourth scores stay as loaded.
    QTest::keyClicks(caption, QStringLiteral("W03-0002"));
    auto* next = child<QLineEdit>(window.get(), "Text1_11");
    next->setFocus();
    next->selectAll();
    QTest::keyClicks(next, QStringLiteral("40"));
    dialogs.clear();
    save->trigger();
    // The last dialog's text is built only on failure, when at least one dialog exists.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Score FROM OAGRP WHERE Caption = 'W03-0002'")),
              QStringLiteral("10,40,25,25"));
    EXPECT_EQ(edit->text(), QStringLiteral("修  改"));
    EXPECT_TRUE(caption->isReadOnly());

    // Toolbar1_4 asks the registry for the composition window and hides this one.
    child<QAction>(window.get(), "Toolbar1_4")->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("oa-compose")});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OaWindowsTest, WindowsOpenCentredInTheFrame) {
    QMdiArea frame;
    // A fixed frame size gives each sub window room to be placed inside the viewport.
    frame.resize(1280, 900);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const QString& name : {QStringLiteral("oa-compose"), QStringLiteral("oa-papers")}) {
        SCOPED_TRACE(name.toStdString());
        QMdiSubWindow* sub = frame.addSubWindow(registry.create(name, nullptr));
        sub->show();
        const QPoint centre = frame.viewport()->rect().center();
        // Placement is polled while events run. It passes when the frame centre is within 2 pixels
        // of the viewport centre, measured as a Manhattan length, and prints the centre on
        // failure.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return (sub->frameGeometry().center() - centre).manhattanLength() <= 2;
        })) << sub->frameGeometry().center().x()
            << "," << sub->frameGeometry().center().y();
        sub->close();
    }
}

TEST_F(OaWindowsTest, PapersComposedWhileTheMaintenanceWindowIsOpenAppearWhenItIsRaised) {
    QMdiArea frame;
    frame.resize(1280, 900);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Built directly rather than through the registry, so the frame's sub windows own and delete
    // both windows.
    auto* papers = new PaperMaintenanceWindow(registry, dialogs);
    QMdiSubWindow* papersFrame = frame.addSubWindow(papers);
    papersFrame->show();
    auto* composition = new CompositionWindow(context, registry, dialogs);
    frame.addSubWindow(composition)->show();
    auto* grid = child<QTableView>(papers, "TDBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);

    PaperComposer& composer = composition->composer();
    // The composer is driven directly: one Access entry scored 100 under a new number is enough to
    // compose.
    composer.moveIn({0});
    composer.setScore(0, QStringLiteral("100"));
    composer.setPaperNumber(QStringLiteral("A03-0100"));
    ASSERT_TRUE(composer.compose());
    // Activating the maintenance sub window reloads its grid. The new row appears while the first
    // row is still the one shown.
    frame.setActiveSubWindow(papersFrame);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(child<QLineEdit>(papers, "Text1_1")->text(), QStringLiteral("E03-0001"));
}

TEST_F(OaWindowsTest, WindowsRenderWithNothingClipped) {
    {
        const auto window = create<CompositionWindow>(QStringLiteral("oa-compose"));
        renderAndCheck(window.get(), QStringLiteral("oa-compose-access"));
        child<QAction>(window.get(), "Toolbar1_4")->trigger();
        // Five Word entries are moved in, which shows the fifth score box but not the sixth.
        selectRows(child<QListWidget>(window.get(), "SouceList"), {0, 2, 4, 5, 6});
        child<QAction>(window.get(), "AddItem_1")->trigger();
        // Pending events run so layout changes settle before the second render.
        QApplication::processEvents();
        renderAndCheck(window.get(), QStringLiteral("oa-compose-word"));
    }
    {
        const auto window = create<PaperMaintenanceWindow>(QStringLiteral("oa-papers"));
        child<QTableView>(window.get(), "TDBGrid1")->selectRow(1);
        // The editing state is rendered, with some boxes writable and others read-only.
        child<QAction>(window.get(), "Toolbar1_1")->trigger();
        renderAndCheck(window.get(), QStringLiteral("oa-papers-editing"));
    }
}
