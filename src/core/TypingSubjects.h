#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// The four typing subjects: their option captions, codes and result folders, and the SQL
// condition that picks a subject's rows out of a temporary collection table by its Keyin column.
class TypingSubjects {
public:
    struct Option {
        QString caption;
        QString code;
        QString folder; // under the data folder's "Test"
    };

    static constexpr int kNumeric = 2;

    // In option order: 0 Chinese, 1 English, 2 numeric, 3 Japanese.
    static const QList<Option>& options();
    // The code of an option index; empty for none (-1) or an unknown index.
    static QString codeAt(int index);
    // The result folder of a code; empty for an empty or unknown code.
    static QString folderOf(const QString& code);
    // Where returned result files of a subject go: its folder, compared without regard to case;
    // "CTest" for an empty or unknown code (such a score counts as Chinese).
    static QString returnFolderOf(const QString& code);

    // A condition for a WHERE clause, with its values to bind in `values()`; empty for an empty
    // code. Chinese is every row whose Keyin is set and not one of the other three, as in the
    // monitoring and review views (a row without Keyin belongs to no subject).
    static QString condition(const QString& code);
    static QVariantList values(const QString& code);
};
