#pragma once

#include "logic/oa/QuestionCatalogue.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QString>
#include <QStringList>

#include <ostream>

// A fresh database with helpers for catalogue questions and composed papers, and scripted
// dialogs.
class OaFixture : public TestDatabase {
protected:
    void addQuestion(const QString& number, const QString& fileNum, const QString& title);
    // `count` questions of the kind: number kind + "01".., FileNum letter + "01".., title "題目N".
    void addQuestions(const QString& kind, int count);
    void addPaper(const QString& caption, const QString& kind, const QString& fileNum,
                  const QString& score, bool selected = false);
    // The text of a file written into the test's folder; returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes);

    ScriptedDialogs dialogs;
};

// Shows a question in a failed comparison as its three fields.
inline void PrintTo(const QuestionCatalogue::Question& question, std::ostream* out) {
    *out << question.number.toStdString() << "|" << question.fileNum.toStdString() << "|"
         << question.title.toStdString();
}

// Shows a text in a failed comparison as itself.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
