#pragma once

#include <QStyledItemDelegate>

class Dialogs;

// Edits the seat number cells of the duplicate seat editor: digits only, at most four. Any other
// typed character is dropped and the teacher is told "請輸入數字", in the cell and on the grid
// (where a typed key would start an edit). The cells that take edits are tinted.
class SeatCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SeatCellDelegate(Dialogs& dialogs, QWidget* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Dialogs& m_dialogs;
    QWidget* m_grid;
};
