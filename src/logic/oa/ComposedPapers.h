#pragma once

#include "store/SqlRows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The composed papers (table OAGRP), one row per paper. `FileNum`, `FileNo` and `Score` are
// parallel comma lists, one item per question, in paper order. Every statement throws SqlError
// when the database refuses it.
class ComposedPapers {
public:
    struct Paper {
        qint64 rowId = 0;
        QString caption; // the paper number, e.g. "W03-0001"
        QString fileNum; // the questions as listed: catalogue number, blank, title
        QString fileNo;  // the first three characters of each question
        QString score;
        QString kind; // AP
        QString addDate;
    };

    // AddDate is written as text in this form; the dispatch console sends it on unchanged.
    static QString dateFormat() { return QStringLiteral("yyyy/MM/dd HH:mm:ss"); }

    static bool tableExists();
    // True when a paper has this number, compared as the database compares text (any case).
    static bool hasCaption(const QString& caption);
    // Stores a new paper from its question entries and score texts, unmarked for dispatch.
    static void add(const QString& caption, const QString& kind, const QStringList& entries,
                    const QStringList& scores, const QDateTime& when);
    // Every paper, ordered by kind (and by age within a kind).
    static QList<Paper> all();
    static void correct(qint64 rowId, const QString& caption, const QString& score);
    static void remove(qint64 rowId);
    // No paper stays marked for the next dispatch.
    static void clearSelection();

    // The dispatch console's grid: the papers of one kind with their mark for dispatch, columns
    // rowid, Selected, Caption, FileNum, FileNo, Score, AP, AddDate. `orderBy` is one of those
    // columns (anything else keeps the order of composition), ascending unless `descending`.
    static SqlRows ofKind(const QString& kind, const QString& orderBy = QString(),
                          bool descending = false);
    // Marks one paper for dispatch, or takes the mark away.
    static void setSelected(qint64 rowId, bool selected);
    // The papers marked for dispatch, in the order of composition.
    static QList<Paper> selected();

    // The items of a comma list; none for an empty text.
    static QStringList items(const QString& list);
};
