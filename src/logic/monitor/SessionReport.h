#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The printed list of the monitoring window (`Command10`): the rows of the student PC table in
// seat-number order. Section 1 is the heading, section 2 closes the list with the row count
// (its label `label3`).
struct SessionReport {
    QString title;
    QString subtitle; // school and printing time
    QStringList headers;
    QList<QStringList> rows;

    // The text of `label3` in section 2.
    QString countLabel() const;

    // Reads the student PC table; throws SqlError.
    static SessionReport load(const QString& schoolName, const QString& printedAt);
    static QString emptyMessage() { return QStringLiteral("沒有任何學生資料可供列印"); }
};
