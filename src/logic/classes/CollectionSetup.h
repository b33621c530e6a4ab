#pragma once

#include "logic/classes/ResultFolders.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class AppContext;
class Dialogs;

// Starting a score collection: which subject, which class or session, whether leftover
// temporary scores go, and the result folders of a typing test. The choice is left in the
// AppContext for the monitoring and review windows.
class CollectionSetup {
public:
    CollectionSetup(AppContext& context, Dialogs& dialogs);

    // Reads the classes (or, for a typing test, the sessions) that can be chosen. False after
    // the no-row message: the dialog then closes.
    bool load();

    bool listsSessions() const;
    // The subject options belong to typing collections only.
    bool subjectsShown() const;
    bool subjectEnabled(int index) const;
    QString listCaption() const;
    const QStringList& items() const { return m_items; }

    // OK with the chosen subject option (-1 for none) and list text. True when the collection
    // is set up and the collection window follows; false keeps the dialog open.
    bool accept(int subjectIndex, const QString& selection);
    // What the last typing-test setup did to the result folders.
    const ResultFolders::Outcome& folders() const { return m_folders; }

    // The temporary table scores of a working kind are filed in; empty for an unknown kind.
    static QString temporaryTable(const QString& kind);

    static QString leftoverQuestion() {
        return QStringLiteral(
            "系統偵到到資料庫中有上次收錄的暫存成績存在，請問是否清除這些暫存成績");
    }
    static QString leftoverTitle() { return QStringLiteral("是否刪除"); }

private:
    bool isOfficeKind() const;
    // The visible sessions or classes this user may collect into. Throws SqlError.
    QVariantList readItems() const;
    // Asks before clearing scores left from an earlier collection; false (after saying why) when
    // the database refused.
    bool clearLeftovers(const QString& table, const QString& key, const QString& keyColumn);

    AppContext& m_context;
    Dialogs& m_dialogs;
    QStringList m_items;
    ResultFolders::Outcome m_folders;
};
