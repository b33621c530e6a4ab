#pragma once

#include "logic/monitor/SeatStates.h"
#include "store/SqlReader.h"
#include "store/SqlRowsModel.h"

#include <QHash>
#include <QSet>

// The student PC list ("select * from survora order by TestNum") for the monitoring grids, with
// readable captions. Each row is coloured by its seat state, as on the seat board. True/false
// columns show a word pair of their own ("連線"/"離線", "禁用"/"可用", ...), so two such columns
// side by side cannot be mistaken for each other; the selection mark is a check box the teacher
// ticks to choose the PCs a command goes to.
class SurvoraModel : public SqlRowsModel {
    Q_OBJECT
public:
    explicit SurvoraModel(QObject* parent = nullptr);

    // Reads the rows again. Throws SqlError; the rows shown stay as they were.
    virtual void refresh();
    // What refresh() reads, for a reading made elsewhere (SqlReader), and showing its rows.
    static SqlReader::Query refreshQuery();
    void showRows(SqlRows rows);
    // Suggested width of a column in pixels.
    static int columnWidth(const QString& column);
    // Columns a grid does not show (the row key).
    virtual bool isHiddenColumn(const QString& column) const;
    // The row key (rowid) read with the list.
    static QString rowKeyColumn() { return QStringLiteral("RowKey"); }
    // The seat and state of a row as read.
    const seatstates::RowSeat& rowSeat(int row) const { return m_seats.at(row); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The teacher changed a row through the grid; the table has been read again.
    void edited();

protected:
    // Reads `sql` (no bound values) and sets the captions.
    void load(const QString& sql);
    // Text cells the teacher may edit (none here).
    virtual bool isEditableText(const QString& column) const;
    // Writes one edited cell; throws SqlError, or std::invalid_argument for a value the cell
    // does not take.
    virtual void write(int row, const QString& column, const QVariant& value);

private:
    // The words a true/false column shows, by column.
    QHash<int, std::pair<QString, QString>> m_truthColumns;
    QList<seatstates::RowSeat> m_seats;
    QSet<int> m_centeredColumns;
    int m_selectedColumn = -1;
};
