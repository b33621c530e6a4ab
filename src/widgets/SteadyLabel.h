#pragma once

class QLabel;
class QString;

// Texts that change every second (counters, progress) over grids that are costly to lay out.
namespace steadylabel {
// Sets `label`'s text without its window being laid out again while the text fits: the label
// keeps a fixed size that grows, a few characters at a time, only when a text does not fit.
void setText(QLabel* label, const QString& text);
// Gives `label` the size of `widest` from the start, so that no text up to that width lays its
// window out again (nor moves or resizes what sits beside it).
void reserve(QLabel* label, const QString& widest);
} // namespace steadylabel
