#pragma once

#include "logic/oa/QuestionCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The question catalogue as a CSV file: a header row naming the columns 題號, FileNum and
// 題目標題 (in any order), then one question per row. Fields may be quoted; a quoted field holds
// commas, and a quote written twice. Files are read as UTF-8 (with or without a byte-order
// mark) or, when they are not UTF-8, as code page 950; they are written as UTF-8 with a
// byte-order mark, so spreadsheet programs open them with the Chinese intact.
class CatalogueCsv {
public:
    struct Failure {
        int line = 0; // the file's line where the faulty row starts; 0 for the whole file
        QString reason;
    };

    struct Parsed {
        QList<QuestionCatalogue::Question> questions;
        std::optional<Failure> failure;
        // Questions whose FileNum or title held a "," or "|", now the full-width "，" or "｜".
        int separatorsReplaced = 0;
    };

    // Every row is checked before anything is returned: one fault makes the whole file fail.
    // A composed paper lists its questions separated by "," and the dispatch sends a paper's
    // fields separated by "|", so neither may appear inside a FileNum or a title: they become
    // their full-width forms.
    static Parsed parse(const QByteArray& bytes);
    static QByteArray write(const QList<QuestionCatalogue::Question>& questions);
};
