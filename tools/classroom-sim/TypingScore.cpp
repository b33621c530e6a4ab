/*
 * Draws one simulated student's typing result at random and formats its practice error rate; all
 * fields follow from the drawn score.
 */
#include "TypingScore.h"

#include <QString>

#include <algorithm>

TypingScore TypingScore::draw(QRandomGenerator& random, int minScore, int maxScore) {
    TypingScore s;
    s.score = minScore + static_cast<int>(random.bounded(maxScore - minScore + 1));
    // Capping the spread at the score keeps score2 non-negative; score 3 gives a delta of 0 to 3.
    const int spread = std::min(s.score, 5);
    const int delta = spread > 0 ? static_cast<int>(random.bounded(spread + 1)) : 0;
    s.score1 = s.score + delta;
    s.score2 = s.score - delta;
    s.err1 = static_cast<int>(random.bounded(6));
    s.err2 = static_cast<int>(random.bounded(6));
    s.errors = s.err1 + s.err2;
    s.totalChars = s.score * s.minutes + s.errors;
    return s;
}

QString TypingScore::errorPercent() const {
    // Avoids dividing by zero.
    if (totalChars == 0)
        return QStringLiteral("0");
    return QString::number(100.0 * errors / totalChars, 'f', 2);
}
