#pragma once

#include "SeatBoard.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>

// Draws the seat board: one tile per seat in rows of `columns`, coloured and worded by its state,
// with the student's name and the score or what the program shows; a selected seat has a heavy
// outline and a ticked box. Tiles widen to fill the width. Only the tiles in the exposed area are
// drawn; their texts are fitted and laid out when they change, not per paint.
class SeatBoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit SeatBoardWidget(QWidget* parent = nullptr);

    static constexpr int kGap = 6;
    static constexpr int kTileHeight = 82;
    static constexpr int kNarrowestTile = 92;
    static constexpr int kWidestTile = 220;

    void setColumns(int columns);
    int columns() const { return m_columns; }
    void showTiles(const QList<SeatTile>& tiles);
    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    // The tile under `point`; -1 for none.
    int tileAt(const QPoint& point) const;
    QRect tileRect(int index) const;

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
    };
    int tileWidth() const;
    // Fits and lays out the texts of every tile (`all`) or of the tiles that have none yet.
    void fitTexts(bool all);
    QStaticText text(const QString& shown, const QFont& font) const;
    // The tile's fill, pattern, border and selection mark; its texts are drawn after.
    void drawTile(QPainter& painter, const Drawn& drawn, const QRect& rect) const;

    QList<Drawn> m_tiles;
    int m_columns = 8;
    int m_fittedWidth = 0;
    QFont m_seatFont;
    QFont m_nameFont;
    QFont m_smallFont;
    QHash<SeatState, QStaticText> m_words;
};
