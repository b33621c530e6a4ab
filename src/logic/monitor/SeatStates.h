#pragma once

#include <QColor>
#include <QList>
#include <QString>

class SqlRows;

// What a seat of the classroom is doing, as the seat board and the student PC grid's rows show it.
enum class SeatState {
    Absent,            // no PC at the seat (or only a blank roster row)
    NotLoggedIn,       // a PC without a student: it has no seat on the board
    LoggedIn,          // a student logged in, the program idle
    Working,           // the program is in a test or a practice (NowModule)
    HandedIn,          // a score arrived ("手動繳交完成" or returned with the files)
    LeftAfterHandIn,   // handed in, then the PC disconnected
    LeftWithoutHandIn, // disconnected with nothing handed in (a finished test kept listed)
    Conflict,          // two PCs claim the seat
};

// How a state looks. Neighbouring states differ in hue and by at least ten steps of lightness,
// and every state carries its word, so a washed-out projector or a colour-blind teacher still
// tells them apart; the warning is hatched as well.
struct SeatLook {
    QColor fill;
    QColor text;
    QString word;
    bool dashedBorder = false;
    bool hatched = false;
};

namespace seatstates {
SeatLook look(SeatState state);
// The states the board's legend explains, in the order of a test's life.
QList<SeatState> boardStates();

// A row of the student PC list: the seat it stands for on the board (its ClassNum; 0 when it has
// none: nobody logged in, or a blank roster row without a PC) and its state.
struct RowSeat {
    int seat = 0;
    SeatState state = SeatState::Absent;
    bool handedIn = false; // the row's own hand-in, also when the seat is disputed
};
// Every row of the student PC list (`select * from survora`), in order: rows of one seat claimed
// from two addresses are all Conflict.
QList<RowSeat> ofRows(const SqlRows& rows);
} // namespace seatstates
