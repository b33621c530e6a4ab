/*
 * Key-press and paste filters for fields that hold only ASCII digits. They take just a key code
 * and its text, with no widget involved.
 */
#include "logic/classes/EntryKeys.h"

#include <Qt>

namespace entrykeys {
bool digitFieldAccepts(int key, const QString& text) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    bool typesCharacter = false;
    for (const QChar c : text) {
        if (c.isPrint())
            typesCharacter = true;
    }
    if (!typesCharacter)
        return true;
    // Text with a printable non-digit, such as "1a", is refused whole.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}
} // namespace entrykeys
