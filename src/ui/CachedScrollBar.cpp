#include "CachedScrollBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {
// Everything of the option that the style draws from.
QString keyOf(const QStyleOptionSlider& option, qreal pixelRatio) {
    return QStringLiteral("%1x%2 %3 %4 %5-%6 %7 %8/%9/%10 %11 %12 %13 %14 %15")
        .arg(option.rect.width())
        .arg(option.rect.height())
        .arg(int(option.state))
        .arg(int(option.orientation))
        .arg(option.minimum)
        .arg(option.maximum)
        .arg(option.sliderPosition)
        .arg(option.sliderValue)
        .arg(option.singleStep)
        .arg(option.pageStep)
        .arg(option.upsideDown)
        .arg(int(option.direction))
        .arg(option.palette.cacheKey())
        .arg(int(option.activeSubControls))
        .arg(pixelRatio);
}
} // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    // Some styles draw a disabled bar with patterns that come out otherwise on a picture.
    if (underMouse() || isSliderDown() || !isEnabled()) {
        m_key.clear();
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QPainter painter(this);
    // Patterned brushes (some styles fill with them) are aligned to the window, not to the bar.
    const QPointF origin = painter.brushOrigin();
    const qreal ratio = devicePixelRatioF();
    const QString key =
        keyOf(option, ratio) + QStringLiteral(" %1,%2").arg(origin.x()).arg(origin.y());
    if (key != m_key) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        picture.setBrushOrigin(origin);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &picture, this);
        m_key = key;
    }
    painter.drawPixmap(0, 0, m_picture);
}

void CachedScrollBar::changeEvent(QEvent* event) {
    // Another style draws another bar from the same option.
    if (event->type() == QEvent::StyleChange)
        m_key.clear();
    QScrollBar::changeEvent(event);
}
