#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QString>

// A grid's scroll bar that keeps its last drawing and draws it again as a picture while nothing
// it shows has changed. A table view raises its scroll bars over each other every time it lays
// itself out (new rows, wider columns), and each raise has the bar drawn anew by the style:
// about a millisecond a bar with Fusion, twice a refresh for a monitoring grid. At a new range
// or position only the slider and the arrows are drawn again, over the kept groove. Under the
// mouse, dragged or disabled, the bar is drawn by the style as usual.
class CachedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    CachedScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_key;
    QPixmap m_picture;
    QString m_look;
    QPixmap m_groove;
};
