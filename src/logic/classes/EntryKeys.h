#pragma once

#include <QString>

namespace entrykeys {
// Whether a digits-only field takes a key press. Digits 0-9, Backspace and Enter pass; so do keys
// that type no printable character (arrows, Delete, Tab, shortcuts), which edit rather than
// enter text. Every other character is refused.
bool digitFieldAccepts(int key, const QString& text);
// The ASCII digits of a text, in order: what a digits-only field keeps of a paste.
QString digitsOf(const QString& text);
} // namespace entrykeys
