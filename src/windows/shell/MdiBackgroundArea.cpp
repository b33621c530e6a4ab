/*
 * Keeps the background picture as its encoded file bytes and decodes it only at the viewport's
 * size, once per size change. The decoded picture is scaled to cover the whole area and cropped
 * evenly; without a picture, QMdiArea's own painting is used.
 */
#include "windows/shell/MdiBackgroundArea.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPaintEvent>

MdiBackgroundArea::MdiBackgroundArea(QWidget* parent) : QMdiArea(parent) {}

// All old state is cleared and a repaint queued before reading, so a failed load leaves no
// picture. The reader takes the size from the image header without decoding the picture.
bool MdiBackgroundArea::setBackgroundFile(const QString& path) {
    m_encoded.clear();
    m_imageSize = QSize();
    m_scaled = QPixmap();
    m_fittedArea = QSize();
    viewport()->update();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray encoded = file.readAll();
    QBuffer buffer(&encoded);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty())
        return false;
    m_encoded = std::move(encoded);
    m_imageSize = size;
    return true;
}

QPixmap MdiBackgroundArea::fitted(const QSize& area) const {
    // Fill the whole area and crop the overflow evenly on both sides.
    const QSize expanded = m_imageSize.scaled(area, Qt::KeepAspectRatioByExpanding);
    QByteArray encoded = m_encoded;
    QBuffer buffer(&encoded);
    QImageReader reader(&buffer);
    reader.setScaledSize(expanded);
    const QImage picture = reader.read();
    if (picture.isNull())
        return QPixmap();
    // Example: a 1600 x 1000 picture for a 1200 x 600 area expands to 1200 x 750, so the offset is
    // (0, 75) and rows 75 to 674 are kept.
    const QPoint offset((picture.width() - area.width()) / 2,
                        (picture.height() - area.height()) / 2);
    return QPixmap::fromImage(picture.copy(QRect(offset, area)));
}

void MdiBackgroundArea::paintEvent(QPaintEvent* event) {
    const QSize area = viewport()->size();
    // The area is recorded even when decoding fails, so a failed decode is not retried until the
    // size changes.
    if (!m_encoded.isEmpty() && m_fittedArea != area && !area.isEmpty()) {
        m_scaled = fitted(area);
        m_fittedArea = area;
    }
    // Falls back to the default painting when there is no picture, decoding failed, or the crop's
    // size does not match the area.
    if (m_scaled.isNull() || m_scaled.size() != area) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.drawPixmap(event->rect(), m_scaled, event->rect());
}
