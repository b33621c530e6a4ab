/*
 * Holds the checks behind composing and correcting a paper, each returning the first refusal met
 * with its text and title, or nullopt when the paper passes. scoreValue is the digit reader both
 * checks and the composer's total share.
 */
#include "logic/oa/PaperRules.h"

#include "logic/oa/PaperKinds.h"

#include <limits>

namespace paperrules {
namespace {
// Scores are capped at the largest qint32, so sums of a few scores fit easily in qint64.
constexpr qint64 kTooLarge = std::numeric_limits<qint32>::max();

const QString kTotalRefused = QStringLiteral("配分合計必須為100，請調整配分");

QString badScoreMessage(int position) {
    static const QStringList ordinals = {
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
    };
    // position counts from 0; one outside 0-5 gives an empty ordinal.
    return QStringLiteral("第%1題配分設定錯誤，請重新設定").arg(ordinals.value(position));
}

bool isBadScore(const QString& text) {
    // Empty text, or text whose leading digits read as 0, is bad; e.g. "0" and "x5".
    return text.isEmpty() || scoreValue(text) <= 0;
}

qint64 sumOf(const QStringList& scores, int count) {
    qint64 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += scoreValue(scores.value(i));
    return sum;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString compositionTitle() {
    return QStringLiteral("組卷系統訊息");
}

// Reads only the leading digits: "45a7" gives 45. Reaching the cap returns at once, so a long
// digit string cannot overflow.
qint64 scoreValue(const QString& text) {
    qint64 value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value >= kTooLarge)
            return kTooLarge;
    }
    return value;
}

std::optional<Refusal> checkComposition(const PaperKind& kind, int questions,
                                        const QString& paperNumber, const QStringList& scores) {
    const auto refuse = [](const QString& text) {
        return std::optional<Refusal>(Refusal{text, compositionTitle()});
    };
    if (questions == 0)
        return refuse(QStringLiteral("您尚未選擇組卷題目"));
    // Checks stop at the first failure: count, length of at least 8, "-" fourth, digits in places
    // 5-8, the kind's limit, then scores. E.g. "A03-12x4" fails on the digits.
    if (paperNumber.size() < 8)
        return refuse(QStringLiteral("試卷回次資料設定不正確,請重新輸入"));
    if (paperNumber.at(3) != QLatin1Char('-'))
        return refuse(QStringLiteral("試題編碼第四碼必須為「-」符號"));
    for (int i = 4; i < 8; ++i) {
        if (!isDigit(paperNumber.at(i)))
            return refuse(QStringLiteral("試題編號後四碼必須為數字"));
    }
    if (questions > kind.maxQuestions)
        return refuse(kind.tooManyMessage);
    // One question must read exactly 100; more need every score positive and a total of 100.
    if (questions == 1) {
        if (isBadScore(scores.value(0)))
            return refuse(badScoreMessage(0));
        if (scoreValue(scores.value(0)) != 100)
            return refuse(QStringLiteral("配分必須設定為100"));
        return std::nullopt;
    }
    for (int i = 0; i < questions; ++i) {
        if (isBadScore(scores.value(i)))
            return refuse(badScoreMessage(i));
    }
    if (sumOf(scores, questions) != 100)
        return refuse(kTotalRefused);
    return std::nullopt;
}

std::optional<Refusal> checkCorrection(const QString& paperNumber, int questions,
                                       const QStringList& scores) {
    const QString title = QStringLiteral("系統訊息");
    // Only a length of eight is required here; with one question the text must be exactly "100",
    // so "0100" is refused.
    if (paperNumber.size() != 8)
        return Refusal{QStringLiteral("試卷編號必須為八碼"), title};
    if (questions == 1) {
        if (scores.value(0) != QLatin1String("100"))
            return Refusal{QStringLiteral("配分設定錯誤，配分應設為100"), title};
        return std::nullopt;
    }
    // With no questions only the length is checked.
    if (questions > 1 && sumOf(scores, questions) != 100)
        return Refusal{kTotalRefused, title};
    return std::nullopt;
}
} // namespace paperrules
