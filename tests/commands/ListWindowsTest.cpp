/*
 * Tests the plain-text layout of student lists and the Qt windows that show them.
 * StudentListText::listLines is checked to keep the input lines and append a fixed tail of two
 * blank lines, a separator and a count line. StudentListWindows is checked to create a named
 * ListStuPcWindow under its parent that shows those lines and deletes itself on OK.
 * ListStuStateWindow is driven like a user: toggling all rows, picking rows and a deduction, then
 * reading the choice back. Each window is also shown and grabbed into a PNG under
 * SM_SCREENSHOT_DIR.
 */
#include "core/AppContext.h"
#include "logic/monitor/StudentListText.h"
#include "windows/monitor/ListStuPcWindow.h"
#include "windows/monitor/ListStuStateWindow.h"
#include "windows/monitor/StudentListWindows.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The line every list puts just before its count, 75 '=' characters long.
const QString kSeparator = QString(75, QLatin1Char('='));

// Three seat lines in absent-list form. They are also paired with an unrelated caption, which
// shows that the count line is chosen from the lines themselves and not only from the caption.
QStringList absentSeats() {
    return {QStringLiteral("座號：3"), QStringLiteral("座號：7"), QStringLiteral("座號：12")};
}

// Five connected-PC lines numbered 1 to 5. Both %2 take the same number, so the first line has
// seat 1 and PC-1, and every line carries the same deduction.
QStringList connectedPcs() {
    const QStringList names{QStringLiteral("陳小明"), QStringLiteral("林小華"),
                            QStringLiteral("王大同"), QStringLiteral("李小美"),
                            QStringLiteral("張志明")};
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines << QStringLiteral("姓名：　%1　座號：%2　電腦名稱：PC-%2　扣分標準：0.5")
                     .arg(names[i])
                     .arg(i + 1);
    return lines;
}

// Creates the screenshot folder if needed, then shows the window and waits 50 ms so it is painted
// before grab(). A failed ASSERT in this void helper returns from the helper only; the calling
// test goes on.
void saveScreenshot(QWidget& window, const QString& name) {
    const QDir dir(QStringLiteral(SM_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    window.show();
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(dir.filePath(name)));
}

// Finds a button by object name. A missing button is a non-fatal failure that names it, and the
// helper returns null.
QPushButton* button(QWidget& window, const char* name) {
    auto* found = window.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
} // namespace

// Every case expects the input lines unchanged, then two empty strings, the separator and the
// count line. The empty-list cases show the tail is still added, with a count of 0.
TEST(StudentListText, ListsEndWithTheSeparatorAndTheirCount) {
    const struct {
        const char* name;
        QStringList lines;
        QString caption;
        QString countLine;
    } cases[] = {
        {"three absent seats", absentSeats(), StudentListText::absentCaption(),
         QStringLiteral("缺考人數：3人")},
        {"five connected PCs", connectedPcs(), QStringLiteral("列出已連線學生清單"),
         QStringLiteral("目前連線人數：5人")},
        {"absent seats recognised by their lines", absentSeats(), QStringLiteral("任何標題"),
         QStringLiteral("缺考人數：3人")},
        {"nobody absent", {}, StudentListText::absentCaption(), QStringLiteral("缺考人數：0人")},
        {"nobody connected",
         {},
         QStringLiteral("列出已連線學生清單"),
         QStringLiteral("目前連線人數：0人")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(StudentListText::listLines(testCase.lines, testCase.caption),
                  QStringList(testCase.lines)
                      << QString() << QString() << kSeparator << testCase.countLine);
    }
}

// The presenter does not hand the window back. It parents the window to `parent` under the name
// frm_ListStu_Pc, so the test finds it by that name.
TEST(StudentListWindowsTest, PlainListShowsLinesAndCountAndClosesOnOk) {
    QWidget parent;
    StudentListWindows presenter(&parent);
    presenter.showStudentList(connectedPcs(), QStringLiteral("列出已連線學生清單"));

    auto* window = parent.findChild<ListStuPcWindow*>(QStringLiteral("frm_ListStu_Pc"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("列出已連線學生清單"));
    const QStringList shown = window->shownLines();
    // 9 = 5 PC lines + 2 blank lines + separator + count line, and the list widget holds the same
    // 9 rows.
    ASSERT_EQ(shown.size(), 9);
    EXPECT_EQ(shown.mid(0, 5), connectedPcs());
    EXPECT_EQ(shown.last(), QStringLiteral("目前連線人數：5人"));
    EXPECT_EQ(window->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 9);
    saveScreenshot(*window, QStringLiteral("frm_ListStu_Pc.png"));

    // QPointer turns null when the window is destroyed. Waiting for null, while events are
    // processed for up to 5 s, proves OK deleted the window rather than only hiding it.
    QPointer<ListStuPcWindow> alive(window);
    QTest::mouseClick(button(*window, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000)); // deletes itself
}

TEST(StudentListWindowsTest, AbsentSeatListCountsTheSeats) {
    // The window is built without a presenter. The absent caption makes its last line count the
    // three seats.
    ListStuPcWindow window(absentSeats(), StudentListText::absentCaption());
    EXPECT_EQ(window.shownLines().last(), QStringLiteral("缺考人數：3人"));
    saveScreenshot(window, QStringLiteral("frm_ListStu_Pc_absent.png"));
}

// The pick window lists only the five lines, without the separator and count tail, and puts the
// count in its label instead. The combo offers 6 deductions, with 0.5 current.
TEST(StudentListWindowsTest, PickListTogglesAndHandsBackTheChoice) {
    ListStuStateWindow window(connectedPcs());
    EXPECT_EQ(window.objectName(), QStringLiteral("frm_ListStu_State"));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* countLabel = window.findChild<QLabel*>(QStringLiteral("lblCount"));
    QPushButton* toggle = button(window, "cmdToggleAll");
    ASSERT_TRUE(list && combo && countLabel && toggle);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(countLabel->text(), QStringLiteral("目前連線人數：5人"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("0.5"));
    EXPECT_EQ(combo->count(), 6);
    EXPECT_EQ(toggle->text(), QStringLiteral("全選"));

    // The first click selects every row and flips the caption; the second clears the selection and
    // flips it back. This is checked through chosenLines and through the widget's own selection.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(window.chosenLines(), connectedPcs());
    EXPECT_EQ(toggle->text(), QStringLiteral("取消全選"));
    saveScreenshot(window, QStringLiteral("frm_ListStu_State.png"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(window.chosenLines().isEmpty());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(toggle->text(), QStringLiteral("全選"));

    // Rows are selected in the order 3 then 1, yet chosenLines returns row 1 before row 3, so it
    // follows list order rather than click order.
    list->item(3)->setSelected(true);
    list->item(1)->setSelected(true);
    combo->setCurrentText(QStringLiteral("3"));
    QTest::mouseClick(button(window, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.chosenLines(), (QStringList{connectedPcs()[1], connectedPcs()[3]}));
    EXPECT_EQ(window.deduction(), QStringLiteral("3"));
}
