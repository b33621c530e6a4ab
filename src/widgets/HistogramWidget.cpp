/*
 * Shows a distribution on screen through HistogramPainter. It builds a short-lived painter for
 * each paint and for each tooltip, always with the widget's own rect and font, so the band found
 * under the pointer is the bar drawn there.
 */
#include "widgets/HistogramWidget.h"

#include "widgets/HistogramPainter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hstScores"));
    // Safe to declare opaque because paintEvent fills the whole rect white before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HistogramWidget::showDistribution(const ScoreDistribution& distribution) {
    m_distribution = distribution;
    update();
}

void HistogramWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    HistogramPainter(m_distribution, font()).paint(painter, QRectF(rect()));
}

bool HistogramWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The painter holds a reference to m_distribution, so it is used only within this call.
    const int band = HistogramPainter(m_distribution, font()).bandAt(QRectF(rect()), help->pos());
    // Off the plot, any tooltip is hidden. The event is marked ignored but still reported as
    // handled.
    if (band < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const ScoreDistribution::Band& shown = m_distribution.bands().at(band);
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("%1：%2 人").arg(shown.label()).arg(shown.count), this);
    return true;
}
