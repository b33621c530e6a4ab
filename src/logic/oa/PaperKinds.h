#pragma once

#include <QList>
#include <QString>

// The four kinds of office-software paper, each with its paper-number prefix, the most questions
// one paper may hold and the two messages that refuse more.
struct PaperKind {
    QString name;   // the AP value and the catalogue's question-number prefix: "Access", ...
    QString prefix; // what a paper number of this kind starts with: "A03-", ...
    int maxQuestions = 0;
    QString limitMessage;   // moving a question into a full paper
    QString tooManyMessage; // composing a paper that holds too many questions

    // In the order of the composition window's kind buttons: Access, Excel, PowerPoint, Word.
    static const QList<PaperKind>& all();
    // The kind of that name in any letter case; nullptr for another name.
    static const PaperKind* find(const QString& name);
    // The kind whose name begins `questionNumber` (any letter case); nullptr when none does.
    static const PaperKind* ofQuestion(const QString& questionNumber);
};
