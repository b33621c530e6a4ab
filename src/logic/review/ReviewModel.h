#pragma once

#include "grids/ColumnLayout.h"
#include "grids/ReviewQuery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>

#include <optional>

// The rows of a review view for the review window's grid and the duplicate seat editor. A view is
// read in two complete reads (no read stays open between events): the first screen's rows at
// once, every row on the next pass of the event loop, or as soon as a command needs them.
// `Selected` is the row's tick box; a tick is written to the table at once. Header clicks sort the
// rows in memory; the view can be narrowed to the rows of one seat number. In the seat editor the
// seat number (`TestNum`) is the one column that takes edits, digits only; every other column is
// locked.
class ReviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Use { Review, SeatEditing };

    explicit ReviewModel(Use use = Use::Review, QObject* parent = nullptr);

    // The rows read at once, enough for a screen.
    static constexpr int kFirstRows = 200;

    // Reads the rows of `query`; `grid` and `subject` give the columns their look. Throws
    // SqlError, leaving the model empty.
    void read(const ReviewQuery& query, ColumnLayout::Grid grid, const QString& subject);
    // Reads the rest of the view now if it is not read yet. Throws SqlError, leaving the model
    // empty.
    void finishReading();
    bool isComplete() const { return !m_pending; }
    const ReviewQuery& query() const { return m_query; }

    QString fieldName(int column) const;
    // The column of a field (any letter case); -1 when the view has none.
    int columnOf(const QString& field) const;
    ColumnLayout::Look look(int column) const;
    // The value of a field in a shown row; an invalid QVariant when the view has no such field.
    QVariant value(int row, const QString& field) const;
    qint64 rowKey(int row) const;
    // The keys of the shown rows, in order.
    QList<qint64> shownKeys() const;

    bool isTicked(int row) const;
    bool hasTickedRow() const;
    // Ticks or unticks every shown row in one transaction. Throws SqlError.
    void setAllTicked(bool ticked);

    // A header click: the first click on a column sorts it descending, the next ascending, and
    // so on. `Selected` and an empty view are ignored (false).
    bool sortByColumn(int column);
    QString sort() const { return m_sort; }

    // Shows only the rows whose seat number is exactly `seat`; read() shows every row again.
    void showOnlySeat(const QString& seat);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The rest of the view, for views and readers that fetch on demand; a failure is reported
    // through readFailed.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // What a seat number edit takes: one to four digits.
    static bool isSeatNumber(const QString& text);

signals:
    // A tick or a seat number could not be written; `reason` says what failed.
    void writeFailed(const QString& command, const QString& reason);
    // A seat number was written to the table.
    void seatChanged();
    // Reading the rest of the view on its own failed; the view is now empty.
    void readFailed(const QString& reason);

private:
    const QVariant& cell(int row, int column) const;
    // m_shown from m_rows: every row, or those of the one seat.
    void showShownRows();

    Use m_use;
    ReviewQuery m_query;
    ColumnLayout::Grid m_grid = ColumnLayout::Grid::ReviewTest;
    QString m_subject;
    QStringList m_fields;       // the view's columns, the row key not among them
    QList<QVariantList> m_rows; // each row ends with its key
    QList<int> m_shown;         // the rows shown, as positions in m_rows
    QString m_sort;
    std::optional<QString> m_onlySeat;
    bool m_pending = false;
    int m_reading = 0; // numbers the reads: the rest of an earlier read is never read
    int m_selected = -1;
    int m_seat = -1;
};
