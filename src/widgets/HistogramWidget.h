#pragma once

#include "grids/ScoreDistribution.h"

#include <QWidget>

// The bar chart of a score chart on screen (see HistogramPainter); the pointer over a bar tells
// the band's whole range and its count.
class HistogramWidget : public QWidget {
    Q_OBJECT
public:
    explicit HistogramWidget(QWidget* parent = nullptr);

    void showDistribution(const ScoreDistribution& distribution);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ScoreDistribution m_distribution;
};
