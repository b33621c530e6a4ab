#include "widgets/CachedScrollBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {
// What the style draws the groove from: the bar's size and look.
QString lookOf(const QStyleOptionSlider& option, qreal pixelRatio, const QPointF& origin) {
    return QStringLiteral("%1x%2 %3 %4 %5 %6 %7 %8,%9")
        .arg(option.rect.width())
        .arg(option.rect.height())
        .arg(int(option.state))
        .arg(int(option.orientation))
        .arg(int(option.direction))
        .arg(option.palette.cacheKey())
        .arg(pixelRatio)
        .arg(origin.x())
        .arg(origin.y());
}

// What it draws the rest from: the range and the position in it.
QString positionOf(const QStyleOptionSlider& option) {
    return QStringLiteral(" %1-%2 %3 %4/%5/%6 %7 %8")
        .arg(option.minimum)
        .arg(option.maximum)
        .arg(option.sliderPosition)
        .arg(option.sliderValue)
        .arg(option.singleStep)
        .arg(option.pageStep)
        .arg(option.upsideDown)
        .arg(int(option.activeSubControls));
}

QPixmap emptyPicture(QSize size, qreal ratio) {
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}
} // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void CachedScrollBar::paintEvent(QPaintEvent* event) {
    // Some styles draw a disabled bar with patterns that come out otherwise on a picture.
    if (underMouse() || isSliderDown() || !isEnabled()) {
        m_key.clear();
        m_look.clear();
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
    const QString look = lookOf(option, ratio, origin);
    const QString key = look + positionOf(option);
    if (key != m_key) {
        // The groove is most of the drawing (Fusion fills its gradient on Qt's painting
        // threads) and does not move with the range: it is kept for the bar's next position.
        if (look != m_look) {
            m_groove = emptyPicture(size(), ratio);
            QPainter groove(&m_groove);
            groove.setBrushOrigin(origin);
            option.subControls = QStyle::SC_ScrollBarGroove;
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &groove, this);
            m_look = look;
        }
        m_picture = emptyPicture(size(), ratio);
        QPainter picture(&m_picture);
        picture.setBrushOrigin(origin);
        picture.drawPixmap(0, 0, m_groove);
        option.subControls = QStyle::SubControls(QStyle::SC_All) & ~QStyle::SC_ScrollBarGroove;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &picture, this);
        m_key = key;
    }
    painter.drawPixmap(0, 0, m_picture);
}

void CachedScrollBar::changeEvent(QEvent* event) {
    // Another style draws another bar from the same option.
    if (event->type() == QEvent::StyleChange) {
        m_key.clear();
        m_look.clear();
    }
    QScrollBar::changeEvent(event);
}
