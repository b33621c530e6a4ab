/*
 * Paints a horizontal bar without text from two cached style drawings: the bar at its minimum and
 * at its maximum. The full drawing is shown only over the filled width. Because keyOf covers
 * everything except the value, a value change only redraws from the cached pictures. Bars showing
 * text, busy bars and vertical bars clear the key and are painted by QProgressBar.
 */
#include "widgets/CachedProgressBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>

namespace {
// Everything of the option that the style draws from, but the value.
QString keyOf(const QStyleOptionProgressBar& option, qreal pixelRatio, const QPointF& origin) {
    return QStringLiteral("%1x%2 %3 %4 %5 %6 %7 %8 %9,%10")
        .arg(option.rect.width())
        .arg(option.rect.height())
        .arg(int(option.state))
        .arg(option.invertedAppearance)
        .arg(int(option.direction))
        .arg(option.palette.cacheKey())
        .arg(pixelRatio)
        .arg(origin.x())
        .arg(origin.y());
}

// The option is taken by value, so setting progress leaves the caller's copy alone. The brush
// origin is the widget painter's, so patterns line up with what is painted directly.
QPixmap drawnAt(QWidget* bar, QStyleOptionProgressBar option, int progress, const QPointF& origin) {
    const qreal ratio = bar->devicePixelRatioF();
    QPixmap picture(bar->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrushOrigin(origin);
    option.progress = progress;
    bar->style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, bar);
    return picture;
}
} // namespace

CachedProgressBar::CachedProgressBar(QWidget* parent) : QProgressBar(parent) {}

void CachedProgressBar::paintEvent(QPaintEvent* event) {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Equal minimum and maximum is Qt's busy state; leaving it out also keeps the division below
    // from dividing by zero.
    const bool busy = option.minimum == option.maximum;
    if (option.textVisible || busy || orientation() != Qt::Horizontal) {
        m_key.clear();
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Patterned brushes (some styles fill with them) are aligned to the window, not to the bar.
    const QPointF origin = painter.brushOrigin();
    const QString key = keyOf(option, devicePixelRatioF(), origin);
    if (key != m_key) {
        m_empty = drawnAt(this, option, option.minimum, origin);
        m_full = drawnAt(this, option, option.maximum, origin);
        m_key = key;
    }
    // Example: range 0–200, value 50, width 300 gives done 0.25 and filled 75; qBound keeps values
    // outside the range inside the bar.
    const double done = double(option.progress - option.minimum) /
                        (double(option.maximum) - double(option.minimum));
    const int filled = qBound(0, qRound(done * width()), width());
    // The filled part starts at the right edge when exactly one of the inverted and right-to-left
    // settings holds, since together they cancel out. With width 300 and filled 75, that start is
    // 225.
    const int from =
        option.invertedAppearance != (option.direction == Qt::RightToLeft) ? width() - filled : 0;
    painter.drawPixmap(0, 0, m_empty);
    if (filled > 0) {
        // The source rectangle is in device pixels: at ratio 2, the 75 pixels starting at 225 are
        // read as 150 pixels starting at 450.
        const qreal ratio = m_full.devicePixelRatio();
        painter.drawPixmap(QRectF(from, 0, filled, height()), m_full,
                           QRectF(from * ratio, 0, filled * ratio, height() * ratio));
    }
}

void CachedProgressBar::changeEvent(QEvent* event) {
    // Another style draws another bar from the same option.
    if (event->type() == QEvent::StyleChange)
        m_key.clear();
    QProgressBar::changeEvent(event);
}
