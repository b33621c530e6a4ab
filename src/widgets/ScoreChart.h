#pragma once

#include "grids/ScoreDistribution.h"

#include <QWidget>

class Dialogs;
class ChartCaption;
class HistogramWidget;
class QPainter;
class QPushButton;

// The chart of a score view: a histogram of its scores under a heading (what the view shows) and
// the figures of the distribution, with "另存圖片…" to save it as a PNG picture. The same drawing
// serves the screen, the saved picture and the printed report.
class ScoreChart : public QWidget {
    Q_OBJECT
public:
    // `pictureFolder`: where the file chooser for a saved picture starts.
    ScoreChart(Dialogs& dialogs, QString pictureFolder, QWidget* parent = nullptr);

    // Shows `distribution` under the heading `title`.
    void showDistribution(const QString& title, const ScoreDistribution& distribution);
    const ScoreDistribution& distribution() const { return m_distribution; }
    QString title() const { return m_title; }

    // Draws the heading, the figures and the histogram into `area` of any paint device.
    void render(QPainter& painter, const QRectF& area) const;
    // The chart as a picture of `size` pixels.
    QImage picture(const QSize& size = QSize(1200, 800)) const;
    // Asks for a file name and writes the picture there; false when nothing was written.
    bool saveAs();
    // Writes the picture to `path` (a PNG file); false, after telling the teacher, on failure.
    bool saveTo(const QString& path);

private:
    Dialogs& m_dialogs;
    QString m_pictureFolder;
    ScoreDistribution m_distribution;
    QString m_title;
    ChartCaption* m_caption = nullptr;
    HistogramWidget* m_bars = nullptr;
    QPushButton* m_save = nullptr;
};
