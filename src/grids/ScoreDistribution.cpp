/*
 * Turns raw values into a sorted score list and a set of counted bands, then derives every figure
 * from the sorted list. The constructor does all the work: it drops nulls, non-numbers and
 * infinities, sorts, builds the bands for the kind, and places each score in the band whose
 * half-open range holds it. figure() formats every number the text methods show.
 */
#include "grids/ScoreDistribution.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double kTestTop = 100;

// Band widths tried in turn for practice speeds.
constexpr double kSpeedWidths[] = {10, 20, 25, 50, 100, 200, 500, 1000};

// Returns the first width whose band count, floor(highest / width) + 1, fits kMostBands. A highest
// of 140 gives 15 bands of 10, but 150 would need 16, so it gets 8 bands of 20. Past the end of
// the table the widest width is used, even if it gives more bands.
double speedWidth(double highest) {
    for (const double width : kSpeedWidths) {
        if (std::floor(highest / width) + 1 <= ScoreDistribution::kMostBands)
            return width;
    }
    return kSpeedWidths[std::size(kSpeedWidths) - 1];
}
} // namespace

QString ScoreDistribution::Band::label() const {
    // Shows to - 1 as the last score, so a band from 70 to 80 reads 70–79, and the top test band,
    // which ends at 101, reads 90–100.
    return QStringLiteral("%1–%2").arg(figure(from), figure(to - 1));
}

QString ScoreDistribution::Band::start() const {
    return figure(from);
}

ScoreDistribution::ScoreDistribution(Kind kind, const QVariantList& values) : m_kind(kind) {
    for (const QVariant& value : values) {
        if (value.isNull())
            continue;
        bool ok = false;
        const double score = value.toDouble(&ok);
        if (ok && std::isfinite(score))
            m_scores << score;
    }
    std::sort(m_scores.begin(), m_scores.end());

    if (kind == Kind::TestScore) {
        for (int from = 0; from < kTestTop; from += 10)
            m_bands.append({double(from), double(from + 10), 0});
        // The top band takes 100 as well: a full score is not a band of its own.
        m_bands.last().to = kTestTop + 1;
    } else {
        // Negative speeds never widen the range: it starts at 0 and spans the highest score, or is
        // a single band when there are no scores.
        const double top = m_scores.isEmpty() ? 0 : std::max(0.0, m_scores.last());
        const double width = speedWidth(top);
        const int bands = static_cast<int>(std::floor(top / width)) + 1;
        for (int band = 0; band < bands; ++band)
            m_bands.append({band * width, (band + 1) * width, 0});
    }
    for (const double score : std::as_const(m_scores)) {
        const auto band = std::find_if(m_bands.begin(), m_bands.end(), [score](const Band& b) {
            return score >= b.from && score < b.to;
        });
        // A score outside every band, below the first or past the last, is counted in the nearer
        // end band, so the band counts always add up to count().
        if (band != m_bands.end())
            ++band->count;
        else if (score < m_bands.first().from)
            ++m_bands.first().count;
        else
            ++m_bands.last().count;
    }
}

double ScoreDistribution::mean() const {
    if (m_scores.isEmpty())
        return 0;
    return std::accumulate(m_scores.cbegin(), m_scores.cend(), 0.0) / m_scores.size();
}

double ScoreDistribution::median() const {
    if (m_scores.isEmpty())
        return 0;
    const qsizetype middle = m_scores.size() / 2;
    // With an even count the two middle scores are averaged: four scores give middle 2, so the
    // result is the mean of the second and third.
    return m_scores.size() % 2 ? m_scores[middle] : (m_scores[middle - 1] + m_scores[middle]) / 2;
}

double ScoreDistribution::highest() const {
    return m_scores.isEmpty() ? 0 : m_scores.last();
}

double ScoreDistribution::lowest() const {
    return m_scores.isEmpty() ? 0 : m_scores.first();
}

int ScoreDistribution::tallest() const {
    int most = 0;
    for (const Band& band : m_bands)
        most = std::max(most, band.count);
    return most;
}

QString ScoreDistribution::summary() const {
    if (m_scores.isEmpty())
        return QStringLiteral("沒有成績");
    return QStringLiteral("人數 %1　平均 %2　中位數 %3　最高 %4　最低 %5")
        .arg(count())
        .arg(figure(mean()), figure(median()), figure(highest()), figure(lowest()));
}

QString ScoreDistribution::axisTitle() const {
    const double width = m_bands.isEmpty() ? 10 : m_bands.first().to - m_bands.first().from;
    if (m_kind == Kind::TestScore)
        return QStringLiteral("分數（每 %1 分一組，100 分在最後一組）").arg(figure(width));
    return QStringLiteral("每分鐘字數（每 %1 字一組）").arg(figure(width));
}

QString ScoreDistribution::figure(double value) {
    // Rounds to one decimal first, so 78.44 shows as 78.4 and 79.96 as 80, with no trailing .0.
    const double rounded = std::round(value * 10) / 10;
    if (rounded == std::floor(rounded))
        return QString::number(static_cast<qint64>(rounded));
    return QString::number(rounded, 'f', 1);
}
