#pragma once

#include <QString>

// Which key presses the digits-only fields take.
namespace numerickeys {
// A grid cell that takes digits (a seat number, a test number): digits, Backspace, Enter and Tab
// pass, and so do keys that type nothing (arrows, paging, shortcuts). Any other character is
// refused; the window then says "請輸入數字".
bool cellAccepts(int key, const QString& text);
// A roster box: only digits; every other character, Backspace and Delete included, is swallowed
// without a word. Keys that type nothing and edit nothing (arrows) pass.
bool rosterAccepts(int key, const QString& text);
inline QString refusal() {
    return QStringLiteral("請輸入數字");
}
} // namespace numerickeys
