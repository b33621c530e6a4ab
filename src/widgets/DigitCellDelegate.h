#pragma once

#include "widgets/GridCellDelegate.h"

class Dialogs;

// Edits a grid cell in a field that takes digits only; any other character is swallowed and
// the teacher is told "請輸入數字". Cells the teacher may edit are tinted.
class DigitCellDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    DigitCellDelegate(Dialogs& dialogs, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // Installs the same key rule on `widget` (the grid itself, so a typed key that would start
    // an edit is checked too).
    void watch(QWidget* widget) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Dialogs& m_dialogs;
};
