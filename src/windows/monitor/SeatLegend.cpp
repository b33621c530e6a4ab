/*
 * Shows one colour sample and one word label per board state, in a row with a stretch at the end.
 * showCounts rewrites each word label as the state's word followed by the board's count for it.
 * swatch paints a sample with the same fill, hatching and border rules as the board's tiles.
 */
#include "windows/monitor/SeatLegend.h"

#include "logic/monitor/SeatBoard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SeatLegend::SeatLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lgdSeats"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("圖例："), this));
    // Each word label is kept under its state so showCounts can find it again.
    for (const SeatState state : seatstates::boardStates()) {
        auto* sample = new QLabel(this);
        sample->setPixmap(swatch(state, QSize(34, 20)));
        layout->addWidget(sample);
        auto* words = new QLabel(seatstates::look(state).word, this);
        layout->addWidget(words);
        m_counts.insert(state, words);
        layout->addSpacing(10);
    }
    layout->addStretch(1);
}

void SeatLegend::showCounts(const SeatBoard& board) {
    // Only the states created in the constructor are updated, each to its word and count, such as
    // the word followed by 12.
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        it.value()->setText(QStringLiteral("%1 %2")
                                .arg(seatstates::look(it.key()).word)
                                .arg(board.count(it.key())));
}

QPixmap SeatLegend::swatch(SeatState state, const QSize& size) {
    const SeatLook look = seatstates::look(state);
    QPixmap pixmap(size);
    pixmap.fill(look.fill);
    QPainter painter(&pixmap);
    const QRect rect(QPoint(0, 0), size);
    if (look.hatched) {
        painter.setPen(QPen(look.fill.lighter(150), 3));
        // Stripes start one height to the left so the diagonals also cover the left corner. On a
        // 34×20 sample, x runs -20, -6, 8, 22, each line rising 20 pixels.
        for (int x = -size.height(); x < size.width(); x += 14)
            painter.drawLine(x, size.height(), x + size.height(), 0);
    }
    // Dashed-border states get a grey dashed line; the others get a darker shade of their fill.
    painter.setPen(QPen(look.dashedBorder ? QColor(0x8a, 0x8a, 0x8a) : look.fill.darker(140), 1,
                        look.dashedBorder ? Qt::DashLine : Qt::SolidLine));
    // Shrunk by one pixel so the right and bottom edges of the border stay inside the pixmap.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    return pixmap;
}
