/*
 * Keeps a label at a fixed size so that new text only lays its window out again when the text
 * outgrows it; setText grows the size as needed and reserve sizes it ahead for the widest text.
 */
#include "widgets/SteadyLabel.h"

#include <QLabel>

#include <algorithm>

namespace steadylabel {
void setText(QLabel* label, const QString& text) {
    if (text == label->text())
        return;
    // Only a widget of a fixed size changes without its layout being invalidated.
    label->setText(text);
    const QSize needed = label->sizeHint();
    const bool fixed = label->minimumSize() == label->maximumSize();
    // The size is reset when it is not yet fixed, is too narrow, or has the wrong height, and the
    // width never drops below the current minimum. For example, with a minimum of 80 px, a need of
    // 90 px and "000" at 21 px, the label becomes 111 px wide, so texts up to 111 px pass without
    // a new layout.
    if (!fixed || needed.width() > label->minimumWidth() ||
        needed.height() != label->minimumHeight())
        label->setFixedSize(
            std::max(label->minimumWidth(), needed.width() + label->fontMetrics().horizontalAdvance(
                                                                 QStringLiteral("000"))),
            needed.height());
}

void reserve(QLabel* label, const QString& widest) {
    const QString shown = label->text();
    label->setText(widest);
    // The widest text is measured and the shown text is put back; no slack is added here.
    const QSize needed = label->sizeHint();
    label->setText(shown);
    label->setFixedSize(std::max(label->minimumWidth(), needed.width()), needed.height());
}
} // namespace steadylabel
