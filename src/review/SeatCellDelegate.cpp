/*
 * Edits seat cells of a grid through centred line edits that take at most four digits, and tints
 * the editable cells. Key presses on the grid and on its editors go through
 * numerickeys::cellAccepts. Any key it rejects is swallowed, and a message is shown.
 */
#include "SeatCellDelegate.h"

#include "monitor/NumericKeys.h"
#include "ui/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

SeatCellDelegate::SeatCellDelegate(Dialogs& dialogs, QWidget* grid)
    : QStyledItemDelegate(grid), m_dialogs(dialogs), m_grid(grid) {
    // Filtering the grid itself catches keys typed while no editor is open yet.
    grid->installEventFilter(this);
}

QWidget* SeatCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignCenter);
    // A paste keeps to digits as well.
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), editor));
    return editor;
}

bool SeatCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!numerickeys::cellAccepts(key->key(), key->text())) {
            m_dialogs.information(numerickeys::refusal());
            return true;
        }
    }
    // The grid handles its own keys; only an editor's go through the delegate's handling.
    if (watched == m_grid)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

void SeatCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only cells the model marks editable get the pale background, which shows which cells take a
    // seat number.
    if (index.flags() & Qt::ItemIsEditable)
        option->backgroundBrush = QColor(255, 248, 214);
}
