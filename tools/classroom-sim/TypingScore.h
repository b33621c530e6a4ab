#pragma once

#include <QRandomGenerator>

// The result one simulated student hands in. `score` is the mark the console shows for the PC:
// the test score, or the practice average in characters per minute.
struct TypingScore {
    int score = 0;
    int errors = 0; // test: total errors; practice: wrong characters
    int score1 = 0; // test: the two parts of the test
    int err1 = 0;
    int score2 = 0;
    int err2 = 0;
    int minutes = 10;   // practice: time typed
    int totalChars = 0; // practice: characters typed

    // A result with a score drawn from [minScore, maxScore].
    static TypingScore draw(QRandomGenerator& random, int minScore, int maxScore);
    // Practice: wrong characters as a percentage of the typed ones, two decimals.
    QString errorPercent() const;
};
