#pragma once

#include "core/AppContext.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QString>

// A fresh database with helpers to put class, session and score rows in it, an AppContext whose
// data folder is the test's, and scripted dialogs.
class ClassesFixture : public TestDatabase {
protected:
    void SetUp() override;

    void addClass(const QString& name, const QString& teacher, const QString& createDate,
                  int maxClass = 5, const QString& visible = QStringLiteral("是"));
    void addSession(const QString& number, const QString& teacher, const QString& createDate,
                    const QString& visible = QStringLiteral("是"));
    // A typing practice score filed under a class, and a typing test score under a session.
    void addPracticeScore(const QString& className, const QVariant& keyin);
    void addTestScore(const QString& session, const QVariant& keyin);

    AppContext context;
    ScriptedDialogs dialogs;
};
