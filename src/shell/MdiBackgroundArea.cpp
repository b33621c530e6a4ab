/*
 * Paints the background picture behind the child windows from a pixmap cropped to the viewport,
 * rebuilt only when the viewport's size changes or a new picture is set.
 */
#include "MdiBackgroundArea.h"

#include <QPainter>
#include <QPaintEvent>

MdiBackgroundArea::MdiBackgroundArea(QWidget* parent) : QMdiArea(parent) {}

void MdiBackgroundArea::setBackgroundImage(const QImage& image) {
    m_image = image;
    m_scaled = QPixmap();
    viewport()->update();
}

void MdiBackgroundArea::paintEvent(QPaintEvent* event) {
    // Without a picture the workspace is painted as usual.
    if (m_image.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    const QSize area = viewport()->size();
    if (m_scaled.size() != area) {
        // Fill the whole area and crop the overflow evenly on both sides.
        const QImage fitted =
            m_image.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // E.g. 1600x900 into 800x600 scales to 1067x600, giving offset (133, 0).
        const QPoint offset((fitted.width() - area.width()) / 2,
                            (fitted.height() - area.height()) / 2);
        m_scaled = QPixmap::fromImage(fitted.copy(QRect(offset, area)));
    }
    QPainter painter(viewport());
    painter.drawPixmap(event->rect(), m_scaled, event->rect());
}
