/*
 * Runs each key and its text through both numeric filters and compares them with the expected
 * answers for grid cells and roster boxes. Cells also accept Backspace and Delete, roster boxes do
 * not, and navigation keys with empty text pass both.
 */
#include "widgets/NumericKeys.h"

#include <gtest/gtest.h>

TEST(NumericKeys, CellsAndRosterBoxes) {
    const struct {
        int key;
        const char* text;
        bool cell;
        bool roster;
    } cases[] = {
        {Qt::Key_5, "5", true, true},           {Qt::Key_A, "a", false, false},
        {Qt::Key_Space, " ", false, false},     {Qt::Key_Minus, "-", false, false},
        {Qt::Key_Backspace, "\b", true, false}, {Qt::Key_Delete, "\x7f", true, false},
        {Qt::Key_Return, "\r", true, true},     {Qt::Key_Tab, "\t", true, true},
        {Qt::Key_Left, "", true, true},         {Qt::Key_unknown, "五", false, false},
    };
    // The case text is streamed into each failure, so a failing row can be told apart.
    for (const auto& testCase : cases) {
        const QString text = QString::fromUtf8(testCase.text);
        EXPECT_EQ(numerickeys::cellAccepts(testCase.key, text), testCase.cell) << testCase.text;
        EXPECT_EQ(numerickeys::rosterAccepts(testCase.key, text), testCase.roster) << testCase.text;
    }
}
