#pragma once

#include <QByteArray>
#include <QString>

// The byte substitution used on the school identity in `teacherset` and on RPT export lines.
// It is its own inverse: the same call scrambles and unscrambles.
class TextScrambler {
public:
    // Works on code page 950 bytes.
    static QByteArray scrambleBytes(const QByteArray& bytes);
    // Text -> CP950 bytes -> substitution -> text.
    static QString unscramble(const QString& text);
};
