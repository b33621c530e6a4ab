#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The question catalogue (table AllDetial) that papers are composed from: one row per question,
// its number starting with the kind ("Access", "Excel", "PowerPoint", "Word"). Every statement
// throws SqlError when the database refuses it.
class QuestionCatalogue {
public:
    struct Question {
        QString number; // 題號
        QString fileNum;
        QString title; // 題目標題
        bool operator==(const Question&) const = default;
    };

    struct MergeCount {
        int added = 0;
        int updated = 0;
        int unchanged = 0;
    };

    // The entries of the questions whose number begins with `prefix` (any letter case), as the
    // composition window lists them: FileNum, one blank, title; in catalogue order.
    static QStringList entries(const QString& prefix);
    // Every question, in catalogue order.
    static QList<Question> all();
    // The form of a question number in which two numbers that the database takes for the same
    // are equal: its letters A-Z in lower case (the database's comparison ignores the case of
    // those letters only).
    static QString numberKey(const QString& number);
    // Adds one question without looking for its number, as part of the caller's transaction;
    // returns its row id.
    static qint64 add(const Question& question);
    // Adds the questions whose number is new and updates the others (number compared in any
    // letter case), all in one transaction: on failure nothing has changed.
    static MergeCount merge(const QList<Question>& questions);
};
