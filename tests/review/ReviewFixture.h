#pragma once

#include "core/AppContext.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// A fresh database with collected test and practice scores to review, an AppContext whose data
// folder is the test's and whose drive folder is a folder of its own, and scripted dialogs.
class ReviewFixture : public TestDatabase {
protected:
    void SetUp() override;

    struct TestScore {
        QString name = QStringLiteral("王小明");
        QString id = QStringLiteral("A123456789");
        QString testNum = QStringLiteral("0105");
        QString session = QStringLiteral("01");
        QVariant score = 80;
        QString keyin = QStringLiteral("倉頡");
        QString tno = QStringLiteral("CHN0001");
        QString err = QStringLiteral("2");
    };
    struct PracticeScore {
        QString name = QStringLiteral("林小華");
        QString id = QStringLiteral("B223456789");
        QString className = QStringLiteral("資一甲");
        int classNum = 5;
        QString batch = QStringLiteral("資一甲"); // ClassNameB
        QVariant average = 40;
        QString keyin = QStringLiteral("倉頡");
        QString tno = QStringLiteral("CHN0101");
    };

    // The new row's key (rowid).
    qint64 addTestScore(const TestScore& score);
    qint64 addPracticeScore(const PracticeScore& score);
    // The ticked rowids of a temporary table.
    QList<qint64> tickedRows(const QString& table);
    // Every row of a table as field → value, in rowid order.
    QList<QVariantMap> rowsOf(const QString& table);
    QString driveDir() const { return m_drive.path(); }
    QByteArray readFile(const QString& path) const;

    AppContext context;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_drive;
};
