#pragma once

#include <QByteArray>
#include <QMdiArea>
#include <QPixmap>
#include <QSize>

// The frame's workspace with the system's background picture painted behind the child windows,
// scaled to fill the area without distortion. Only the picture's file is kept; it is decoded
// at the area's size when that changes, so the console does not hold a full-size picture (9 MB
// for 1920 x 1200) beside the thousands of connections of a full exam hall.
class MdiBackgroundArea : public QMdiArea {
    Q_OBJECT
public:
    explicit MdiBackgroundArea(QWidget* parent = nullptr);

    // False, and no picture, when the file cannot be read as one.
    bool setBackgroundFile(const QString& path);
    bool hasBackgroundImage() const { return !m_encoded.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap fitted(const QSize& area) const;

    QByteArray m_encoded;
    QSize m_imageSize;
    QPixmap m_scaled; // the picture fitted to m_fittedArea, null when it could not be decoded
    QSize m_fittedArea;
};
