/*
 * Builds an editable roster box offering nine sizes, 20 to 60 in steps of five, while letting the
 * teacher type any count of up to three digits.
 */
#include "windows/monitor/RosterBox.h"

#include "widgets/NumericKeyFilter.h"
#include "widgets/NumericKeys.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

namespace rosterbox {
QComboBox* make(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // NoInsert keeps typed counts out of the list, so it stays at the nine preset sizes.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int size = 20; size <= 60; size += 5)
        box->addItem(QString::number(size));
    // No item is chosen and the text is cleared, so no count is assumed until the teacher picks or
    // types one.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setMinimumContentsLength(4);
    QLineEdit* edit = box->lineEdit();
    edit->setMaxLength(3);
    // A paste keeps to digits as well.
    edit->setValidator(new QIntValidator(0, 999, edit));
    // The key filter is parented to the line edit, so it is deleted with it; rosterAccepts decides
    // which keys pass.
    edit->installEventFilter(new NumericKeyFilter(numerickeys::rosterAccepts, {}, edit));
    return box;
}
} // namespace rosterbox
