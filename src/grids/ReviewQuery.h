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
    // The window's reload command: the opening view in table order.
    static ReviewQuery reload(bool testMode, const QString& subject, const QString& scope);
    // The test view read again after duplicate seat processing: the subject's own columns,
    // restricted to the session unless it is "*", highest score first.
    static ReviewQuery reread(const QString& subject, const QString& session);
    // What an import takes: every column of the ticked rows of the subject, best score first
    // (rows of equal score in the order they arrived).
    static ReviewQuery ticked(bool testMode, const QString& subject);
    // The same rows as this view with every column, in the import's order.
    ReviewQuery forImport() const;
    // The same rows in seat order: seat number (test), class and seat in the class (practice).
    ReviewQuery inSeatOrder() const;
    // The same rows and order with other columns (expressions allowed, `?` bound before the
    // view's own values).
    ReviewQuery selecting(const QStringList& columns) const;
    // The test view's columns of the rows with these keys (rowids), in the order of the keys'
    // table positions.
    static ReviewQuery testRows(const QList<qint64>& keys);

    // The window title of a review: "覆核中文測驗成績", "覆核英文練習成績", ...; "成績覆核" when
    // the subject is none of the four.
    static QString title(bool testMode, const QString& subject);

    QString statement() const;
    // The statement with each row's key (its rowid) read as one more column, `RowKey`, last;
    // rows the view's order leaves tied come in table order.
    QString keyedStatement() const;
    static QString keyColumn() { return QStringLiteral("RowKey"); }
    const QVariantList& values() const { return m_values; }
    const QString& tableName() const { return m_table; }
    const QStringList& columnNames() const { return m_columns; }
    bool isTestView() const;

private:
    static ReviewQuery subjectRows(bool testMode, const QString& subject);
    QString statementOf(const QStringList& columns) const;

    QString m_table;
    QStringList m_columns;
    QStringList m_conditions;
    QVariantList m_values;
    QString m_order;
};
