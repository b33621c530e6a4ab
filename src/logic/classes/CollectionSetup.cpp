/*
 * Drives the setup dialog for a score collection. load() fills the list the teacher picks from.
 * accept() writes the choice into the AppContext, clears leftover temporary scores if the teacher
 * agrees, and, for a typing test, prepares the result folders. The working kind in
 * m_context.mode.subMode decides every branch: typing tests list sessions, the other kinds list
 * classes, and the office kinds show no subjects. Each failing step reports itself in a dialog and
 * returns false.
 */
#include "logic/classes/CollectionSetup.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/TypingSubjects.h"
#include "logic/shell/AutomaticBackups.h"
#include "records/CollectionTables.h"
#include "store/Sql.h"

namespace {
const QString kTypingTest = QStringLiteral("Keyin_Test");
const QString kTypingTraining = QStringLiteral("Keyin_Train");
const QString kShown = QStringLiteral("是");

QStringList texts(const QVariantList& values) {
    QStringList list;
    for (const QVariant& value : values)
        list << value.toString();
    return list;
}

// Joins the conditions into a where clause, e.g. {"a = ?", "b = ?"} gives " WHERE a = ? AND b =
// ?". No conditions give an empty string.
QString where(const QStringList& conditions) {
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}
} // namespace

CollectionSetup::CollectionSetup(AppContext& context, Dialogs& dialogs)
    : m_context(context), m_dialogs(dialogs) {}

// Maps each working kind to its temporary score table. Any other kind gets no table, and accept()
// then skips the leftover check.
QString CollectionSetup::temporaryTable(const QString& kind) {
    if (kind == kTypingTraining)
        return QStringLiteral("Temp_Homescore");
    if (kind == kTypingTest)
        return QStringLiteral("Temp_TestScore_Collection");
    if (kind == QStringLiteral("OA_Train"))
        return QStringLiteral("Temp_STD_SCORE_Collection");
    if (kind == QStringLiteral("OA_Test"))
        return QStringLiteral("Temp_STD_TestScore_Collection");
    return {};
}

bool CollectionSetup::isOfficeKind() const {
    return m_context.mode.subMode == QStringLiteral("OA_Train") ||
           m_context.mode.subMode == QStringLiteral("OA_Test");
}

bool CollectionSetup::listsSessions() const {
    return m_context.mode.subMode == kTypingTest;
}

bool CollectionSetup::subjectsShown() const {
    return !isOfficeKind();
}

bool CollectionSetup::subjectEnabled(int index) const {
    if (index < 0 || index >= TypingSubjects::options().size())
        return false;
    // The numeric subject option is turned off for typing practice only. An index outside the
    // options is never enabled.
    return !(index == TypingSubjects::kNumeric && m_context.mode.subMode == kTypingTraining);
}

QString CollectionSetup::listCaption() const {
    return listsSessions() ? QStringLiteral("請選擇收錄場次") : QStringLiteral("請選擇收錄班級");
}

bool CollectionSetup::load() {
    m_items.clear();
    try {
        // A database error ends loading with a message and leaves the list empty.
        m_items = texts(readItems());
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + error.text());
        return false;
    }
    // An empty list is reported with a message naming what must be created first, sessions or
    // classes.
    if (listsSessions()) {
        if (m_items.isEmpty()) {
            m_dialogs.information(QStringLiteral("未建立可供收錄的場次，請先建立新場次"));
            return false;
        }
        return true;
    }
    if (m_items.isEmpty()) {
        m_dialogs.information(QStringLiteral("未建立可供收錄的班級，請先建立新班級"));
        return false;
    }
    return true;
}

QVariantList CollectionSetup::readItems() const {
    if (listsSessions())
        return Sql::column(QStringLiteral("SELECT TestNum FROM RemotTestNumTable "
                                          "WHERE IsVisable = ? ORDER BY TestNum"),
                           {kShown});
    // Only a user named "administrator" (any case) sees every teacher's classes.
    if (m_context.currentUser.toUpper() == QStringLiteral("ADMINISTRATOR"))
        return Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable "
                                          "WHERE IsVisable = ? ORDER BY ClassName"),
                           {kShown});
    // Other users see only visible classes whose Teacher equals the current user's name exactly.
    return Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable "
                                      "WHERE Teacher = ? AND IsVisable = ? ORDER BY ClassName"),
                       {m_context.currentUser, kShown});
}

bool CollectionSetup::accept(int subjectIndex, const QString& selection) {
    // The folder outcome is reset first, so folders() never reports an earlier setup after a
    // failed or class-based one.
    m_folders = ResultFolders::Outcome();
    // A disabled or absent option (-1) leaves the subject empty, and the review window gets the
    // same subject.
    m_context.collection.subject =
        subjectEnabled(subjectIndex) ? TypingSubjects::codeAt(subjectIndex) : QString();
    m_context.review.subject = m_context.collection.subject;
    if (listsSessions()) {
        if (selection.isEmpty()) {
            m_dialogs.information(QStringLiteral("請選擇收錄的場次"));
            return false;
        }
        m_context.collection.session = selection;
        m_context.collection.savedSession = selection;
        m_context.review.session = selection;
    } else {
        if (selection.isEmpty()) {
            m_dialogs.information(QStringLiteral("請選擇收錄的班級"));
            return false;
        }
        m_context.collection.className = selection;
        m_context.review.className = selection;
    }

    const QString table = temporaryTable(m_context.mode.subMode);
    // The choice is already stored in the AppContext when this check runs, so a failure here
    // returns false with the choice still recorded.
    if (!table.isEmpty() && !clearLeftovers(table, selection,
                                            listsSessions() ? QStringLiteral("TestNumB")
                                                            : QStringLiteral("ClassNameB")))
        return false;

    if (listsSessions()) {
        m_folders = ResultFolders::prepare(m_context.settings.dataDir, m_context.collection.subject,
                                           selection);
        if (!m_folders.ok) {
            m_dialogs.critical(QStringLiteral("無法建立測驗檔案資料夾：") + m_folders.failedPath);
            return false;
        }
    }
    return true;
}

bool CollectionSetup::clearLeftovers(const QString& table, const QString& key,
                                     const QString& keyColumn) {
    // Office scores are looked for by class alone and cleared as a whole table; typing scores
    // are looked for by subject and class or session, and cleared for the whole subject.
    QStringList subject;
    QVariantList subjectValues;
    // An empty subject adds no condition, so the check then looks at the class or session alone.
    if (!isOfficeKind() && !m_context.collection.subject.isEmpty()) {
        subject << TypingSubjects::condition(m_context.collection.subject);
        subjectValues = TypingSubjects::values(m_context.collection.subject);
    }
    try {
        // The key condition is always added, so the where clause is never empty. The subject's
        // values come first and the key last, matching the order of the ? marks.
        const bool leftover =
            Sql::firstRow(
                QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1")
                    .arg(table, where(subject + QStringList{keyColumn + QStringLiteral(" = ?")})),
                subjectValues + QVariantList{key})
                .has_value();
        // Finding nothing, declining the question, or a backup step that returns false all keep
        // the rows and still let the setup go on.
        if (!leftover ||
            !m_dialogs.question(leftoverQuestion(), leftoverTitle(), Dialogs::Icon::Question))
            return true;
        if (!AutomaticBackups::beforeClearing(m_context.settings, m_dialogs))
            return true;
        CollectionTables::deleteRows(table, subject.join(QStringLiteral(" AND ")), subjectValues);
    } catch (const SqlError& error) {
        // Any database error, in the check or in the deletion, keeps the dialog open after saying
        // why.
        m_dialogs.critical(QStringLiteral("無法清除已收錄的成績：") + error.text());
        return false;
    }
    return true;
}
