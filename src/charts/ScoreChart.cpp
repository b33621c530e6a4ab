/*
 * Shows a score distribution as a bar chart under a heading and summary, with a button that saves
 * the view as a PNG. showDistribution stores the title and distribution and marks the chart stale.
 * The chart is built only while the widget is visible or at its next show, and the view's previous
 * chart is then deleted. render draws the texts and a freshly built chart with any painter,
 * picture paints that onto a white image, and saveAs asks for a path before saveTo writes it.
 */
#include "ScoreChart.h"

#include "ui/Dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
const QColor kBarColour(0x2b, 0x6c, 0xb0);

// A chart of `distribution`, owned by the caller.
QChart* makeChart(const ScoreDistribution& distribution) {
    // Each band adds one bar of its count and one category named by its start, in the
    // distribution's order.
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    auto* counts = new QBarSet(QStringLiteral("人數"));
    counts->setColor(kBarColour);
    counts->setBorderColor(kBarColour.darker(130));
    counts->setLabelColor(Qt::black);
    QStringList labels;
    for (const ScoreDistribution::Band& band : distribution.bands()) {
        *counts << band.count;
        labels << band.start();
    }
    auto* series = new QBarSeries;
    series->append(counts);
    series->setBarWidth(0.85);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    QObject::connect(
        series, &QBarSeries::hovered, chart,
        [bands = distribution.bands()](bool over, int index, QBarSet*) {
            // A hover that leaves a bar, or an index outside the bands, hides the tooltip.
            if (over && index >= 0 && index < bands.size())
                QToolTip::showText(
                    QCursor::pos(),
                    QStringLiteral("%1：%2 人").arg(bands[index].label()).arg(bands[index].count));
            else
                QToolTip::hideText();
        });

    auto* bands = new QBarCategoryAxis;
    bands->append(labels);
    // The axis names a band by its start, short enough for a narrow pane; its title gives the
    // width, and a bar under the pointer tells its whole range.
    bands->setTitleText(distribution.axisTitle());
    chart->addAxis(bands, Qt::AlignBottom);
    series->attachAxis(bands);

    auto* people = new QValueAxis;
    // Whole people only, with room above the tallest bar for its label.
    const int top = std::max(4, distribution.tallest() + 1 + distribution.tallest() / 8);
    people->setRange(0, top);
    people->setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 puts ticks on 0 and its multiples of the interval.
    people->setTickAnchor(0);
    people->setTickInterval(std::max(1, top / 5));
    // "10 人" on the ticks instead of a title turned on its side, which Chinese reads badly. The
    // chart's localised numbers are what let the format carry text beside the figure.
    chart->setLocalizeNumbers(true);
    people->setLabelFormat(QStringLiteral("%.0f 人"));
    chart->addAxis(people, Qt::AlignLeft);
    series->attachAxis(people);
    return chart;
}
} // namespace

// The heading and summary sit in a stretching column beside the save button, and the chart view
// below takes the remaining height.
ScoreChart::ScoreChart(Dialogs& dialogs, QString pictureFolder, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_pictureFolder(std::move(pictureFolder)) {
    setObjectName(QStringLiteral("chtScores"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblChartTitle"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblChartSummary"));
    texts->addWidget(m_heading);
    texts->addWidget(m_summary);
    top->addLayout(texts, 1);
    m_save = new QPushButton(QStringLiteral("另存圖片…"), this);
    m_save->setObjectName(QStringLiteral("btnSaveChart"));
    top->addWidget(m_save, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(340, 220);
    layout->addWidget(m_view, 1);
    connect(m_save, &QPushButton::clicked, this, &ScoreChart::saveAs);
    // The widget is not yet visible here, so this only marks the empty distribution stale, and the
    // chart is built on the first show.
    showDistribution(QString(), ScoreDistribution());
}

void ScoreChart::showDistribution(const QString& title, const ScoreDistribution& distribution) {
    m_title = title;
    m_distribution = distribution;
    m_heading->setText(title);
    m_heading->setVisible(!title.isEmpty());
    m_summary->setText(distribution.summary());
    m_stale = true;
    // A hidden chart is left stale, so repeated refreshes while it is hidden build nothing.
    if (isVisible())
        buildIfStale();
}

void ScoreChart::buildIfStale() {
    if (!m_stale)
        return;
    m_stale = false;
    // The view gives up the chart it replaces, so the old one is deleted only after the new one is
    // set.
    QChart* old = m_view->chart();
    m_view->setChart(makeChart(m_distribution));
    delete old;
}

void ScoreChart::showEvent(QShowEvent* event) {
    buildIfStale();
    QWidget::showEvent(event);
}

void ScoreChart::render(QPainter& painter, const QRectF& area) const {
    painter.save();
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    const QFontMetricsF headingMetrics(heading, painter.device());
    const QFontMetricsF bodyMetrics(font(), painter.device());
    QRectF line(area.left(), area.top(), area.width(), headingMetrics.height() * 1.3);
    painter.setPen(Qt::black);
    if (!m_title.isEmpty()) {
        painter.setFont(heading);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_title);
        line.translate(0, line.height());
    }
    painter.setFont(font());
    line.setHeight(bodyMetrics.height() * 1.5);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_distribution.summary());
    const QRectF target(area.left(), line.bottom(), area.width(), area.bottom() - line.bottom());

    // The chart is laid out at screen size and scaled onto the target, so its text keeps its
    // proportions on a printer's page as in a picture.
    const qreal scale = std::max<qreal>(1.0, painter.device()->logicalDpiX() / 96.0);
    const QSizeF laidOut(target.width() / scale, target.height() / scale);
    // The scene owns the chart once it is added and deletes it when render returns.
    QGraphicsScene scene;
    QChart* chart = makeChart(m_distribution);
    chart->setFont(font());
    chart->resize(laidOut);
    scene.addItem(chart);
    scene.setSceneRect(QRectF(QPointF(), laidOut));
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

QImage ScoreChart::picture(const QSize& size) const {
    QImage image(size, QImage::Format_ARGB32);
    // A white fill stops the ARGB image from having a transparent background around the texts.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painting keeps a 16-pixel margin on each side and 12 pixels at the top and bottom.
    render(painter, QRectF(QPointF(16, 12), QSizeF(size.width() - 32, size.height() - 24)));
    return image;
}

bool ScoreChart::saveAs() {
    QString path = m_dialogs.saveFileName(QStringLiteral("另存圖片"), m_pictureFolder,
                                          QStringLiteral("PNG 圖片 (*.png)"));
    if (path.isEmpty())
        return false;
    // "scores" becomes "scores.png", while "a.PNG" is kept. The overwrite question then names the
    // file that will really be written.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    if (QFileInfo::exists(path) &&
        !m_dialogs.question(
            QStringLiteral("檔案 %1 已經存在，要取代它嗎？").arg(QDir::toNativeSeparators(path)),
            Dialogs::defaultTitle()))
        return false;
    return saveTo(path);
}

bool ScoreChart::saveTo(const QString& path) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, encode or commit leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || !picture().save(&file, "PNG") || !file.commit()) {
        m_dialogs.warning(QStringLiteral("無法寫入圖片檔 %1：%2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}
