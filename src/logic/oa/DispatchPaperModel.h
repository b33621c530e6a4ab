#pragma once

#include "store/SqlRowsModel.h"

// The dispatch console's paper grid (`TDBGrid1`): the composed papers of one kind as
// ComposedPapers::ofKind reads them, the mark for dispatch shown as a check box.
class DispatchPaperModel : public SqlRowsModel {
    Q_OBJECT
public:
    using SqlRowsModel::SqlRowsModel;

    int selectedColumn() const { return fieldIndex(QStringLiteral("Selected")); }
    int rowIdColumn() const { return fieldIndex(QStringLiteral("rowid")); }
    qint64 rowId(int row) const { return value(row, rowIdColumn()).toLongLong(); }
    bool isSelected(int row) const { return value(row, selectedColumn()).toInt() != 0; }
    QString caption(int row) const {
        return value(row, fieldIndex(QStringLiteral("Caption"))).toString();
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
