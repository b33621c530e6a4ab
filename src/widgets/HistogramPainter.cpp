/*
 * Lays out and draws the bar chart of a ScoreDistribution. plotArea sets aside room for the people
 * labels on the left and for the band labels and axis title below. top() and tickInterval() scale
 * the people axis. paint and bandAt both go through plotArea, so the bars on screen and the hit
 * test always agree for the same area and font.
 */
#include "widgets/HistogramPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kGridColour(0xe0, 0xe0, 0xe0);
const QColor kAxisColour(0x80, 0x80, 0x80);
const QColor kTextColour(0x40, 0x40, 0x40);
// Each bar fills 85% of its band's slot and is centred in it: with a 60-pixel slot the bar is 51
// wide and starts 4.5 in.
constexpr qreal kBarShare = 0.85;
constexpr qreal kGap = 6;

QString peopleLabel(int people) {
    return QStringLiteral("%1 人").arg(people);
}
} // namespace

const QColor HistogramPainter::kBarColour(0x2b, 0x6c, 0xb0);

HistogramPainter::HistogramPainter(const ScoreDistribution& distribution, const QFont& font)
    : m_distribution(distribution), m_font(font), m_titleFont(font) {
    m_titleFont.setBold(true);
}

// Leaves about an eighth of headroom above the tallest bar for its count, and never less than 4. A
// tallest of 0 gives 4; a tallest of 16 gives 16 + 1 + 2 = 19.
int HistogramPainter::top() const {
    const int tallest = m_distribution.tallest();
    return std::max(4, tallest + 1 + tallest / 8);
}

// About five ticks. A top of 19 gives an interval of 3, so labels at 0, 3, …, 18; a top below 5
// gives an interval of 1.
int HistogramPainter::tickInterval() const {
    return std::max(1, top() / 5);
}

QRectF HistogramPainter::plotArea(const QRectF& area) const {
    const QFontMetricsF metrics(m_font);
    const QFontMetricsF titleMetrics(m_titleFont);
    // The label for top() has the most digits of any label, so measuring it reserves enough room
    // for every tick label.
    const qreal left = metrics.horizontalAdvance(peopleLabel(top())) + kGap * 2;
    // Below the plot: the band labels (one line and a gap), the bold title (one line), and the
    // gaps around and between them.
    const qreal below = metrics.height() + titleMetrics.height() + kGap * 3;
    const qreal above = metrics.height();
    return area.adjusted(left, above, -kGap, -below);
}

int HistogramPainter::bandAt(const QRectF& area, const QPointF& point) const {
    const QRectF plot = plotArea(area);
    const qsizetype bands = m_distribution.bands().size();
    if (bands == 0 || !plot.contains(point))
        return -1;
    // Divides the offset by the slot width. With a 300-wide plot and 5 bands, a point 130 in falls
    // in band 2. The clamp keeps a point on the right edge, which contains() accepts, inside the
    // last band.
    const int band = static_cast<int>((point.x() - plot.left()) / (plot.width() / bands));
    return std::clamp(band, 0, static_cast<int>(bands) - 1);
}

void HistogramPainter::paint(QPainter& painter, const QRectF& area) const {
    const QRectF plot = plotArea(area);
    // An area too small for the margins leaves no plot, and nothing at all is drawn.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    painter.save();
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const int top = this->top();
    const auto yOf = [&](qreal people) {
        return plot.bottom() - plot.height() * people / top;
    };

    // The people axis: a grid line and a label at every tick.
    for (int people = 0; people <= top; people += tickInterval()) {
        const qreal y = yOf(people);
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kTextColour);
        const QRectF label(area.left(), y - metrics.height() / 2, plot.left() - area.left() - kGap,
                           metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, peopleLabel(people));
    }

    const QList<ScoreDistribution::Band>& bands = m_distribution.bands();
    const qreal slot = bands.isEmpty() ? plot.width() : plot.width() / bands.size();
    // Draws bands + 1 vertical lines so both outer edges get one; with no bands, the loop draws
    // only the left edge. Each line runs half a gap below the axis as a tick mark.
    for (qsizetype i = 0; i <= bands.size(); ++i) {
        const qreal x = plot.left() + slot * i;
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom() + kGap / 2));
    }
    // Turned off so the bar rectangles get crisp edges; save/restore gives the caller back its own
    // hint.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const ScoreDistribution::Band& band = bands[i];
        const qreal left = plot.left() + slot * i;
        if (band.count > 0) {
            const qreal width = slot * kBarShare;
            const QRectF bar(left + (slot - width) / 2, yOf(band.count), width,
                             plot.bottom() - yOf(band.count));
            painter.setPen(QPen(kBarColour.darker(130), 1));
            painter.setBrush(kBarColour);
            painter.drawRect(bar);
            painter.setPen(Qt::black);
            // The count sits in a one-line strip just above the bar's top, inside the headroom
            // that top() reserves.
            painter.drawText(QRectF(left, bar.top() - metrics.height(), slot, metrics.height()),
                             Qt::AlignHCenter | Qt::AlignBottom, QString::number(band.count));
        }
        painter.setPen(kTextColour);
        painter.drawText(QRectF(left, plot.bottom() + kGap, slot, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, band.start());
    }

    painter.setPen(QPen(kAxisColour, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setFont(m_titleFont);
    painter.setPen(kTextColour);
    // The title's top is placed below the band labels, which begin one gap under the plot, with
    // two more gaps between them.
    const QRectF title(plot.left(), plot.bottom() + metrics.height() + kGap * 2, plot.width(),
                       QFontMetricsF(m_titleFont).height());
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, m_distribution.axisTitle());
    painter.restore();
}
