#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// The scores of a view as a histogram with its figures: count, mean, median, highest, lowest.
// Test scores fall into 10-point bands from 0 to 100 (100 in the top band); practice speeds
// (characters per minute) into bands of 10 from 0, wider when that would give more than
// kMostBands bars. Missing and non-numeric values are left out.
class ScoreDistribution {
public:
    enum class Kind { TestScore, PracticeSpeed };
    static constexpr int kMostBands = 15;

    struct Band {
        double from = 0; // inclusive
        double to = 0;   // exclusive, except for the top test band
        int count = 0;
        // "70–79": the scores the band holds.
        QString label() const;
        // "70": where the band starts, for the axis under the bars.
        QString start() const;
    };

    ScoreDistribution() = default;
    ScoreDistribution(Kind kind, const QVariantList& values);

    Kind kind() const { return m_kind; }
    const QList<Band>& bands() const { return m_bands; }
    int count() const { return static_cast<int>(m_scores.size()); }
    bool isEmpty() const { return m_scores.isEmpty(); }
    // Of the scores; 0 when there are none.
    double mean() const;
    double median() const;
    double highest() const;
    double lowest() const;
    // The tallest band's count.
    int tallest() const;

    // "人數 30　平均 78.4　中位數 80　最高 98　最低 55", or "沒有成績" for an empty view.
    QString summary() const;
    // The axis under the bars: the unit and the width of a band ("分數（每 10 分一組）").
    QString axisTitle() const;

    // A figure as the summary shows it: whole numbers plain, others with one decimal.
    static QString figure(double value);

private:
    Kind m_kind = Kind::TestScore;
    QList<double> m_scores; // sorted
    QList<Band> m_bands;
};
