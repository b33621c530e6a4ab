/*
 * A widget that pairs a caption and a save button with a HistogramWidget and keeps the current
 * title and distribution. render draws the title, the summary and the chart onto any QPainter.
 * picture renders into an image through it, and saveAs asks for a path, confirms any overwrite,
 * then hands the path to saveTo, which writes the PNG.
 */
#include "widgets/ScoreChart.h"

#include "core/Dialogs.h"
#include "widgets/ChartCaption.h"
#include "widgets/HistogramPainter.h"
#include "widgets/HistogramWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

ScoreChart::ScoreChart(Dialogs& dialogs, QString pictureFolder, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_pictureFolder(std::move(pictureFolder)) {
    setObjectName(QStringLiteral("chtScores"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    m_caption = new ChartCaption(this);
    top->addWidget(m_caption, 1, Qt::AlignTop);
    m_save = new QPushButton(QStringLiteral("另存圖片…"), this);
    m_save->setObjectName(QStringLiteral("btnSaveChart"));
    top->addWidget(m_save, 0, Qt::AlignTop);
    layout->addLayout(top);
    m_bars = new HistogramWidget(this);
    m_bars->setMinimumSize(340, 220);
    layout->addWidget(m_bars, 1);
    connect(m_save, &QPushButton::clicked, this, &ScoreChart::saveAs);
    // Starts empty, so the caption and bars show a real state before the first distribution
    // arrives.
    showDistribution(QString(), ScoreDistribution());
}

// The title and distribution are stored as well, for render and picture, which do not read from
// the child widgets.
void ScoreChart::showDistribution(const QString& title, const ScoreDistribution& distribution) {
    m_title = title;
    m_distribution = distribution;
    m_caption->setTexts(title, distribution.summary());
    m_bars->showDistribution(distribution);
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
    // With no title, the summary moves up and takes the first line.
    if (!m_title.isEmpty()) {
        painter.setFont(heading);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_title);
        line.translate(0, line.height());
    }
    painter.setFont(font());
    line.setHeight(bodyMetrics.height() * 1.5);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_distribution.summary());
    const QRectF target(area.left(), line.bottom(), area.width(), area.bottom() - line.bottom());

    constexpr qreal kScreenDpi = 96.0;
    constexpr qreal kPointsPerInch = 72.0;
    // The chart is laid out at screen size and scaled onto the target, so its text keeps its
    // proportions on a printer's page as in a picture.
    const qreal scale = std::max<qreal>(1.0, painter.device()->logicalDpiX() / kScreenDpi);
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    // Its font in pixels of that screen, whatever the device's own resolution.
    QFont laidOut = font();
    // A font sized in pixels reports a point size of -1 and is kept as it is. A 10-point font
    // becomes round(13.33) = 13 pixels.
    if (laidOut.pointSizeF() > 0)
        laidOut.setPixelSize(qRound(laidOut.pointSizeF() * kScreenDpi / kPointsPerInch));
    HistogramPainter(m_distribution, laidOut)
        .paint(painter, QRectF(QPointF(), target.size() / scale));
    painter.restore();
}

QImage ScoreChart::picture(const QSize& size) const {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin of 16 pixels left and right and 12 at the top and bottom.
    render(painter, QRectF(QPointF(16, 12), QSizeF(size.width() - 32, size.height() - 24)));
    return image;
}

bool ScoreChart::saveAs() {
    QString path = m_dialogs.saveFileName(QStringLiteral("另存圖片"), m_pictureFolder,
                                          QStringLiteral("PNG 圖片 (*.png)"));
    if (path.isEmpty())
        return false;
    // The suffix check ignores case: "scores" becomes "scores.png", while "a.PNG" is kept as it
    // is.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    // The file dialog is opened without an overwrite check, so an existing file is confirmed here.
    // A console run answers No, which keeps the existing file.
    if (QFileInfo::exists(path) &&
        !m_dialogs.question(
            QStringLiteral("檔案 %1 已經存在，要取代它嗎？").arg(QDir::toNativeSeparators(path)),
            Dialogs::defaultTitle()))
        return false;
    return saveTo(path);
}

bool ScoreChart::saveTo(const QString& path) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure at any
    // step leaves any earlier file untouched. The first failing step stops the chain, and its
    // error text goes into the warning.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture().save(&file, "PNG") || !file.commit()) {
        m_dialogs.warning(QStringLiteral("無法寫入圖片檔 %1：%2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}
