/*
 * Tests how ScoreDistribution bands and sums up scores. Test scores fall into ten 10-point bands
 * with 100 in the last; practice speeds get bands widened to stay within kMostBands. The figures
 * covered are count, mean, median, extremes, tallest band and summary, plus the empty case. counts
 * and labels flatten the bands into lists for comparison.
 */
#include "grids/ScoreDistribution.h"

#include <gtest/gtest.h>

namespace {
QList<int> counts(const ScoreDistribution& distribution) {
    QList<int> result;
    for (const ScoreDistribution::Band& band : distribution.bands())
        result << band.count;
    return result;
}

QStringList labels(const ScoreDistribution& distribution) {
    QStringList result;
    for (const ScoreDistribution::Band& band : distribution.bands())
        result << band.label();
    return result;
}
} // namespace

TEST(ScoreDistributionTest, TestScoresFallIntoTenPointBandsWithTheirFigures) {
    // A missing score and text that is no number are left out.
    const ScoreDistribution scores(
        ScoreDistribution::Kind::TestScore,
        {55, 60, 72.5, 79.9, 80, 80, 91, 100, QVariant(), QStringLiteral("缺考"), 0});
    // Of 11 values the null and the text are dropped, leaving 9, with the zero counted.
    EXPECT_EQ(scores.count(), 9);
    EXPECT_EQ(labels(scores).first(), QStringLiteral("0–9"));
    EXPECT_EQ(labels(scores).last(), QStringLiteral("90–100"));
    EXPECT_EQ(scores.bands().last().start(), QStringLiteral("90"));
    EXPECT_EQ(scores.axisTitle(), QStringLiteral("分數（每 10 分一組，100 分在最後一組）"));
    // 0 | 55 | 60 | 72.5 79.9 | 80 80 | 91 100 (a full score in the top band)
    EXPECT_EQ(counts(scores), (QList<int>{1, 0, 0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_DOUBLE_EQ(scores.mean(), (55 + 60 + 72.5 + 79.9 + 80 + 80 + 91 + 100 + 0) / 9.0);
    // Sorted: 0 55 60 72.5 79.9 80 80 91 100; the fifth of nine is 79.9.
    EXPECT_DOUBLE_EQ(scores.median(), 79.9);
    EXPECT_DOUBLE_EQ(scores.highest(), 100);
    EXPECT_DOUBLE_EQ(scores.lowest(), 0);
    EXPECT_EQ(scores.tallest(), 2);
    // The sum 618.4 divided by 9 is 68.71, shown to one decimal as 68.7.
    EXPECT_EQ(scores.summary(), QStringLiteral("人數 9　平均 68.7　中位數 79.9　最高 100　最低 0"));
}

TEST(ScoreDistributionTest, TheMedianOfAnEvenCountIsBetweenTheMiddleTwo) {
    const ScoreDistribution scores(ScoreDistribution::Kind::TestScore, {90, 70, 80, 60});
    // Sorted 60 70 80 90: the middle two, 70 and 80, average to 75.
    EXPECT_DOUBLE_EQ(scores.median(), 75);
    EXPECT_DOUBLE_EQ(scores.mean(), 75);
    // Out of range scores still count, in the nearest band.
    const ScoreDistribution odd(ScoreDistribution::Kind::TestScore, {-5, 120});
    EXPECT_EQ(odd.bands().first().count, 1);
    EXPECT_EQ(odd.bands().last().count, 1);
}

TEST(ScoreDistributionTest, PracticeSpeedsWidenTheirBandsToStayFew) {
    const struct {
        QVariantList speeds;
        int bands;
        QString firstLabel;
        QString lastLabel;
    } cases[] = {
        {{12, 45.5, 139}, 14, QStringLiteral("0–9"), QStringLiteral("130–139")},
        {{5, 149}, 15, QStringLiteral("0–9"), QStringLiteral("140–149")},
        {{5, 150}, 8, QStringLiteral("0–19"), QStringLiteral("140–159")},
        {{5, 320}, 13, QStringLiteral("0–24"), QStringLiteral("300–324")},
        {{}, 1, QStringLiteral("0–9"), QStringLiteral("0–9")},
    };
    for (const auto& c : cases) {
        const ScoreDistribution speeds(ScoreDistribution::Kind::PracticeSpeed, c.speeds);
        EXPECT_EQ(speeds.bands().size(), c.bands) << c.lastLabel.toStdString();
        EXPECT_LE(speeds.bands().size(), ScoreDistribution::kMostBands);
        EXPECT_EQ(labels(speeds).first(), c.firstLabel);
        EXPECT_EQ(labels(speeds).last(), c.lastLabel);
        int total = 0;
        for (const int count : counts(speeds))
            total += count;
        // Every speed lands in some band, however wide the bands became.
        EXPECT_EQ(total, c.speeds.size());
    }
    EXPECT_EQ(ScoreDistribution(ScoreDistribution::Kind::PracticeSpeed, {5, 320}).axisTitle(),
              QStringLiteral("每分鐘字數（每 25 字一組）"));
}

TEST(ScoreDistributionTest, AnEmptyViewSaysSo) {
    // A lone null score leaves nothing counted, yet the ten test bands remain, each empty.
    const ScoreDistribution none(ScoreDistribution::Kind::TestScore, {QVariant()});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.summary(), QStringLiteral("沒有成績"));
    EXPECT_EQ(none.bands().size(), 10);
    EXPECT_EQ(none.tallest(), 0);
}
