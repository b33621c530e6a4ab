/*
 * Runs a browse-and-edit form over one record table, with the rows in m_model and the form's
 * fields in m_entry. While browsing, select(), add(), edit() and remove() move between rows or
 * begin a change. add() and edit() switch to Editing, which only save() or cancel() can leave. The
 * setters clean what the teacher types and emit changed() when the text had to be altered. Saving
 * writes to the database first and then updates the model in place, without reading the table
 * again.
 */
#include "logic/classes/RecordEditor.h"

#include "store/Sql.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/classes/EntryKeys.h"
#include "store/QuoteCheck.h"

namespace {
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
} // namespace

RecordEditor::RecordEditor(const RecordTable& table, AppContext& context, Dialogs& dialogs,
                           QObject* parent)
    : QObject(parent), m_table(table), m_context(context), m_dialogs(dialogs),
      m_model(table, this) {}

void RecordEditor::load() {
    reloadRows();
    m_state = State::Browsing;
    m_mode = Mode::None;
    showCurrentOrFirst(0);
    emit changed();
}

bool RecordEditor::reloadRows() {
    // Reports a failed reading and returns false. Callers go on with whatever rows the model then
    // holds.
    if (const Failure failure = m_model.reload()) {
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + *failure);
        return false;
    }
    return true;
}

void RecordEditor::showCurrentOrFirst(int row) {
    // A row out of range falls back to the first. With no rows the current row is -1, and
    // SetData() leaves the form's fields as they were.
    if (m_model.isEmpty())
        m_currentRow = -1;
    else
        m_currentRow = (row >= 0 && row < m_model.rowCount()) ? row : 0;
    SetData();
}

void RecordEditor::SetData() {
    if (m_currentRow < 0 || m_currentRow >= m_model.rowCount())
        return;
    const RecordListModel::Record& record = m_model.record(m_currentRow);
    m_entry.key = record.key;
    m_entry.teacher = record.teacher;
    if (m_table.hasMaxClass)
        m_entry.maxClass = record.maxClass.isNull() ? QString() : record.maxClass.toString();
    // Only 是 and 否 set the tick box. Any other stored value leaves it as it was.
    if (record.visible == kYes)
        m_entry.visible = true;
    else if (record.visible == kNo)
        m_entry.visible = false;
}

// True when the key already exists in this editor's table.
bool RecordEditor::CheckClassName(const QString& name) const {
    return Sql::firstRow(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                             .arg(m_table.table, m_table.keyColumn),
                         {name})
        .has_value();
}

void RecordEditor::addClass(const QString& name, const QString& teacher, const QDate& date,
                            int maxClass) {
    // Writes a new class row with the tick on, straight to RemotClassTable whatever table this
    // editor holds, and leaves the model as it is.
    Sql::exec(QStringLiteral("INSERT INTO RemotClassTable "
                             "(ClassName, IsVisable, Teacher, CreateDate, MaxClass) "
                             "VALUES (?, ?, ?, ?, ?)"),
              {name, kYes, teacher, recordDate(date), maxClass});
}

void RecordEditor::select(int row) {
    // Ignored while editing, so a row change cannot replace typed text, and ignored for the row
    // already shown.
    if (m_state != State::Browsing || row < 0 || row >= m_model.rowCount() || row == m_currentRow)
        return;
    m_currentRow = row;
    SetData();
    emit changed();
}

bool RecordEditor::ownsCurrentRow() const {
    // The administrator may change any row. Other users may change only rows whose Teacher is
    // exactly their name.
    return m_context.currentUser == AppContext::administrator() ||
           m_model.record(m_currentRow).teacher == m_context.currentUser;
}

void RecordEditor::add() {
    if (m_state != State::Browsing)
        return;
    // The bookmark is the row cancel() returns to, or 0 when there is no row.
    m_bookmark = m_currentRow >= 0 ? m_model.record(m_currentRow).rowId : 0;
    m_state = State::Editing;
    m_mode = Mode::Add;
    m_entry.key.clear();
    m_entry.teacher = m_context.currentUser;
    m_entry.visible = true;
    m_entry.maxClass.clear();
    emit changed();
    emit focusRequested(Field::Key);
}

void RecordEditor::edit() {
    // Without a row there is nothing to edit.
    if (m_state != State::Browsing || m_currentRow < 0)
        return;
    if (!ownsCurrentRow()) {
        m_dialogs.information(m_table.editRefused, editRefusedTitle());
        return;
    }
    const RecordListModel::Record& record = m_model.record(m_currentRow);
    m_bookmark = record.rowId;
    m_state = State::Editing;
    m_mode = Mode::Edit;
    // Only key and teacher are copied again. Visibility and MaxClass already hold the row's values
    // from SetData().
    m_entry.key = record.key;
    m_entry.teacher = record.teacher;
    emit changed();
}

void RecordEditor::remove() {
    if (m_state != State::Browsing)
        return;
    if (m_currentRow < 0) {
        m_dialogs.information(m_table.nothingToDelete);
        return;
    }
    if (!ownsCurrentRow()) {
        m_dialogs.information(m_table.deleteRefused, deleteRefusedTitle());
        return;
    }
    if (!m_dialogs.question(QStringLiteral("確定刪除『") + m_entry.key +
                                m_table.confirmDeleteSuffix,
                            Dialogs::defaultTitle(), Dialogs::Icon::Question))
        return;

    try {
        // Deleting by key and teacher removes every row that matches both, not only the row shown.
        if (m_table.deleteByKeyAndTeacher)
            Sql::exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND Teacher = ?")
                          .arg(m_table.table, m_table.keyColumn),
                      {m_entry.key, m_entry.teacher});
        else
            Sql::exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table.table),
                      {m_model.record(m_currentRow).rowId});
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料刪除失敗：") + error.text());
        return;
    }

    const bool read = reloadRows();
    showCurrentOrFirst(0);
    // The emptied form is cleared here because showCurrentOrFirst() leaves the fields alone when
    // there are no rows. After a failed reading nothing is cleared.
    if (read && m_model.isEmpty()) {
        m_dialogs.information(m_table.allDeleted);
        m_entry.key.clear();
        m_entry.teacher.clear();
        m_entry.maxClass.clear();
    }
    emit changed();
}

bool RecordEditor::save() {
    if (m_state != State::Editing)
        return false;
    const auto refuse = [this](const QString& text, Field field) {
        m_dialogs.warning(text);
        emit focusRequested(field);
        return false;
    };
    // Checks run in form order (key, teacher, MaxClass), and each refusal moves the focus to the
    // field that failed.
    if (m_entry.key.isEmpty())
        return refuse(keyRequiredMessage(), Field::Key);
    if (m_entry.teacher.isEmpty())
        return refuse(teacherRequiredMessage(), Field::Teacher);
    if (m_table.hasMaxClass && m_entry.maxClass.isEmpty())
        return refuse(maxClassRequiredMessage(), Field::MaxClass);
    RecordListModel::Record record;
    // An edit starts from the stored record so its rowid is kept for the UPDATE.
    if (m_mode == Mode::Edit)
        record = m_model.record(m_currentRow);
    try {
        // The duplicate check applies to new rows only. An edit may keep or change the key
        // unchecked.
        if (m_mode == Mode::Add && CheckClassName(m_entry.key))
            return refuse(m_table.duplicate, Field::Key);
        writeEntry(record);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料儲存失敗：") + error.text());
        return false;
    }
    // The model takes the written record directly, so rows changed elsewhere appear only after the
    // next load().
    if (m_mode == Mode::Add)
        m_currentRow = m_model.append(record);
    else
        m_model.replace(m_currentRow, record);

    m_dialogs.information(QStringLiteral("『") + m_entry.key + m_table.savedSuffix);
    m_state = State::Browsing;
    m_mode = Mode::None;
    emit changed();
    return true;
}

void RecordEditor::writeEntry(RecordListModel::Record& record) {
    record.key = m_entry.key;
    record.teacher = m_entry.teacher;
    // CreateDate is set to today, or to m_fixedToday when it is valid, on every save, edits
    // included.
    record.createDate = recordDate(m_fixedToday.isValid() ? m_fixedToday : QDate::currentDate());
    record.visible = m_entry.visible ? kYes : kNo;
    if (m_table.hasMaxClass)
        record.maxClass = m_entry.maxClass.toInt();

    QStringList columns{m_table.keyColumn, QStringLiteral("Teacher"), QStringLiteral("CreateDate"),
                        QStringLiteral("IsVisable")};
    QVariantList values{record.key, record.teacher, record.createDate, record.visible};
    if (m_table.hasMaxClass) {
        columns << QStringLiteral("MaxClass");
        values << record.maxClass;
    }

    if (m_mode == Mode::Add) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        record.rowId = Sql::insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(m_table.table, columns.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", "))),
                                   values);
        return;
    }
    // Joining with " = ?, " and appending the last " = ?" gives "ClassName = ?, Teacher = ?" for
    // {ClassName, Teacher}. The rowid value goes last.
    Sql::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(m_table.table, columns.join(QStringLiteral(" = ?, "))),
              values + QVariantList{record.rowId});
}

void RecordEditor::cancel() {
    if (m_state != State::Editing)
        return;
    // With no rows the table is read again. Otherwise the current row returns to the bookmarked
    // row if it still exists, and SetData() drops the unsaved edits.
    if (m_model.isEmpty()) {
        reloadRows();
        showCurrentOrFirst(0);
    } else {
        const int row = m_model.rowOf(m_bookmark);
        if (row >= 0)
            m_currentRow = row;
        SetData();
    }
    m_state = State::Browsing;
    m_mode = Mode::None;
    emit changed();
}

QString RecordEditor::withoutQuotes(const QString& text) {
    // When store::quoteCheck refuses the text, the teacher is warned and every apostrophe is
    // removed.
    if (store::quoteCheck(text))
        return text;
    m_dialogs.warning(quoteRefusedMessage());
    QString clean = text;
    clean.remove(QLatin1Char('\''));
    return clean;
}

QString RecordEditor::fitKey(const QString& text) const {
    // A digits-only key keeps only its digits first, and the result is then cut to keyMaxLength.
    return (m_table.keyDigitsOnly ? entrykeys::digitsOf(text) : text).left(m_table.keyMaxLength);
}

void RecordEditor::setKey(const QString& text) {
    const QString clean = fitKey(withoutQuotes(text));
    m_entry.key = clean;
    // changed() is emitted only when cleaning altered the text, so the form shows what was kept.
    if (clean != text)
        emit changed();
}

void RecordEditor::setTeacher(const QString& text) {
    const QString clean = withoutQuotes(text);
    m_entry.teacher = clean;
    if (clean != text)
        emit changed();
}

void RecordEditor::setMaxClass(const QString& text) {
    m_entry.maxClass = entrykeys::digitsOf(text).left(kMaxClassLength);
    if (m_entry.maxClass != text)
        emit changed();
}

void RecordEditor::setVisible(bool visible) {
    m_entry.visible = visible;
}

bool RecordEditor::acceptsKey(Field field, int key, const QString& text) {
    // Teacher fields and free-text keys accept every key. The digit rule applies only to MaxClass
    // and to digits-only keys.
    if (field == Field::Teacher || (field == Field::Key && !m_table.keyDigitsOnly))
        return true;
    if (entrykeys::digitFieldAccepts(key, text))
        return true;
    // A refused key is explained by a message that depends on the field.
    if (field == Field::MaxClass)
        m_dialogs.warning(maxClassDigitsMessage());
    else
        m_dialogs.message(sessionDigitsMessage(), sessionDigitsTitle(), Dialogs::Icon::Information);
    return false;
}
