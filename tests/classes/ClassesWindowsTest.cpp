/*
 * Drives the class and session record windows, the score collection dialog and the review target
 * dialog through a WindowRegistry filled by registerClassesWindows, checking object names, enabled
 * states and the messages sent to the scripted dialogs. The fixture replaces registry.open with a
 * recorder, so a window that hands over to another leaves that name in `opened` instead of opening
 * it. create() builds a window by registry name with no parent and gives it to the test to own.
 * typingClasses seeds one visible and one hidden class, one session of the current user and one of
 * another teacher.
 */
#include "ClassesFixture.h"

#include "logic/shell/WindowRegistry.h"
#include "WindowChecks.h"
#include "windows/classes/ClassesWindows.h"
#include "windows/classes/CollectionAskDialog.h"
#include "windows/classes/RecordTableWindow.h"
#include "windows/classes/ReviewTargetDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A fixed creation date keeps the seeded rows identical between runs.
const QString kDate = QStringLiteral("2025-01-01 00:00:00");

// Looks up a widget or action by object name anywhere under the window; when it is absent the
// check records a non-fatal failure carrying the name and null is returned.
template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
} // namespace

class ClassesWindows : public ClassesFixture {
protected:
    void SetUp() override {
        ClassesFixture::SetUp();
        registerClassesWindows(registry, context, dialogs);
        // Installed after registration so that handovers between windows are recorded rather than
        // carried out.
        registry.open = [this](const QString& name) {
            opened << name;
        };
    }

    // Both checks are EXPECT, not ASSERT, so the test goes on after a failed lookup or a failed
    // cast.
    template <typename T> std::unique_ptr<T> create(const QString& name) {
        QWidget* widget = registry.create(name, nullptr);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        T* typed = qobject_cast<T*>(widget);
        EXPECT_NE(typed, nullptr) << name.toStdString();
        if (widget)
            widget->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<T>(typed);
    }

    void typingClasses() {
        addClass(QStringLiteral("資訊一甲"), context.currentUser, kDate, 10);
        // The hidden class gets the later date and a maximum of 8, so windows that list the newest
        // row first open on it.
        addClass(QStringLiteral("資訊二乙"), context.currentUser,
                 QStringLiteral("2025-02-01 00:00:00"), 8, QStringLiteral("否"));
        addSession(QStringLiteral("01"), context.currentUser, kDate);
        // A session of another teacher; the test-mode collection list still offers it, which is
        // why that list counts 2 further down.
        addSession(QStringLiteral("02"), QStringLiteral("李老師"), kDate);
    }

    WindowRegistry registry;
    QStringList opened;
};

TEST_F(ClassesWindows, RegistryOpensTheClassAndSessionWindowsAndTheCollectionDialog) {
    typingClasses();
    // The collection dialog reads the sub-mode when it is built, so it must be set before create.
    context.mode.subMode = QStringLiteral("Keyin_Train");
    for (const QString& name :
         {QStringLiteral("classes"), QStringLiteral("sessions"), QStringLiteral("collection")})
        EXPECT_TRUE(registry.contains(name)) << name.toStdString();
    auto classes = create<RecordTableWindow>(QStringLiteral("classes"));
    EXPECT_EQ(classes->objectName(), QStringLiteral("frm_CreateClass"));
    EXPECT_EQ(classes->windowTitle(), QStringLiteral("新班級資料建立"));
    auto sessions = create<RecordTableWindow>(QStringLiteral("sessions"));
    EXPECT_EQ(sessions->objectName(), QStringLiteral("frm_CreateTestNum"));
    EXPECT_EQ(sessions->windowTitle(), QStringLiteral("新場次資料建立"));
    auto collection = create<CollectionAskDialog>(QStringLiteral("collection"));
    EXPECT_EQ(collection->objectName(), QStringLiteral("frm_CollectionAsk"));
    EXPECT_EQ(collection->windowTitle(), QStringLiteral("請問您要收錄何種成績"));
}

TEST_F(ClassesWindows, RecordWindowFollowsBrowsingAndEditingStates) {
    typingClasses();
    auto window = create<RecordTableWindow>(QStringLiteral("classes"));
    auto* grid = child<QTableView>(window.get(), "DataGrid1");
    auto* entry = child<QWidget>(window.get(), "fraEntry");
    auto* key = child<QLineEdit>(window.get(), "txtClass");
    const auto action = [&](const char* name) {
        return child<QAction>(window.get(), name);
    };

    // Opening on the hidden class shows its maximum of 8 and checks Option1_1; selecting row 1
    // below moves to the visible class and checks Option1_0.
    EXPECT_EQ(key->text(), QStringLiteral("資訊二乙")) << "the newest row is shown first";
    EXPECT_EQ(child<QLineEdit>(window.get(), "MaxClass")->text(), QStringLiteral("8"));
    EXPECT_TRUE(child<QRadioButton>(window.get(), "Option1_1")->isChecked());
    // Column 0 is hidden and the other columns have fixed widths, here 100, 73 and 100 pixels.
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnWidth(1), 100);
    EXPECT_EQ(grid->columnWidth(2), 73);
    EXPECT_EQ(grid->columnWidth(5), 100);

    // Browsing and editing exclude each other: the grid and Toolbar1_1 to 1_4 are enabled only
    // while browsing, and the entry frame and Toolbar2_1 and 2_2 only while editing.
    const auto expectBrowsing = [&](bool browsing) {
        EXPECT_EQ(grid->isEnabled(), browsing);
        EXPECT_EQ(entry->isEnabled(), !browsing);
        for (const char* name : {"Toolbar1_1", "Toolbar1_2", "Toolbar1_3", "Toolbar1_4"})
            EXPECT_EQ(action(name)->isEnabled(), browsing) << name;
        for (const char* name : {"Toolbar2_1", "Toolbar2_2"})
            EXPECT_EQ(action(name)->isEnabled(), !browsing) << name;
    };
    expectBrowsing(true);

    grid->selectRow(1);
    EXPECT_EQ(key->text(), QStringLiteral("資訊一甲"));
    EXPECT_TRUE(child<QRadioButton>(window.get(), "Option1_0")->isChecked());

    // Toolbar1_1 starts a new record: the key field is emptied and the teacher field is filled
    // with the current user.
    action("Toolbar1_1")->trigger();
    expectBrowsing(false);
    EXPECT_EQ(key->text(), QString());
    EXPECT_EQ(child<QLineEdit>(window.get(), "txtTeacher")->text(), context.currentUser);
    // Toolbar2_2 drops the new record and shows the row that was selected before, here the visible
    // class.
    action("Toolbar2_2")->trigger();
    expectBrowsing(true);
    EXPECT_EQ(key->text(), QStringLiteral("資訊一甲"));
}

// Toolbar1_4 must close the enclosing MDI frame, not only its content; the QPointers turn null
// once each object is deleted.
TEST_F(ClassesWindows, CloseButtonClosesTheFramesSubWindow) {
    QMdiArea area;
    QWidget* window = registry.create(QStringLiteral("sessions"), nullptr);
    ASSERT_NE(window, nullptr);
    QPointer<QMdiSubWindow> frame = area.addSubWindow(window);
    QPointer<QWidget> content = window;
    area.show();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    child<QAction>(window, "Toolbar1_4")->trigger();
    // Deletion is deferred to the event loop, so the test polls for up to 5 seconds instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull() && content.isNull(); }, 5000));
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(ClassesWindows, DigitFieldsSwallowOtherKeysAndKeepTheirLength) {
    auto classes = create<RecordTableWindow>(QStringLiteral("classes"));
    child<QAction>(classes.get(), "Toolbar1_1")->trigger();
    auto* key = child<QLineEdit>(classes.get(), "txtClass");
    auto* maxClass = child<QLineEdit>(classes.get(), "MaxClass");
    EXPECT_EQ(key->maxLength(), 10);
    EXPECT_EQ(maxClass->maxLength(), 2);

    // After "4", a letter is swallowed and raises exactly one message; Backspace is let through
    // without a second one, so the count stays at 1.
    QTest::keyClicks(maxClass, QStringLiteral("4"));
    QTest::keyClick(maxClass, Qt::Key_A);
    EXPECT_EQ(maxClass->text(), QStringLiteral("4"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("不得輸入數字以外的字元")});
    QTest::keyClick(maxClass, Qt::Key_Backspace);
    EXPECT_EQ(maxClass->text(), QString());
    EXPECT_EQ(dialogs.shown.size(), 1);
    // The two-character limit cuts "123" to "12", and the editor's stored entry follows the field
    // as it is typed.
    QTest::keyClicks(maxClass, QStringLiteral("123"));
    EXPECT_EQ(maxClass->text(), QStringLiteral("12"));
    EXPECT_EQ(classes->editor().entry().maxClass, QStringLiteral("12"));

    // The class name takes any character but a quote.
    QTest::keyClicks(key, QStringLiteral("a'b"));
    EXPECT_EQ(key->text(), QStringLiteral("ab"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("不得輸入 ' 符號"));

    // Cleared so that the single-message check below counts only the session window's message.
    dialogs.clear();
    auto sessions = create<RecordTableWindow>(QStringLiteral("sessions"));
    // The session window hides the maximum field and limits its key to two digits, with its own
    // message text and title for a non-digit key.
    EXPECT_FALSE(child<QLineEdit>(sessions.get(), "MaxClass")->isVisibleTo(sessions.get()));
    child<QAction>(sessions.get(), "Toolbar1_1")->trigger();
    auto* session = child<QLineEdit>(sessions.get(), "txtClass");
    EXPECT_EQ(session->maxLength(), 2);
    QTest::keyClick(session, Qt::Key_X);
    EXPECT_EQ(session->text(), QString());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("請輸入場次二碼數字"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("輸入不為數字"));
    // Typing "075" into the two-character field leaves "07", which is also what the editor stores
    // as the key.
    QTest::keyClicks(session, QStringLiteral("075"));
    EXPECT_EQ(session->text(), QStringLiteral("07"));
    EXPECT_EQ(sessions->editor().entry().key, QStringLiteral("07"));
}

TEST_F(ClassesWindows, CollectionDialogOffersTheKindsChoices) {
    typingClasses();
    context.mode.subMode = QStringLiteral("Keyin_Train");
    // In typing practice, subject option 2 is disabled and option 0 is preselected; the list holds
    // only the visible class, so its count is 1.
    auto training = create<CollectionAskDialog>(QStringLiteral("collection"));
    EXPECT_FALSE(child<QRadioButton>(training.get(), "Opt_Mode_2")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(training.get(), "Opt_Mode_0")->isChecked());
    auto* list = child<QComboBox>(training.get(), "Combo1");
    EXPECT_EQ(list->count(), 1) << "the hidden class is not offered";
    EXPECT_EQ(child<QGroupBox>(training.get(), "fraClass")->title(),
              QStringLiteral("請選擇收錄班級"));

    context.mode.subMode = QStringLiteral("Keyin_Test");
    auto test = create<CollectionAskDialog>(QStringLiteral("collection"));
    // In a typing test, option 2 is enabled and the list holds both sessions, whoever their
    // teacher.
    EXPECT_TRUE(child<QRadioButton>(test.get(), "Opt_Mode_2")->isEnabled());
    EXPECT_EQ(child<QComboBox>(test.get(), "Combo1")->count(), 2);
    EXPECT_EQ(child<QGroupBox>(test.get(), "fraClass")->title(), QStringLiteral("請選擇收錄場次"));

    context.mode.subMode = QStringLiteral("OA_Test");
    auto office = create<CollectionAskDialog>(QStringLiteral("collection"));
    // In office mode the subject group is hidden.
    EXPECT_FALSE(child<QGroupBox>(office.get(), "fraMode")->isVisibleTo(office.get()));
    // adjustSize lets both unshown dialogs take their size-hint heights, so the heights can be
    // compared.
    test->adjustSize();
    office->adjustSize();
    EXPECT_LT(office->height(), test->height()) << "without subjects the dialog is shorter";
}

TEST_F(ClassesWindows, CollectionDialogHandsOverToTheNextWindow) {
    typingClasses();
    context.mode.subMode = QStringLiteral("Keyin_Test");
    auto dialog = create<CollectionAskDialog>(QStringLiteral("collection"));
    // Accepting with nothing chosen shows a message and hands over nothing.
    child<QPushButton>(dialog.get(), "Command1")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請選擇收錄的場次")});
    EXPECT_TRUE(opened.isEmpty());

    // Index 1 is session "02" in the number-ordered list, and Opt_Mode_1 is English. Accepting
    // stores both in the collection and the review targets, opens "score-collection", and creates
    // the session's seat folders, of which 0299 is the last.
    child<QComboBox>(dialog.get(), "Combo1")->setCurrentIndex(1);
    child<QRadioButton>(dialog.get(), "Opt_Mode_1")->setChecked(true);
    child<QPushButton>(dialog.get(), "Command1")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(opened, QStringList{QStringLiteral("score-collection")});
    EXPECT_EQ(context.collection.session, QStringLiteral("02"));
    EXPECT_EQ(context.collection.subject, QStringLiteral("ENG"));
    EXPECT_EQ(context.review.session, QStringLiteral("02"));
    EXPECT_EQ(context.review.subject, QStringLiteral("ENG"));
    EXPECT_TRUE(QFileInfo(dataDir() + QStringLiteral("/Test/ETest/02/0299")).isDir());

    opened.clear();
    auto cancelled = create<CollectionAskDialog>(QStringLiteral("collection"));
    // Command2 rejects the dialog and still hands over, to "monitor".
    child<QPushButton>(cancelled.get(), "Command2")->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_EQ(opened, QStringList{QStringLiteral("monitor")});
}

TEST_F(ClassesWindows, CollectionDialogWithNothingToOfferDoesNotShow) {
    context.mode.subMode = QStringLiteral("Keyin_Test");
    auto dialog = create<CollectionAskDialog>(QStringLiteral("collection"));
    // With no session to offer, the message is raised while the dialog is built, and isReady
    // reports false.
    EXPECT_FALSE(dialog->isReady());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("未建立可供收錄的場次，請先建立新場次")});
    // A wrong dialog would wait for the teacher; the timer only keeps a failing test from hanging.
    QTimer::singleShot(10000, dialog.get(), &QDialog::reject);
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ClassesWindows, ReviewTargetDialogPicksTheOptionOfTheFocusedName) {
    context.review.session = QStringLiteral("03");
    ReviewTargetDialog dialog(context, dialogs);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("覆核場次確認"));
    auto* option1 = child<QRadioButton>(&dialog, "Option1");
    auto* option2 = child<QRadioButton>(&dialog, "Option2");
    EXPECT_TRUE(option1->isChecked());
    // A synthetic FocusIn sent straight to a line edit runs the dialog's focus handling without
    // showing it or moving real focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(child<QLineEdit>(&dialog, "Text2"), &focusIn);
    EXPECT_TRUE(option2->isChecked());
    QApplication::sendEvent(child<QLineEdit>(&dialog, "Text1"), &focusIn);
    EXPECT_TRUE(option1->isChecked());

    QApplication::sendEvent(child<QLineEdit>(&dialog, "Text2"), &focusIn);
    // Text2 was focused just before, so Option2 is checked, and accepting stores Text2's text as
    // the review session and marks the review confirmed.
    child<QLineEdit>(&dialog, "Text2")->setText(QStringLiteral("大會考_資一甲"));
    child<QPushButton>(&dialog, "Command1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(context.review.session, QStringLiteral("大會考_資一甲"));
    EXPECT_TRUE(context.review.confirmed);
}

// A first-time teacher opening an empty list is told where to start.
TEST_F(ClassesWindows, AnEmptyListSaysToAdd) {
    // With empty tables, both windows show a hint that names the add button.
    for (const char* name : {"classes", "sessions"}) {
        SCOPED_TRACE(name);
        auto window = create<RecordTableWindow>(QLatin1String(name));
        EXPECT_TRUE(
            child<QLabel>(window.get(), "lblHint")->text().contains(QStringLiteral("「新增」")));
    }
    // Once rows exist, the class window's hint no longer names the add button.
    typingClasses();
    auto classes = create<RecordTableWindow>(QStringLiteral("classes"));
    EXPECT_FALSE(
        child<QLabel>(classes.get(), "lblHint")->text().contains(QStringLiteral("「新增」")));
}

TEST_F(ClassesWindows, WindowsRenderWithoutClippedText) {
    typingClasses();
    auto classes = create<RecordTableWindow>(QStringLiteral("classes"));
    // Each state is rendered under its own name: browsing, adding, the typing and office
    // collection dialogs, and the review dialog in test and training modes.
    renderAndCheck(classes.get(), QStringLiteral("frm_CreateClass"));
    child<QAction>(classes.get(), "Toolbar1_1")->trigger();
    renderAndCheck(classes.get(), QStringLiteral("frm_CreateClass-adding"));
    auto sessions = create<RecordTableWindow>(QStringLiteral("sessions"));
    renderAndCheck(sessions.get(), QStringLiteral("frm_CreateTestNum"));

    context.mode.subMode = QStringLiteral("Keyin_Train");
    auto typing = create<CollectionAskDialog>(QStringLiteral("collection"));
    renderAndCheck(typing.get(), QStringLiteral("frm_CollectionAsk-typing"));
    context.mode.subMode = QStringLiteral("OA_Train");
    auto office = create<CollectionAskDialog>(QStringLiteral("collection"));
    renderAndCheck(office.get(), QStringLiteral("frm_CollectionAsk-office"));

    // testMode selects the review dialog's session variant, which reads review.session; the
    // training variant reads review.className.
    context.mode.testMode = true;
    context.review.session = QStringLiteral("01");
    ReviewTargetDialog testReview(context, dialogs);
    renderAndCheck(&testReview, QStringLiteral("frm_CollectionRecheckAsk-test"));
    context.mode.testMode = false;
    context.review.className = QStringLiteral("資訊一甲");
    ReviewTargetDialog trainingReview(context, dialogs);
    renderAndCheck(&trainingReview, QStringLiteral("frm_CollectionRecheckAsk-training"));
}
