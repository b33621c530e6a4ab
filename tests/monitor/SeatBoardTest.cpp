#include "logic/monitor/SeatBoard.h"
#include "logic/monitor/SurvoraModel.h"
#include "ViewsFixture.h"

#include <QtMath>

namespace {
// A student PC row as the console stores it; an empty address stands for a blank roster row.
struct PcRow {
    const char* ip;
    const char* name;
    int seat;
    bool linking;
    const char* module;
    const char* memo;
    QVariant score = QVariant();
};

struct StateCase {
    const char* what;
    QList<PcRow> rows;
    int seat; // the seat the case looks at
    SeatState state;
    QString name;
    QString detail;
};

// Relative luminance of a colour, 0 black to 1 white.
double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// CIE lightness (L*), 0 black to 100 white: how light a colour looks.
double lightness(const QColor& colour) {
    const double y = luminance(colour);
    return y > 0.008856 ? 116 * qPow(y, 1.0 / 3) - 16 : 903.3 * y;
}
} // namespace

class SeatBoardTest : public ViewsFixture {
protected:
    void add(const PcRow& row) {
        exec(QStringLiteral("INSERT INTO Survora (Selected, IP_ADD, StuName, ClassNum, IsLinking, "
                            "NowModule, memos, score) VALUES (0, ?, ?, ?, ?, ?, ?, ?)"),
             {*row.ip ? QVariant(QString::fromUtf8(row.ip)) : QVariant(),
              QString::fromUtf8(row.name), row.seat, row.linking ? 1 : 0,
              QString::fromUtf8(row.module), QString::fromUtf8(row.memo), row.score});
    }
    // The board over the rows now in the table.
    SeatBoard read(int roster) {
        pcs.refresh();
        SeatBoard board;
        board.update(pcs, roster);
        return board;
    }
    QColor rowColour(int row) {
        return pcs.data(pcs.index(row, 0), Qt::BackgroundRole).value<QColor>();
    }

    SurvoraModel pcs;
};

TEST_F(SeatBoardTest, EachRowGivesItsSeatItsStateAndColour) {
    const QString handedIn = QStringLiteral("手動繳交完成");
    const StateCase cases[] = {
        {"no PC at the seat",
         {{"127.0.0.2", "陳小明", 1, true, "主程式", ""}},
         2,
         SeatState::Absent,
         "",
         ""},
        {"a blank roster row", {{"", "空白", 2, false, "", ""}}, 2, SeatState::Absent, "", ""},
        {"logged in, at the main menu",
         {{"127.0.0.2", "陳小明", 1, true, "主程式", ""}},
         1,
         SeatState::LoggedIn,
         "陳小明",
         "主程式"},
        {"in the test",
         {{"127.0.0.2", "陳小明", 1, true, "測驗一進行中", ""}},
         1,
         SeatState::Working,
         "陳小明",
         "測驗一進行中"},
        {"handed in by the control channel",
         {{"127.0.0.2", "陳小明", 1, true, "測驗完畢", "手動繳交完成", 88}},
         1,
         SeatState::HandedIn,
         "陳小明",
         "成績 88"},
        {"handed in with the result files",
         {{"127.0.0.2", "陳小明", 1, true, "測驗完畢", "檔案繳交完成", 72.5}},
         1,
         SeatState::HandedIn,
         "陳小明",
         "成績 72.5"},
        {"handed in, then gone",
         {{"127.0.0.2", "陳小明", 1, false, "測驗完畢", "手動繳交完成", 90}},
         1,
         SeatState::LeftAfterHandIn,
         "陳小明",
         "成績 90"},
        {"finished and gone without a score",
         {{"127.0.0.2", "陳小明", 1, false, "測驗完畢", ""}},
         1,
         SeatState::LeftWithoutHandIn,
         "陳小明",
         "測驗完畢"},
        // A new login clears the memo but leaves score 0 behind: not a hand-in.
        {"a new student after a hand-in",
         {{"127.0.0.2", "林小華", 1, true, "主程式", "", 0}},
         1,
         SeatState::LoggedIn,
         "林小華",
         "主程式"},
        {"two PCs claim one seat",
         {{"127.0.0.2", "陳小明", 3, true, "主程式", ""},
          {"127.0.0.3", "林小華", 3, true, "測驗完畢", "手動繳交完成", 80}},
         3,
         SeatState::Conflict,
         "陳小明、林小華",
         "2 台電腦"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM Survora"));
        for (const PcRow& row : c.rows)
            add(row);
        const SeatBoard board = read(3);
        ASSERT_EQ(board.tiles().size(), 3);
        const SeatTile& tile = board.tiles().at(c.seat - 1);
        EXPECT_EQ(tile.seat, c.seat);
        EXPECT_EQ(tile.state, c.state);
        EXPECT_EQ(tile.name, c.name);
        EXPECT_EQ(tile.detail, c.detail);
        // The grid paints the PC rows of the seat in the colour of the seat's tile.
        for (int row = 0; row < pcs.rowCount(); ++row) {
            if (pcs.rowSeat(row).seat == c.seat) {
                EXPECT_EQ(rowColour(row), seatstates::look(c.state).fill) << row;
            }
        }
    }
}

TEST_F(SeatBoardTest, CountsHandInsAgainstTheRosterOrThePcsListed) {
    add({"127.0.0.2", "陳小明", 1, true, "測驗完畢", "手動繳交完成", 88});
    add({"127.0.0.3", "林小華", 2, false, "測驗完畢", "手動繳交完成", 70});
    add({"127.0.0.4", "王大同", 4, true, "測驗一進行中", ""});
    add({"127.0.0.5", "尚未登入", 0, true, "主程式", "學生尚未登入身份"});

    SeatBoard board = read(0);
    EXPECT_EQ(board.progressText(), QStringLiteral("已繳交 2 / 應到 4"));
    EXPECT_EQ(board.unseated(), 1);
    // Seats reach the highest one claimed; the PC without a student has no tile.
    ASSERT_EQ(board.tiles().size(), 4);
    EXPECT_EQ(board.count(SeatState::Absent), 1);

    board = read(30);
    EXPECT_EQ(board.progressText(), QStringLiteral("已繳交 2 / 應到 30"));
    EXPECT_EQ(board.tiles().size(), 30);
    EXPECT_EQ(board.count(SeatState::Absent), 27);
    // A roster smaller than the class still shows every claimed seat.
    EXPECT_EQ(read(2).tiles().size(), 4);
}

TEST_F(SeatBoardTest, AClickSelectsEveryPcOfTheSeatAndASecondClickClearsThem) {
    add({"127.0.0.2", "陳小明", 1, true, "主程式", ""});
    add({"127.0.0.3", "林小華", 2, true, "主程式", ""});
    add({"127.0.0.4", "王大同", 2, true, "主程式", ""});
    const auto selected = [this](const char* ip) {
        return scalar(QStringLiteral("SELECT Selected FROM Survora WHERE IP_ADD = ?"),
                      {QString::fromLatin1(ip)})
            .toInt();
    };

    SeatBoard board = read(3);
    EXPECT_TRUE(board.toggle(1));
    EXPECT_EQ(selected("127.0.0.3"), 1);
    EXPECT_EQ(selected("127.0.0.4"), 1);
    EXPECT_EQ(selected("127.0.0.2"), 0);
    board = read(3);
    EXPECT_TRUE(board.tiles().at(1).selected);

    // One PC of the seat unticked in the grid: the seat is no longer selected, and a click
    // selects both again.
    exec(QStringLiteral("UPDATE Survora SET Selected = 0 WHERE IP_ADD = '127.0.0.4'"));
    board = read(3);
    EXPECT_FALSE(board.tiles().at(1).selected);
    EXPECT_TRUE(board.toggle(1));
    EXPECT_EQ(selected("127.0.0.4"), 1);
    board = read(3);
    EXPECT_TRUE(board.toggle(1));
    EXPECT_EQ(selected("127.0.0.3"), 0);
    EXPECT_EQ(selected("127.0.0.4"), 0);

    // A seat without a PC has nothing to select.
    EXPECT_FALSE(board.toggle(2));
    EXPECT_FALSE(board.toggle(99));
}

TEST(SeatLooksTest, EveryStateIsToldApartByLightnessWordAndReadableText) {
    const QList<SeatState> states = seatstates::boardStates();
    for (qsizetype i = 0; i < states.size(); ++i) {
        const SeatLook a = seatstates::look(states[i]);
        EXPECT_FALSE(a.word.isEmpty());
        // The text on a tile stands out from its fill (contrast of at least 4.5 : 1).
        const double lighter = std::max(luminance(a.fill), luminance(a.text));
        const double darker = std::min(luminance(a.fill), luminance(a.text));
        EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5) << a.word.toStdString();
        for (qsizetype j = i + 1; j < states.size(); ++j) {
            const SeatLook b = seatstates::look(states[j]);
            EXPECT_NE(a.word, b.word);
            // A washed-out projector keeps lightness apart even where hues fade.
            EXPECT_GE(std::abs(lightness(a.fill) - lightness(b.fill)), 8.0)
                << a.word.toStdString() << " / " << b.word.toStdString();
        }
    }
}
