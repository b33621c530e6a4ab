/*
 * Tests entrykeys::digitFieldAccepts, which decides whether a keystroke may reach a digits-only
 * field, and entrykeys::digitsOf, which reduces a string to its ASCII digits in their original
 * order.
 */
#include "logic/classes/EntryKeys.h"

#include <Qt>

#include <gtest/gtest.h>

// Digits and editing keys pass, and so do keys with no text, such as Left or Shift. With
// Key_unknown the text alone decides, so "12" passes and "1a" does not.
TEST(ClassesEntryKeys, DigitFieldsTakeDigitsAndEditingKeysOnly) {
    struct Case {
        int key;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {Qt::Key_0, QStringLiteral("0"), true},
        {Qt::Key_9, QStringLiteral("9"), true},
        {Qt::Key_Backspace, QStringLiteral("\b"), true},
        {Qt::Key_Return, QStringLiteral("\r"), true},
        {Qt::Key_Enter, QStringLiteral("\r"), true},
        {Qt::Key_Delete, QString(QChar(0x7f)), true},
        {Qt::Key_Left, QString(), true},
        {Qt::Key_Shift, QString(), true},
        {Qt::Key_A, QStringLiteral("a"), false},
        {Qt::Key_Space, QStringLiteral(" "), false},
        {Qt::Key_Minus, QStringLiteral("-"), false},
        {Qt::Key_Apostrophe, QStringLiteral("'"), false},
        {Qt::Key_unknown, QStringLiteral("１"), false}, // a full-width digit is not a digit here
        {Qt::Key_unknown, QStringLiteral("12"), true},
        {Qt::Key_unknown, QStringLiteral("1a"), false},
    };
    // The typed text goes into the failure message, so a failing row of the table can be
    // identified.
    for (const Case& c : cases)
        EXPECT_EQ(entrykeys::digitFieldAccepts(c.key, c.text), c.accepted) << c.text.toStdString();
}

// A full-width digit, a space and an apostrophe are all dropped, so "a1 ２b3'" leaves only "13".
TEST(ClassesEntryKeys, DigitsOfKeepsAsciiDigitsInOrder) {
    EXPECT_EQ(entrykeys::digitsOf(QStringLiteral("a1 ２b3'")), QStringLiteral("13"));
    EXPECT_EQ(entrykeys::digitsOf(QString()), QString());
}
