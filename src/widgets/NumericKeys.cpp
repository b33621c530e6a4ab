/*
 * The key rules given to NumericKeyFilter. They decide by the event's text, not by its key code,
 * except for the editing keys that are named.
 */
#include "widgets/NumericKeys.h"

#include <Qt>

namespace {
bool isDigit(const QString& text) {
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

// Arrows, paging and other non-typing keys carry empty text, and control keys carry non-printable
// text, so both count as typing nothing.
bool typesSomething(const QString& text) {
    return !text.isEmpty() && text.at(0).isPrint();
}
} // namespace

namespace numerickeys {
bool cellAccepts(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        // A multi-character text, such as a word committed at once by an input method, is neither
        // a single digit nor empty, so it is refused. A space is refused as well.
        return isDigit(text) || !typesSomething(text);
    }
}

bool rosterAccepts(int key, const QString& text) {
    // Checked first because Backspace's text is a non-printable control character, which the
    // general rule below would let through.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return false;
    return isDigit(text) || !typesSomething(text);
}
} // namespace numerickeys
