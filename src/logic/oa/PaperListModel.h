/*
 * Declares a read-only table model over composed papers whose rows are replaced all at once and
 * can be found by a paper's row id.
 */
#pragma once

#include "logic/oa/ComposedPapers.h"

#include <QAbstractTableModel>
#include <QList>

// The composed papers as the maintenance window's grid shows them, ordered by kind.
class PaperListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // ColumnCount is the number of columns, not a column, so it must stay last.
    enum Column { Caption, Kind, Questions, Numbers, Scores, Date, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setPapers(QList<ComposedPapers::Paper> papers);
    bool isEmpty() const { return m_papers.isEmpty(); }
    // Only QList::at guards the index; the row must be valid.
    const ComposedPapers::Paper& paper(int row) const { return m_papers.at(row); }
    // -1 when no row has that id.
    int rowOf(qint64 rowId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ComposedPapers::Paper> m_papers;
};
