#pragma once

#include "core/AppContext.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QAbstractItemModel>

// A fresh database with rows for the monitoring views: collected test and practice scores and
// student PC rows.
class ViewsFixture : public TestDatabase {
protected:
    void SetUp() override;

    // A collected test score: seat number (its first two digits are the session), paper number,
    // score and name.
    void addTestScore(const QString& testNum, const QString& tno, double score,
                      const QString& name = QStringLiteral("學生"),
                      const QString& err = QStringLiteral("1"));
    // A collected practice score.
    void addPracticeScore(const QString& classNameB, const QString& keyin, const QString& tno,
                          double average, const QString& name = QStringLiteral("學生"));
    // A student PC row.
    void addPc(const QString& ip, const QString& name, int classNum,
               const QString& testNum = QString());

    // The values of one column of a model, row by row (every row fetched).
    static QStringList column(QAbstractItemModel& model, const QString& field);

    AppContext context;
    ScriptedDialogs dialogs;
};
