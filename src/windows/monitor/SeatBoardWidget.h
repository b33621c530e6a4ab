#pragma once

#include "logic/monitor/SeatBoard.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>

// Draws the seat board: one tile per seat in rows of `columns`, coloured and worded by its state,
// with the student's name and the score or what the program shows; a selected seat has a heavy
// outline and a ticked box. Tiles widen to fill the width and, while the rows leave room below
// them, grow taller to fill the height too, with a larger name and room for a second line of
// what the program shows. Only the tiles in the exposed area are drawn; their texts are fitted
// and laid out when they or the tiles' size change, not per paint. GUI thread.
class SeatBoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit SeatBoardWidget(QWidget* parent = nullptr);

    static constexpr int kGap = 6;
    // The height of a tile when the rows need all the room (the board then scrolls), and the
    // tallest a tile grows to when they leave room.
    static constexpr int kTileHeight = 82;
    static constexpr int kTallestTile = 2 * kTileHeight;
    static constexpr int kNarrowestTile = 92;
    static constexpr int kWidestTile = 220;

    void setColumns(int columns);
    int columns() const { return m_columns; }
    void showTiles(const QList<SeatTile>& tiles);
    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    // The tile under `point`; -1 for none.
    int tileAt(const QPoint& point) const;
    QRect tileRect(int index) const;
    int tileHeight() const { return m_tileHeight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tileClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Drawn {
        SeatTile tile;
        QStaticText seat;
        QStaticText name;
        QStaticText detail;
        QStaticText detailMore; // its second line, where the tile has room for one
    };
    int tileWidth() const;
    // The tiles' height for the widget's height: taller while the rows leave room.
    int fittingTileHeight() const;
    int rows() const;
    // Fits and lays out the texts of every tile (`all`) or of the tiles that have none yet.
    void fitTexts(bool all);
    QStaticText text(const QString& shown, const QFont& font) const;
    // What the program shows, fitted into `inner` pixels: on two lines of about the same length
    // when `twoLines` allows and it needs them, else on one, cut short when it is too long.
    void fitDetail(Drawn& drawn, int inner, bool twoLines) const;
    // The tile's fill, pattern, border and selection mark; its texts are drawn after.
    void drawTile(QPainter& painter, const Drawn& drawn, const QRect& rect) const;

    QList<Drawn> m_tiles;
    int m_columns = 8;
    int m_fittedWidth = 0;
    int m_tileHeight = kTileHeight;
    int m_fittedHeight = 0;
    int m_detailHeight = 0; // the room at a tile's foot for what the program shows
    QFont m_seatFont;
    QFont m_baseNameFont;
    QFont m_nameFont; // grows with the tiles
    QFont m_smallFont;
    QHash<SeatState, QStaticText> m_words;
};
