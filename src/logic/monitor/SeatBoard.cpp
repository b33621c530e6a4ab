/*
 * Builds the seat tiles from rows the SurvoraModel already holds. One pass finds the highest seat
 * and a second fills the tiles and counters, and all of them are reset on each update. toggle()
 * writes `Selected` through StudentPcTable in one transaction and leaves the tiles unchanged until
 * the next update.
 */
#include "logic/monitor/SeatBoard.h"

#include "logic/monitor/SurvoraModel.h"
#include "records/StudentPcTable.h"
#include "store/Sql.h"

#include <algorithm>

namespace {
QString scoreText(const QVariant& score) {
    return QStringLiteral("成績 ") + QString::number(score.toDouble(), 'g', 6);
}
} // namespace

void SeatBoard::update(const SurvoraModel& pcs, int roster) {
    const SqlRows& rows = pcs.rows();
    // Column positions are looked up by name once, before the row loops.
    const int name = rows.columnIndex(QStringLiteral("StuName"));
    const int score = rows.columnIndex(QStringLiteral("score"));
    const int module = rows.columnIndex(QStringLiteral("NowModule"));
    const int selected = rows.columnIndex(QStringLiteral("Selected"));
    const int key = rows.columnIndex(SurvoraModel::rowKeyColumn());
    const int ip = rows.columnIndex(QStringLiteral("IP_ADD"));

    m_roster = std::max(roster, 0);
    m_handedIn = 0;
    m_unseated = 0;
    m_pcs = 0;
    // The tile count is the larger of the roster and the highest claimed seat. With a roster of 30
    // and a PC at seat 35, there are 35 tiles, and seats 31 to 34 stay Absent.
    int highest = m_roster;
    for (int row = 0; row < rows.size(); ++row)
        highest = std::max(highest, pcs.rowSeat(row).seat);
    m_tiles = QList<SeatTile>(highest);
    for (int seat = 1; seat <= highest; ++seat)
        m_tiles[seat - 1].seat = seat;

    for (int row = 0; row < rows.size(); ++row) {
        const seatstates::RowSeat& at = pcs.rowSeat(row);
        const bool hasPc = !rows.value(row, ip).toString().trimmed().isEmpty();
        m_pcs += hasPc ? 1 : 0;
        m_handedIn += at.handedIn ? 1 : 0;
        // Seatless rows still count toward PCs and hand-ins, but only NotLoggedIn ones count as
        // unseated.
        if (at.seat == 0) {
            m_unseated += at.state == SeatState::NotLoggedIn ? 1 : 0;
            continue;
        }
        SeatTile& tile = m_tiles[at.seat - 1];
        const bool first = tile.rowKeys.isEmpty();
        const bool rowSelected = rows.value(row, selected).toInt() != 0;
        tile.rowKeys << rows.value(row, key).toLongLong();
        // Each row overwrites the state, so the last row at a seat sets its state.
        tile.state = at.state;
        // A tile is selected only if every one of its rows is: the first row sets the flag and
        // each later row can only clear it.
        tile.selected = (first || tile.selected) && rowSelected;
        const QString student = rows.value(row, name).toString().trimmed();
        tile.name = first ? student : tile.name + QStringLiteral("、") + student;
        // The detail is also overwritten per row. For example, a seat with two rows shows `2 台電腦`
        // when the second row is in Conflict.
        if (at.state == SeatState::Conflict)
            tile.detail = QStringLiteral("%1 台電腦").arg(tile.rowKeys.size());
        else if (at.handedIn)
            tile.detail = scoreText(rows.value(row, score));
        else
            tile.detail = rows.value(row, module).toString().trimmed();
    }
}

int SeatBoard::count(SeatState state) const {
    return static_cast<int>(std::count_if(m_tiles.cbegin(), m_tiles.cend(),
                                          [state](const SeatTile& t) { return t.state == state; }));
}

int SeatBoard::expected() const {
    // A roster of 0 falls back to the number of rows with an IP.
    return m_roster > 0 ? m_roster : m_pcs;
}

QString SeatBoard::progressText() const {
    return progressText(m_handedIn, expected());
}

QString SeatBoard::progressText(int handedIn, int expected) {
    return QStringLiteral("已繳交 %1 / 應到 %2").arg(handedIn).arg(expected);
}

bool SeatBoard::toggle(int index) {
    if (index < 0 || index >= m_tiles.size() || m_tiles[index].rowKeys.isEmpty())
        return false;
    const SeatTile& tile = m_tiles[index];
    // A partly selected seat becomes fully selected; only a fully selected one is cleared.
    const bool select = !tile.selected;
    StudentPcTable pcs;
    Sql::transaction([&] {
        for (const qint64 key : tile.rowKeys)
            pcs.setSelected(key, select);
    });
    return true;
}
