#pragma once

#include "logic/classes/RecordListModel.h"
#include "logic/classes/RecordTable.h"

#include <QDate>
#include <QObject>
#include <QString>

class AppContext;
class Dialogs;

// The state and commands of the class and session windows: browsing the rows, adding or editing
// one in the entry fields, deleting, saving and cancelling, with every check and message. The
// window only mirrors `entry()` and `state()` after each `changed()`.
class RecordEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxClassLength = 2;

    enum class State { Browsing, Editing };
    enum class Mode { None, Add, Edit };
    enum class Field { Key, Teacher, MaxClass };
    Q_ENUM(Field)

    // The entry fields; `visible` is the first option ("是").
    struct Entry {
        QString key;
        QString teacher;
        QString maxClass;
        bool visible = true;
    };

    RecordEditor(const RecordTable& table, AppContext& context, Dialogs& dialogs,
                 QObject* parent = nullptr);

    const RecordTable& table() const { return m_table; }
    RecordListModel* model() { return &m_model; }
    State state() const { return m_state; }
    Mode mode() const { return m_mode; }
    // -1 when there are no rows.
    int currentRow() const { return m_currentRow; }
    const Entry& entry() const { return m_entry; }

    // Reads the rows (newest first), makes the first one current and shows it.
    void load();
    // Copies the current row into the entry fields; nothing happens without rows.
    void SetData();
    // True when any teacher's row already has that key. Throws SqlError.
    bool CheckClassName(const QString& name) const;
    // Adds a visible class of `teacher` created on `date` with `maxClass` batches; the review
    // target dialog adds the class a review creates this way. Throws SqlError.
    static void addClass(const QString& name, const QString& teacher, const QDate& date,
                         int maxClass);
    // The row chosen in the grid (browsing only).
    void select(int row);

    void add();
    void edit();
    void remove();
    // True when the row was written and the window is back to browsing.
    bool save();
    void cancel();

    // Field changes typed by the teacher. A single quote is refused with a message and dropped;
    // the window shows the cleaned text after `changed()`.
    void setKey(const QString& text);
    void setTeacher(const QString& text);
    void setMaxClass(const QString& text);
    void setVisible(bool visible);

    // Whether the field takes a key press; a refused key shows the field's message.
    bool acceptsKey(Field field, int key, const QString& text);

    // The day saves write into CreateDate; an invalid date (the default) means today.
    void setToday(const QDate& day) { m_fixedToday = day; }

    static QString keyRequiredMessage() { return QStringLiteral("系級簡稱欄位中必須有資料"); }
    static QString teacherRequiredMessage() { return QStringLiteral("授課教師欄位中必須有資料"); }
    static QString maxClassRequiredMessage() { return QStringLiteral("請設定最大梯次數"); }
    static QString quoteRefusedMessage() { return QStringLiteral("不得輸入 ' 符號"); }
    static QString maxClassDigitsMessage() { return QStringLiteral("不得輸入數字以外的字元"); }
    static QString sessionDigitsMessage() { return QStringLiteral("請輸入場次二碼數字"); }
    static QString sessionDigitsTitle() { return QStringLiteral("輸入不為數字"); }
    static QString editRefusedTitle() { return QStringLiteral("修改作業中止"); }
    static QString deleteRefusedTitle() { return QStringLiteral("刪除作業中止"); }

signals:
    void changed();
    void focusRequested(RecordEditor::Field field);

private:
    bool ownsCurrentRow() const;
    QString withoutQuotes(const QString& text);
    QString fitKey(const QString& text) const;
    // Adds or updates the row of the entry. Throws SqlError.
    void writeEntry(RecordListModel::Record& record);
    // Reads the rows again; false, and the teacher told, when they cannot be read.
    bool reloadRows();
    void showCurrentOrFirst(int row);

    const RecordTable& m_table;
    AppContext& m_context;
    Dialogs& m_dialogs;
    RecordListModel m_model;
    State m_state = State::Browsing;
    Mode m_mode = Mode::None;
    int m_currentRow = -1;
    qint64 m_bookmark = 0; // row id of the row to return to; 0 for none
    Entry m_entry;
    QDate m_fixedToday;
};
