/*
 * Drives RecordEditor, the browse-and-edit logic behind the class window and the session window,
 * against the test database that ClassesFixture provides. The parameterised suite runs each shared
 * rule once per RecordTable, classes() and sessions(), with hasMaxClass telling them apart, while
 * ClassesRecordDifferences covers what differs between the two tables. Each test seeds rows with
 * addClass or addSession and opens an editor with a fixed today. It then calls select, add, edit,
 * setKey, save, remove or cancel and checks the editor's state, the dialogs the fake dialogs
 * object recorded, the focusRequested signals and the rows left in the table.
 */
#include "ClassesFixture.h"

#include "logic/classes/RecordEditor.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {
// These are two distinct teacher names. When the current user is not the administrator, whichever
// of them owns a row decides whether that row may be edited or deleted.
const QString kOwner = QStringLiteral("王老師");
const QString kOther = QStringLiteral("李老師");
const QString kYes = QStringLiteral("是");
// kNo is the text stored in IsVisable for a hidden row, and reading it back is how
// AddSavesANewRowAtTheEndOfTheGrid checks the visibility option.
const QString kNo = QStringLiteral("否");
// Each editor made by open() gets this date through setToday, so any row it saves must carry
// kTodayText in CreateDate: the same day at midnight, in the table's text format.
const QDate kToday(2026, 3, 14);
const QString kTodayText = QStringLiteral("2026-03-14 00:00:00");

using Field = RecordEditor::Field;
using State = RecordEditor::State;
} // namespace

// Behaviour the class and the session windows share, run over both tables.
class ClassesRecordEditor : public ClassesFixture,
                            public ::testing::WithParamInterface<const RecordTable*> {
protected:
    // The parameter is the address of one of the two static RecordTable objects named in
    // INSTANTIATE_TEST_SUITE_P.
    const RecordTable& table() const { return *GetParam(); }
    // Only the class table has a MaxClass column, so this flag is the one switch the tests use to
    // choose between table-specific expectations.
    bool isClasses() const { return table().hasMaxClass; }
    // Both literals are UTF-8 source text, so the Chinese messages convert correctly into the
    // expected QString.
    QString pick(const char* classText, const char* sessionText) const {
        return QString::fromUtf8(isClasses() ? classText : sessionText);
    }

    // A row owned by `teacher`, keyed "11" so it suits both tables.
    void addRow(const QString& key, const QString& teacher, const QString& date) {
        // A session row and a class row are both created through the fixture. The same key and
        // date therefore work for either table.
        if (isClasses())
            addClass(key, teacher, date);
        else
            addSession(key, teacher, date);
    }

    // This replaces any editor left from an earlier call. Today is fixed before load, so every
    // save in the test writes kTodayText. The reference stays valid until the next open() or the
    // end of the test.
    RecordEditor& open() {
        m_editor = std::make_unique<RecordEditor>(table(), context, dialogs);
        m_editor->setToday(kToday);
        m_editor->load();
        return *m_editor;
    }

    // Keys come back in insertion order (rowid), not in the editor's sort order, so a test sees
    // exactly which rows were added, kept or removed. The query uses the default connection, and
    // an empty table gives an empty list.
    QStringList keysInTable() {
        QStringList keys;
        QSqlQuery query;
        query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(table().keyColumn, table().table));
        while (query.next())
            keys << query.value(0).toString();
        return keys;
    }

    // Fills the fields of a new or edited row the way the teacher would.
    void type(RecordEditor& editor, const QString& key) {
        editor.setKey(key);
        if (isClasses())
            editor.setMaxClass(QStringLiteral("4"));
    }

    // The fixture holds the editor, so it outlives open() and is destroyed with the fixture.
    std::unique_ptr<RecordEditor> m_editor;
};

// Rows sort by CreateDate, newest first. Keys 12 and 13 share the newest date, and 13 was inserted
// later, so the expected order is 13, 12, 11 and then 14 with the oldest date. After load, row 0
// is current.
TEST_P(ClassesRecordEditor, LoadsNewestFirstWithLaterRowsFirstOnTheSameDay) {
    addRow(QStringLiteral("11"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    addRow(QStringLiteral("12"), kOwner, QStringLiteral("2025-06-01 00:00:00"));
    addRow(QStringLiteral("13"), kOwner, QStringLiteral("2025-06-01 00:00:00"));
    addRow(QStringLiteral("14"), kOwner, QStringLiteral("2024-12-31 00:00:00"));
    RecordEditor& editor = open();
    RecordListModel* model = editor.model();
    ASSERT_EQ(model->rowCount(), 4);
    QStringList keys;
    for (int row = 0; row < model->rowCount(); ++row)
        keys << model->data(model->index(row, 1)).toString();
    EXPECT_EQ(keys, (QStringList{"13", "12", "11", "14"}));
    EXPECT_EQ(editor.currentRow(), 0);
    EXPECT_EQ(editor.entry().key, QStringLiteral("13"));
    // The grid shows only the date part of the stored "yyyy-MM-dd 00:00:00" text.
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), QStringLiteral("2025-06-01"));

    // Grid captions by position; column 0 is the hidden row id.
    EXPECT_EQ(model->columnCount(), isClasses() ? 6 : 5);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(),
              isClasses() ? QStringLiteral("系級簡稱") : QStringLiteral("場次"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("是否顯示"));
    // The session window's field is labelled "建立人：", and its column says the same.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(),
              isClasses() ? QStringLiteral("授課教師") : QStringLiteral("建立人"));
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("建立日期"));
    if (isClasses()) {
        EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("最大梯次數"));
    }
}

// Selecting a row copies its values into entry(). Row 22 is stored hidden. Row 23 holds a flag
// that is neither yes nor no, so the visible option keeps the value from the previous selection,
// which is false from row 22.
TEST_P(ClassesRecordEditor, SetDataShowsTheChosenRowAndKeepsOptionsForOtherValues) {
    addRow(QStringLiteral("21"), kOwner, QStringLiteral("2025-01-03 00:00:00"));
    addRow(QStringLiteral("22"), kOther, QStringLiteral("2025-01-02 00:00:00"));
    addRow(QStringLiteral("23"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    exec(QStringLiteral("UPDATE %1 SET IsVisable = ? WHERE %2 = ?")
             .arg(table().table, table().keyColumn),
         {kNo, QStringLiteral("22")});
    // Here "?" is a bound value written into IsVisable, not a placeholder. It gives row 23 an
    // unrecognised flag.
    exec(QStringLiteral("UPDATE %1 SET IsVisable = ? WHERE %2 = ?")
             .arg(table().table, table().keyColumn),
         {QStringLiteral("?"), QStringLiteral("23")});
    RecordEditor& editor = open();
    // After load, row 0 (key 21, the newest) is current, and it was stored visible.
    EXPECT_TRUE(editor.entry().visible);
    editor.select(1);
    EXPECT_EQ(editor.entry().key, QStringLiteral("22"));
    EXPECT_EQ(editor.entry().teacher, kOther);
    EXPECT_FALSE(editor.entry().visible);
    editor.select(2);
    EXPECT_EQ(editor.entry().key, QStringLiteral("23"));
    EXPECT_FALSE(editor.entry().visible) << "an unknown flag leaves the options as they were";
}

// add() enters Editing in Add mode with a blank key and maximum batch count, the teacher preset to
// the current user, visible checked, and focus sent to the key field. After a successful save, the
// new row is appended at grid index 1 and made current, with no re-sort. The stored values are
// then checked one by one.
TEST_P(ClassesRecordEditor, AddSavesANewRowAtTheEndOfTheGrid) {
    addRow(QStringLiteral("31"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    context.currentUser = kOwner;
    RecordEditor& editor = open();
    // The spy starts after load, so the single focus request counted comes from add().
    QSignalSpy focus(&editor, &RecordEditor::focusRequested);
    editor.add();
    EXPECT_EQ(editor.state(), State::Editing);
    EXPECT_EQ(editor.mode(), RecordEditor::Mode::Add);
    EXPECT_EQ(editor.entry().key, QString());
    EXPECT_EQ(editor.entry().teacher, kOwner);
    EXPECT_EQ(editor.entry().maxClass, QString());
    EXPECT_TRUE(editor.entry().visible);
    ASSERT_EQ(focus.count(), 1);
    // The signal's first argument carries the field that should take focus.
    EXPECT_EQ(focus.at(0).at(0).value<Field>(), Field::Key);

    type(editor, QStringLiteral("32"));
    editor.setVisible(false);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(dialogs.last().text, pick("『32』班級資料儲存成功", "『32』場次資料儲存成功"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(editor.state(), State::Browsing);
    EXPECT_EQ(editor.model()->rowCount(), 2);
    EXPECT_EQ(editor.currentRow(), 1);
    EXPECT_EQ(editor.model()->record(1).key, QStringLiteral("32"));

    EXPECT_EQ(scalar(QStringLiteral("SELECT IsVisable FROM %1 WHERE %2 = '32'")
                         .arg(table().table, table().keyColumn))
                  .toString(),
              kNo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Teacher FROM %1 WHERE %2 = '32'")
                         .arg(table().table, table().keyColumn))
                  .toString(),
              kOwner);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CreateDate FROM %1 WHERE %2 = '32'")
                         .arg(table().table, table().keyColumn))
                  .toString(),
              kTodayText);
    if (isClasses()) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT MaxClass FROM RemotClassTable WHERE ClassName = "
                                        "'32'"))
                      .toInt(),
                  4);
    }
}

// CheckClassName reports whether a key already exists in the table, regardless of who owns it.
// save() in Add mode refuses the duplicate with a warning, sends focus back to the key field,
// stays in Add-mode Editing and writes nothing.
TEST_P(ClassesRecordEditor, DuplicateKeyIsRefusedOnAddEvenWhenAnotherTeacherOwnsIt) {
    addRow(QStringLiteral("41"), kOther, QStringLiteral("2025-01-01 00:00:00"));
    context.currentUser = kOwner;
    RecordEditor& editor = open();
    EXPECT_TRUE(editor.CheckClassName(QStringLiteral("41")));
    EXPECT_FALSE(editor.CheckClassName(QStringLiteral("42")));
    editor.add();
    type(editor, QStringLiteral("41"));
    // The spy starts after add() and typing, so the single focus request counted is the one from
    // the refused save.
    QSignalSpy focus(&editor, &RecordEditor::focusRequested);
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(dialogs.last().text,
              pick("「系級簡稱」命名重覆，該班級已存在", "「系級簡稱」命名重覆，該場次已存在"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).value<Field>(), Field::Key);
    EXPECT_EQ(editor.state(), State::Editing);
    EXPECT_EQ(editor.mode(), RecordEditor::Mode::Add);
    EXPECT_EQ(keysInTable(), QStringList{QStringLiteral("41")});
}

// Changing row 52's key to 51 and saving in Edit mode does not check for duplicates, so two rows
// end up with key 51. The save also rewrites the edited row's CreateDate to today, which is why
// exactly one row carries kTodayText.
TEST_P(ClassesRecordEditor, EditDoesNotCheckForDuplicatesAndRewritesTheDate) {
    addRow(QStringLiteral("51"), kOwner, QStringLiteral("2025-05-01 00:00:00"));
    addRow(QStringLiteral("52"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor& editor = open();
    editor.select(1);
    editor.edit();
    ASSERT_EQ(editor.state(), State::Editing);
    EXPECT_EQ(editor.entry().key, QStringLiteral("52"));
    editor.setKey(QStringLiteral("51"));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(keysInTable(), (QStringList{"51", "51"}));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1 WHERE CreateDate = ?").arg(table().table),
                    {kTodayText}),
              1);
    // The grid keeps its order until the window is opened again; then the edited row is first.
    EXPECT_EQ(editor.currentRow(), 1);
    EXPECT_EQ(editor.model()->record(1).createDate, kTodayText);
    // Reloading re-sorts the grid. The edited row now has the newest date, so it moves to row 0.
    editor.load();
    EXPECT_EQ(editor.model()->record(0).createDate, kTodayText);
}

// save() checks the key first, then the teacher, and for classes only the maximum batch count,
// which add() leaves empty. Each step fills every earlier field, so only the next check fails.
// Each failure shows its own warning, asks for focus on the offending field and stays in Editing,
// so no row is ever written.
TEST_P(ClassesRecordEditor, SaveChecksRequiredFieldsInOrderAndStaysInEditing) {
    RecordEditor& editor = open();
    editor.add();
    struct Step {
        QString key;
        QString teacher;
        QString expected;
        Field focus;
    };
    QList<Step> steps{
        {QString(), QStringLiteral("t"), QStringLiteral("系級簡稱欄位中必須有資料"), Field::Key},
        {QStringLiteral("61"), QString(), QStringLiteral("授課教師欄位中必須有資料"),
         Field::Teacher},
    };
    if (isClasses())
        steps.append({QStringLiteral("61"), QStringLiteral("t"), QStringLiteral("請設定最大梯次數"),
                      Field::MaxClass});
    for (const Step& step : steps) {
        editor.setKey(step.key);
        editor.setTeacher(step.teacher);
        // A new spy for each step means the count covers only that step's save.
        QSignalSpy focus(&editor, &RecordEditor::focusRequested);
        EXPECT_FALSE(editor.save());
        EXPECT_EQ(dialogs.last().text, step.expected);
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
        ASSERT_EQ(focus.count(), 1);
        EXPECT_EQ(focus.at(0).at(0).value<Field>(), step.focus);
        EXPECT_EQ(editor.state(), State::Editing);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1").arg(table().table)), 0);
}

// As a non-administrator, the current row after load is 71, which the other teacher owns. edit()
// refuses with an information message and stays in Browsing. remove() refuses before asking
// anything. The user's own row 72 is then edited with no dialog at all.
TEST_P(ClassesRecordEditor, OwnershipRefusesEditAndDeleteOfAnotherTeachersRow) {
    addRow(QStringLiteral("71"), kOther, QStringLiteral("2025-01-02 00:00:00"));
    addRow(QStringLiteral("72"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    context.currentUser = kOwner;
    RecordEditor& editor = open();

    editor.edit();
    EXPECT_EQ(editor.state(), State::Browsing);
    EXPECT_EQ(dialogs.last().text,
              pick("該班級並非您所建立，無法進行修改", "該場次並非您所建立，無法進行修改"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("修改作業中止"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);

    // A queued yes would be consumed, and the row deleted, if remove() asked its question. The
    // queue still holding one answer afterwards shows that no question was asked.
    dialogs.answers.enqueue(true);
    editor.remove();
    EXPECT_EQ(dialogs.last().text,
              pick("該班級並非您所建立，無法進行刪除", "該場次並非您所建立，無法進行刪除"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("刪除作業中止"));
    EXPECT_EQ(dialogs.answers.size(), 1) << "no question is asked";
    EXPECT_EQ(keysInTable(), (QStringList{"71", "72"}));

    // The teacher's own row can be edited.
    dialogs.answers.clear();
    dialogs.clear();
    editor.select(1);
    editor.edit();
    EXPECT_EQ(editor.state(), State::Editing);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// By default the fixture's current user is the administrator name. That user edits another
// teacher's row without any message, and cancel() shows nothing either. remove() asks one question
// that names the key, and answering yes deletes row 81 and moves the selection to 82.
TEST_P(ClassesRecordEditor, AdministratorEditsAndDeletesEveryRow) {
    addRow(QStringLiteral("81"), kOther, QStringLiteral("2025-01-02 00:00:00"));
    addRow(QStringLiteral("82"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    ASSERT_EQ(context.currentUser, QStringLiteral("管理者"));
    RecordEditor& editor = open();
    editor.edit();
    EXPECT_EQ(editor.state(), State::Editing);
    editor.cancel();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    dialogs.answers.enqueue(true);
    editor.remove();
    // The question is the only dialog, so deleting a row while others remain shows no follow-up
    // message.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text, pick("確定刪除『81』此班級", "確定刪除『81』此場次"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Question);
    EXPECT_EQ(keysInTable(), QStringList{QStringLiteral("82")});
    EXPECT_EQ(editor.entry().key, QStringLiteral("82"));
}

// When the question is answered no, remove() leaves the table untouched.
TEST_P(ClassesRecordEditor, DeleteAnsweredNoKeepsTheRow) {
    addRow(QStringLiteral("91"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor& editor = open();
    dialogs.answers.enqueue(false);
    editor.remove();
    EXPECT_EQ(keysInTable(), QStringList{QStringLiteral("91")});
}

// On an empty table, remove() only says there is nothing to delete and asks nothing. When it
// deletes the only row, it shows two dialogs, the question and then the all-deleted notice. It
// also blanks the fields and sets currentRow to -1.
TEST_P(ClassesRecordEditor, DeletingTheLastRowSaysSoAndEmptiesTheFields) {
    RecordEditor& editor = open();
    editor.remove();
    EXPECT_EQ(dialogs.last().text, pick("無班級資料可供刪除", "無場次資料可供刪除"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));

    addRow(QStringLiteral("95"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    // load() rereads the table, so a row inserted after the editor opened appears and becomes
    // current.
    editor.load();
    ASSERT_EQ(editor.entry().key, QStringLiteral("95"));
    dialogs.clear();
    dialogs.answers.enqueue(true);
    editor.remove();
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.last().text, pick("班級資料已全部刪除完畢", "場次資料已全部刪除完畢"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(editor.entry().key, QString());
    EXPECT_EQ(editor.entry().teacher, QString());
    EXPECT_EQ(editor.entry().maxClass, QString());
    EXPECT_EQ(editor.currentRow(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM %1").arg(table().table)), 0);
}

// On both passes, cancel() throws away the typed key and teacher and restores entry() from the
// still-selected row 1. The state returns to Browsing and the table stays the same.
TEST_P(ClassesRecordEditor, CancelReturnsToTheSavedRow) {
    addRow(QStringLiteral("01"), kOwner, QStringLiteral("2025-01-02 00:00:00"));
    addRow(QStringLiteral("02"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor& editor = open();
    editor.select(1);
    for (const bool adding : {true, false}) {
        // The first pass calls add() and the second calls edit(), so cancel is checked from both
        // modes.
        adding ? editor.add() : editor.edit();
        editor.setKey(QStringLiteral("77"));
        editor.setTeacher(QStringLiteral("someone"));
        editor.cancel();
        EXPECT_EQ(editor.state(), State::Browsing);
        EXPECT_EQ(editor.currentRow(), 1);
        EXPECT_EQ(editor.entry().key, QStringLiteral("02"));
        EXPECT_EQ(editor.entry().teacher, kOwner);
    }
    EXPECT_EQ(keysInTable(), (QStringList{"01", "02"}));
}

// Setting a key or teacher that contains a single quote shows a warning and strips every quote.
// The teacher case also emits changed once, so the window redisplays the stripped text. Text
// without quotes shows no dialog.
TEST_P(ClassesRecordEditor, SingleQuoteIsRefusedInKeyAndTeacher) {
    RecordEditor& editor = open();
    editor.add();
    // The spy starts after add(), so the count covers only the setTeacher call.
    QSignalSpy changed(&editor, &RecordEditor::changed);
    editor.setTeacher(QStringLiteral("O'Neil"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("不得輸入 ' 符號"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(editor.entry().teacher, QStringLiteral("ONeil"));
    EXPECT_EQ(changed.count(), 1) << "the window is told to show the cleaned text";

    dialogs.clear();
    editor.setKey(QStringLiteral("1'"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("不得輸入 ' 符號")});
    EXPECT_EQ(editor.entry().key, QStringLiteral("1"));

    dialogs.clear();
    editor.setKey(QStringLiteral("12"));
    editor.setTeacher(QStringLiteral("Neil"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tables, ClassesRecordEditor,
                         ::testing::Values(&RecordTable::classes(), &RecordTable::sessions()),
                         [](const auto& info) {
                             // Test names end in "Classes" or "Sessions" instead of a printed
                             // pointer value.
                             return info.param->hasMaxClass ? std::string("Classes")
                                                            : std::string("Sessions");
                         });

// What differs between the two windows.
class ClassesRecordDifferences : public ClassesFixture {};

// Key lookups for classes ignore case, so "INFO1" matches the stored "Info1".
TEST_F(ClassesRecordDifferences, ClassNamesCompareWithoutRegardToCase) {
    addClass(QStringLiteral("Info1"), kOther, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor editor(RecordTable::classes(), context, dialogs);
    editor.load();
    EXPECT_TRUE(editor.CheckClassName(QStringLiteral("INFO1")));
}

// Class keys keep any characters up to 10: the 12-character input keeps its first 10. Session keys
// drop non-digits before the length limit of 2 is applied, so "1a2" becomes "12" rather than "1".
// In both tables the maximum batch count keeps at most 2 characters, so "123" becomes "12".
TEST_F(ClassesRecordDifferences, KeyFieldsKeepTheirLengthLimits) {
    struct Case {
        const RecordTable* table;
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {&RecordTable::classes(), QStringLiteral("資訊一甲資訊一甲資訊一甲"),
         QStringLiteral("資訊一甲資訊一甲資訊")},
        {&RecordTable::classes(), QStringLiteral("a1b2"), QStringLiteral("a1b2")},
        {&RecordTable::sessions(), QStringLiteral("123"), QStringLiteral("12")},
        {&RecordTable::sessions(), QStringLiteral("1a2"), QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        RecordEditor editor(*c.table, context, dialogs);
        editor.load();
        editor.add();
        editor.setKey(c.typed);
        EXPECT_EQ(editor.entry().key, c.kept) << c.typed.toStdString();
        editor.setMaxClass(QStringLiteral("123"));
        EXPECT_EQ(editor.entry().maxClass, QStringLiteral("12"));
    }
    EXPECT_EQ(RecordTable::classes().keyMaxLength, 10);
    EXPECT_EQ(RecordTable::sessions().keyMaxLength, 2);
}

// acceptsKey shows its own dialog when it refuses a key. For classes, only the maximum batch count
// field is digits-only, and it warns. The class key and teacher accept letters. The session key is
// digits-only and uses a different message, title and information icon. A CJK numeral is refused
// there because it is not an ASCII digit.
TEST_F(ClassesRecordDifferences, DigitFieldsRefuseOtherKeysWithTheirMessages) {
    RecordEditor classes(RecordTable::classes(), context, dialogs);
    RecordEditor sessions(RecordTable::sessions(), context, dialogs);
    struct Case {
        RecordEditor* editor;
        Field field;
        int key;
        QString text;
        bool accepted;
        QString message;
        QString title;
        Dialogs::Icon icon;
    };
    // Accepted cases leave message, title and icon default-constructed, because nothing is
    // compared for them.
    const QString digitsOnly = QStringLiteral("不得輸入數字以外的字元");
    const QString sessionDigits = QStringLiteral("請輸入場次二碼數字");
    const Case cases[] = {
        {&classes, Field::MaxClass, Qt::Key_A, QStringLiteral("a"), false, digitsOnly,
         QStringLiteral("系統訊息"), Dialogs::Icon::Warning},
        {&classes, Field::MaxClass, Qt::Key_7, QStringLiteral("7"), true, {}, {}, {}},
        {&classes, Field::MaxClass, Qt::Key_Backspace, QStringLiteral("\b"), true, {}, {}, {}},
        {&classes, Field::MaxClass, Qt::Key_Return, QStringLiteral("\r"), true, {}, {}, {}},
        {&classes, Field::Key, Qt::Key_A, QStringLiteral("a"), true, {}, {}, {}},
        {&classes, Field::Teacher, Qt::Key_A, QStringLiteral("a"), true, {}, {}, {}},
        {&sessions, Field::Key, Qt::Key_X, QStringLiteral("x"), false, sessionDigits,
         QStringLiteral("輸入不為數字"), Dialogs::Icon::Information},
        {&sessions, Field::Key, Qt::Key_unknown, QStringLiteral("一"), false, sessionDigits,
         QStringLiteral("輸入不為數字"), Dialogs::Icon::Information},
        {&sessions, Field::Key, Qt::Key_0, QStringLiteral("0"), true, {}, {}, {}},
        {&sessions, Field::Key, Qt::Key_Backspace, QStringLiteral("\b"), true, {}, {}, {}},
        {&sessions, Field::Key, Qt::Key_Enter, QStringLiteral("\r"), true, {}, {}, {}},
        {&sessions, Field::Key, Qt::Key_Left, QString(), true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Dialogs are cleared for each case, so the size check sees only this key's dialog.
        dialogs.clear();
        EXPECT_EQ(c.editor->acceptsKey(c.field, c.key, c.text), c.accepted) << c.text.toStdString();
        if (c.accepted) {
            EXPECT_TRUE(dialogs.shown.isEmpty()) << c.text.toStdString();
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.last().text, c.message);
            EXPECT_EQ(dialogs.last().title, c.title);
            EXPECT_EQ(dialogs.last().icon, c.icon);
        }
    }
}

// After load, the newer class is current, and deleting it leaves the other class of the same
// teacher.
TEST_F(ClassesRecordDifferences, ClassDeleteRemovesTheNameOfThatTeacherOnly) {
    addClass(QStringLiteral("資一甲"), kOwner, QStringLiteral("2025-01-02 00:00:00"));
    addClass(QStringLiteral("資一乙"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor editor(RecordTable::classes(), context, dialogs);
    editor.load();
    dialogs.answers.enqueue(true);
    editor.remove();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM RemotClassTable")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ClassName FROM RemotClassTable")).toString(),
              QStringLiteral("資一乙"));
}

// Two session rows share both key and teacher. Only the current, newer one is deleted, so the
// older CreateDate remains and the delete did not take every row with that key.
TEST_F(ClassesRecordDifferences, AdministratorDeletesAnotherTeachersSession) {
    addSession(QStringLiteral("03"), kOther, QStringLiteral("2025-01-02 00:00:00"));
    addSession(QStringLiteral("03"), kOther, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor editor(RecordTable::sessions(), context, dialogs);
    editor.load();
    dialogs.answers.enqueue(true);
    editor.remove();
    // The chosen row goes, not its twin.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM RemotTestNumTable")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CreateDate FROM RemotTestNumTable")).toString(),
              QStringLiteral("2025-01-01 00:00:00"));
}

// The lookup of a name full of quotes matches no stored row. The delete removes only the current,
// newest row, so "other" is left.
TEST_F(ClassesRecordDifferences, ValuesWithQuotesReachTheTableAsBoundValues) {
    // Stored rows may hold anything; a delete by name must still hit exactly that row.
    addClass(QStringLiteral("x' OR '1'='1"), kOwner, QStringLiteral("2025-01-02 00:00:00"));
    addClass(QStringLiteral("other"), kOwner, QStringLiteral("2025-01-01 00:00:00"));
    RecordEditor editor(RecordTable::classes(), context, dialogs);
    editor.load();
    EXPECT_FALSE(editor.CheckClassName(QStringLiteral("' OR ''='")));
    dialogs.answers.enqueue(true);
    editor.remove();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ClassName FROM RemotClassTable")).toString(),
              QStringLiteral("other"));
}
