#pragma once

#include "logic/monitor/SeatStates.h"

#include <QHash>
#include <QWidget>

class QLabel;
class SeatBoard;

// The legend under the seat board: a sample of every state's colour and pattern, its word and how
// many seats are in it.
class SeatLegend : public QWidget {
    Q_OBJECT
public:
    explicit SeatLegend(QWidget* parent = nullptr);

    void showCounts(const SeatBoard& board);
    // A sample of the state as the board draws it.
    static QPixmap swatch(SeatState state, const QSize& size);

private:
    QHash<SeatState, QLabel*> m_counts;
};
