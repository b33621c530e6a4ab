#pragma once

#include <QImage>
#include <QMdiArea>
#include <QPixmap>

// The frame's workspace with the system's background picture painted behind the child windows,
// scaled to fill the area without distortion.
class MdiBackgroundArea : public QMdiArea {
    Q_OBJECT
public:
    explicit MdiBackgroundArea(QWidget* parent = nullptr);

    void setBackgroundImage(const QImage& image);
    bool hasBackgroundImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // m_image fitted to the viewport's current size
};
