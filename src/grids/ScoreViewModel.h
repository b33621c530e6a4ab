#pragma once

#include "grids/ColumnLayout.h"
#include "store/SqlReader.h"
#include "store/SqlRowsModel.h"

#include <QVariantList>

class AppContext;

// The rows of one collection table that a score grid shows: the view's fields under a filter,
// ordered by the view's order or by the teacher's header click. `Selected` is the row's tick box
// and the only column the grid edits. Captions, widths and hidden columns follow ColumnLayout.
class ScoreViewModel : public SqlRowsModel {
    Q_OBJECT
public:
    struct Filter {
        QString where; // "" or " where ..." with ? for every value
        QVariantList values;
        QString order; // the view's own order, without "order by"
    };

    // `fields`: the view's field list; `sumColumn`: a number column that changes when a score is
    // filed again (for noticing changes without re-reading the rows).
    ScoreViewModel(const AppContext& context, QString table, QString fields,
                   ColumnLayout::Grid grid, QString sumColumn, QObject* parent = nullptr);

    const QString& table() const { return m_table; }
    const Filter& filter() const { return m_filter; }

    // Reads the rows under this filter, in the view's order (a header sort is dropped).
    // Throws SqlError; the model is then left unbound.
    void show(const Filter& filter);
    // The grid shows nothing until the next show().
    void unbind();
    bool isBound() const { return m_bound; }
    // Reads the rows again with the same filter and sort. Throws SqlError.
    void requery();
    // Reads the rows again only when the table changed since the last reading; true when it did.
    bool requeryIfChanged();
    // What requeryIfChanged() reads, for a reading made elsewhere (SqlReader): the table's
    // fingerprint, then the rows; none when the model is not bound.
    QList<SqlReader::Query> refreshQueries() const;
    // The rows read for `queries`: shown when the model still reads what they ask for and the
    // table changed since the last reading; true when shown.
    bool takeRefresh(const QList<SqlReader::Query>& queries, const QList<SqlRows>& rows);
    // Counts the readings made here (not the ones taken): a reading made elsewhere before the
    // count moved is older than the rows shown and is not to be taken.
    quint64 readingsHere() const { return m_readingsHere; }

    // A click on a column header: the first click sorts descending, the next ascending, and so
    // on. `Selected`, a column without a field and an empty view are ignored (false).
    bool sortByColumn(int column);
    QString sort() const { return m_sort; }
    // The sort that follows `current` when the header of `field` is clicked.
    static QString nextSort(const QString& current, const QString& field);

    ColumnLayout::Look look(int column) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The rows were read again. `newView`: by show() or a header sort, so the grid lays its
    // columns out again; otherwise the teacher's column widths stay.
    void reread(bool newView);

private:
    void read(bool newView);
    void showRows(SqlRows rows, bool newView);
    SqlReader::Query rowsQuery() const;
    SqlReader::Query fingerprintQuery() const;
    QString fingerprint() const;
    static QString fingerprintOf(const QVariantList& row);
    void applyCaptions();

    const AppContext& m_context;
    QString m_table;
    QString m_fields;
    ColumnLayout::Grid m_grid;
    QString m_sumColumn;
    Filter m_filter;
    QString m_sort;
    QString m_fingerprint;
    quint64 m_readingsHere = 0;
    bool m_bound = false;
    int m_selectedColumn = -1;
    int m_keyColumn = -1;
};
