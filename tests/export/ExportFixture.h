#pragma once

#include "logic/export/ExportTable.h"
#include "ScriptedDialogs.h"
#include "store/Settings.h"
#include "TestDatabase.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A fresh database, a drive folder and a folder for exported files, and views to export: rows
// with the columns and captions of the review window's test or practice view.
class ExportFixture : public TestDatabase {
protected:
    void SetUp() override;

    // The review window's view of `subject`, without rows.
    static ExportTable view(bool testMode, const QString& subject);
    // A test view row in the view's column order: StuName, TestNum, TestNumB, Tno, Score1, Err1,
    // Score2, Err2, Score, Err, SubtractScore, Keyin, TestDay, UploadDay, ID.
    static ExportTable::Row testRow(const QVariantList& values, bool ticked);
    // Stores the row in Temp_TestScore_Collection, ticked or not.
    void storeTestRow(const ExportTable::Row& row);

    QString outPath(const QString& name) const { return m_out.filePath(name); }
    QString drivePath(const QString& name) const { return m_drive.filePath(name); }
    static QByteArray readFile(const QString& path);
    // The lines of an RPT file, unscrambled and decoded; the file's lines must end with CR LF.
    static QStringList unscrambledLines(const QString& path);
    int tickedRows(const QString& table);

    ScriptedDialogs dialogs;
    Settings settings;

private:
    QTemporaryDir m_out;
    QTemporaryDir m_drive;
};
