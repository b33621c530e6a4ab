#pragma once

#include "store/SqlRowsModel.h"

#include <QSet>

// The student PC list ("select * from survora order by TestNum") for the monitoring grids, with
// readable captions. True/false columns show "○" / "Ｘ"; the selection mark is a check box the
// teacher ticks to choose the PCs a command goes to.
class SurvoraModel : public SqlRowsModel {
    Q_OBJECT
public:
    explicit SurvoraModel(QObject* parent = nullptr);

    // Reads the rows again. Throws SqlError; the rows shown stay as they were.
    virtual void refresh();
    // Suggested width of a column in pixels.
    static int columnWidth(const QString& column);
    // Columns a grid does not show (the row key).
    virtual bool isHiddenColumn(const QString& column) const;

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
    QSet<int> m_truthColumns;
    QSet<int> m_centeredColumns;
    int m_selectedColumn = -1;
};
