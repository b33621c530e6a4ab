#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The rows a review view reads from a temporary collection table: test scores from
// Temp_TestScore_Collection, practice scores from Temp_Homescore. A subject's rows are picked by
// their Keyin column (Chinese: every Keyin that is set and none of the other three); the view is
// restricted to one session (`TestNumB`, test) or one class batch (`ClassNameB`, practice), "*"
// meaning all. Every value is bound.
class ReviewQuery {
public:
    static QString table(bool testMode);
    // The columns of the review window's view, `Selected` first.
    static QStringList columns(bool testMode);

    // The window's opening view: test scores of all sessions ordered by session.
    static ReviewQuery opening(bool testMode, const QString& subject, const QString& scope);

    QString statement() const;
    const QVariantList& values() const { return m_values; }
    const QString& tableName() const { return m_table; }
    const QStringList& columnNames() const { return m_columns; }

private:
    QString m_table;
    QStringList m_columns;
    QStringList m_conditions;
    QVariantList m_values;
    QString m_order;
};
