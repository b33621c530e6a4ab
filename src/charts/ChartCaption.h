#pragma once

#include <QWidget>

class QLabel;

// The heading and the figures over a chart's bars. The figures change with every refresh of a
// monitoring view; the labels are placed here by hand, so that a new text is only drawn and does
// not lay out the window around the chart again (its grids included). The caption's height
// changes only when the texts need another line.
class ChartCaption : public QWidget {
    Q_OBJECT
public:
    explicit ChartCaption(QWidget* parent = nullptr);

    // An empty heading is not shown.
    void setTexts(const QString& heading, const QString& summary);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QLabel* m_heading;
    QLabel* m_summary;
};
