/*
 * Edits digit cells through a QLineEdit and tints the cells that can be edited. The same
 * NumericKeyFilter rule is installed both on each editor and, through watch, on the grid itself,
 * so a refused key is swallowed and reported wherever it is typed.
 */
#include "widgets/DigitCellDelegate.h"

#include "core/Dialogs.h"
#include "widgets/NumericKeyFilter.h"
#include "widgets/NumericKeys.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

DigitCellDelegate::DigitCellDelegate(Dialogs& dialogs, QObject* parent)
    : GridCellDelegate(parent), m_dialogs(dialogs) {}

QWidget* DigitCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignCenter);
    // Four characters at most; the validator also rejects non-digits that arrive by paste, which
    // the key filter never sees.
    editor->setMaxLength(4);
    // A paste keeps to digits as well.
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
    watch(editor);
    return editor;
}

void DigitCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only cells whose model flags make them editable get the tint; the others keep the style's
    // background.
    if (index.flags() & Qt::ItemIsEditable)
        option->backgroundBrush = QColor(255, 248, 214);
}

void DigitCellDelegate::watch(QWidget* widget) const {
    // The lambda captures the Dialogs object itself, through the reference member, not the
    // delegate. The filter is parented to `widget` and so is deleted with it.
    Dialogs& dialogs = m_dialogs;
    widget->installEventFilter(new NumericKeyFilter(
        numerickeys::cellAccepts, [&dialogs] { dialogs.information(numerickeys::refusal()); },
        widget));
}
