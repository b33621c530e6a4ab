#pragma once

#include "logic/monitor/SeatStates.h"

#include <QList>
#include <QString>

class SurvoraModel;

// One seat of the board: who sits there and what the seat's PC is doing.
struct SeatTile {
    int seat = 0;
    SeatState state = SeatState::Absent;
    QString name;          // the student; every name at a disputed seat
    QString detail;        // the score once handed in, else what the student program shows
    QList<qint64> rowKeys; // the seat's PC rows (their rowids)
    bool selected = false; // every PC row of the seat carries the selection mark
};

// The seat board's contents: seats 1 to the roster size (further when a PC claims a higher seat),
// each drawn from the student PC list the grids show, so the board costs one pass over rows that
// are already read. A click on a seat sets or clears `Selected` of its PC rows: the same selection
// the grids tick and the teacher's commands go to.
class SeatBoard {
public:
    // Builds the tiles from the list's rows. `roster`: the expected number of students (0 when the
    // teacher has not said).
    void update(const SurvoraModel& pcs, int roster);

    const QList<SeatTile>& tiles() const { return m_tiles; }
    // Seats whose PC is in `state`.
    int count(SeatState state) const;
    // PCs that handed in, listed PCs without a seat (nobody logged in).
    int handedIn() const { return m_handedIn; }
    int unseated() const { return m_unseated; }
    int pcs() const { return m_pcs; }
    // The roster size, or the number of PCs listed when the teacher gave none.
    int expected() const;
    // "已繳交 n / 應到 m"
    QString progressText() const;
    static QString progressText(int handedIn, int expected);

    // Selects every PC of tile `index`, or deselects them when all were selected. False when the
    // seat has no PC. Throws SqlError.
    bool toggle(int index);

private:
    QList<SeatTile> m_tiles;
    int m_roster = 0;
    int m_handedIn = 0;
    int m_unseated = 0;
    int m_pcs = 0;
};
