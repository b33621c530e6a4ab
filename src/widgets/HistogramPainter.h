#pragma once

#include "grids/ScoreDistribution.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

// Draws a distribution's bands as a bar chart: whole people up the side ("10 人"), each band's
// start under its bar, the count over it and the axis title at the foot. The same drawing serves
// the screen, a saved picture and a printed page, and costs a few hundred microseconds, so a
// monitoring window can draw it every second while a hall hands in.
class HistogramPainter {
public:
    static const QColor kBarColour;

    HistogramPainter(const ScoreDistribution& distribution, const QFont& font);

    void paint(QPainter& painter, const QRectF& area) const;
    // The band whose bar or column holds `point` when the chart fills `area`; -1 for none.
    int bandAt(const QRectF& area, const QPointF& point) const;

private:
    // Where the bars stand within `area`: room left for the people, below for the bands.
    QRectF plotArea(const QRectF& area) const;
    // The top of the people axis: room above the tallest bar for its count.
    int top() const;
    int tickInterval() const;

    const ScoreDistribution& m_distribution;
    QFont m_font;
    QFont m_titleFont;
};
