#pragma once

#include <QWidget>

class QLabel;

// The heading and the figures over a chart's bars. The figures change with every refresh of a
// monitoring view; the labels are placed here by hand, so that a new text is only drawn and does
// not lay out the window around the chart again (its grids included). New texts make the caption
// taller when they need another line, and never shorter: texts that change every second would
// otherwise move the chart up and down and lay the window out each time. A resize fits it again.
// GUI thread.
class ChartCaption : public QWidget {
    Q_OBJECT
public:
    explicit ChartCaption(QWidget* parent = nullptr);

    // An empty heading is not shown.
    void setTexts(const QString& heading, const QString& summary);

    // The figures as the caption shows them: a line breaks only between two figures ("最低 55"
    // stays whole), at the ideographic spaces that part them; nothing else is changed.
    static QString keptWhole(const QString& summary);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Height { Fit, KeepUnlessGrown };
    void place(Height height);

    QLabel* m_heading;
    QLabel* m_summary;
};
