/*
 * Lays out seat tiles in a fixed number of columns, paints them, and reports clicks and tooltips
 * by tile index. showTiles and setColumns store the data, reset the fitted width and call
 * fitTexts, which elides names and details to the current tile width once per width; resizeEvent
 * calls it again. tileRect and tileAt map between tile index and position in opposite directions
 * over the same grid of gaps and tiles, and paintEvent, mousePressEvent and event rely on them.
 * The widget's height follows from tile count and columns alone.
 */
#include "SeatBoardWidget.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {
// Horizontal padding inside a tile; name and detail are elided to the tile width less twice this.
constexpr int kPad = 6;
// Side of the ticked box drawn on a selected tile, in pixels.
constexpr int kCheck = 14;
const QColor kSelectedOutline(0x0b, 0x1f, 0x66);

// Copies the given font with a new point size and weight; the three fonts in the constructor all
// derive from the widget's font at construction.
QFont sized(QFont font, qreal points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

SeatBoardWidget::SeatBoardWidget(QWidget* parent)
    : QWidget(parent), m_seatFont(sized(font(), 11, true)), m_nameFont(sized(font(), 13, true)),
      m_smallFont(sized(font(), 10, false)) {
    setObjectName(QStringLiteral("brdSeats"));
    // paintEvent fills the whole exposed area with the base colour itself, so Qt need not erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a layout ask heightForWidth, which returns the height the rows of tiles need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SeatBoardWidget::setColumns(int columns) {
    // Fewer than one column is raised to one, so the divisions in tileWidth, tileRect and tileAt
    // never divide by zero.
    m_columns = std::max(1, columns);
    // Zero never equals a tile width, which is at least kNarrowestTile, so fitTexts always fits
    // the texts again after this.
    m_fittedWidth = 0;
    fitTexts();
    updateGeometry();
    update();
}

void SeatBoardWidget::showTiles(const QList<SeatTile>& tiles) {
    const bool resized = tiles.size() != m_tiles.size();
    m_tiles.clear();
    m_tiles.reserve(tiles.size());
    for (const SeatTile& tile : tiles)
        m_tiles.append({tile, {}, {}, {}});
    m_fittedWidth = 0;
    fitTexts();
    // Only a change in tile count can change the height, so the geometry is updated only then.
    if (resized)
        updateGeometry();
    update();
}

// Shares the width left after the columns + 1 gaps among the columns, then clamps it. With 8
// columns and 6-pixel gaps, an 800-pixel widget gives (800 - 54) / 8 = 93; a 600-pixel one gives
// 68, raised to 92, so the tiles then run past the right edge.
int SeatBoardWidget::tileWidth() const {
    const int available = (width() - kGap * (m_columns + 1)) / m_columns;
    return std::clamp(available, kNarrowestTile, kWidestTile);
}

// Row-major placement: index 10 with 8 columns is column 2, row 1, so its left edge is 6 + 2 * (w
// + 6) and its top 6 + 88.
QRect SeatBoardWidget::tileRect(int index) const {
    const int w = tileWidth();
    const int column = index % m_columns;
    const int row = index / m_columns;
    return QRect(kGap + column * (w + kGap), kGap + row * (kTileHeight + kGap), w, kTileHeight);
}

// Maps a point back to a tile index for hit testing; it returns -1 for gaps, for points past the
// last column and for points past the last tile.
int SeatBoardWidget::tileAt(const QPoint& point) const {
    const int w = tileWidth();
    const int column = (point.x() - kGap) / (w + kGap);
    const int row = (point.y() - kGap) / (kTileHeight + kGap);
    // Checked after dividing because integer division truncates toward zero: a point at x = 3
    // would otherwise land in column 0.
    if (point.x() < kGap || point.y() < kGap || column >= m_columns)
        return -1;
    const int index = row * m_columns + column;
    // The contains test rejects points in the gap to the right of or below a tile, which still
    // fall into that tile's column and row cell.
    return index < m_tiles.size() && tileRect(index).contains(point) ? index : -1;
}

// The width is ignored: the height depends only on the number of rows, rounded up. 17 tiles in 8
// columns make 3 rows, so the height is 6 + 3 * 88 = 270 pixels; no tiles give 6.
int SeatBoardWidget::heightForWidth(int) const {
    const int rows = (static_cast<int>(m_tiles.size()) + m_columns - 1) / m_columns;
    return kGap + rows * (kTileHeight + kGap);
}

QSize SeatBoardWidget::sizeHint() const {
    return minimumSizeHint();
}

// All columns at their narrowest plus the gaps: 6 + 8 * 98 = 790 pixels for 8 columns.
QSize SeatBoardWidget::minimumSizeHint() const {
    return QSize(kGap + m_columns * (kNarrowestTile + kGap), heightForWidth(0));
}

void SeatBoardWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the tile width and so how much of each name fits; fitTexts returns at
    // once when the tile width is unchanged.
    fitTexts();
}

// Prepares the texts paintEvent draws, so painting does no eliding. The seat number is zero-padded
// to two digits (5 becomes 05, 123 stays 123); name and detail are cut with an ellipsis on the
// right to the tile width less both paddings.
void SeatBoardWidget::fitTexts() {
    const int w = tileWidth();
    if (w == m_fittedWidth)
        return;
    m_fittedWidth = w;
    const QFontMetrics name(m_nameFont);
    const QFontMetrics small(m_smallFont);
    const int inner = w - 2 * kPad;
    for (Drawn& drawn : m_tiles) {
        drawn.seat = QStringLiteral("%1").arg(drawn.tile.seat, 2, 10, QLatin1Char('0'));
        drawn.name = name.elidedText(drawn.tile.name, Qt::ElideRight, inner);
        drawn.detail = small.elidedText(drawn.tile.detail, Qt::ElideRight, inner);
    }
}

// Paints only the tiles that touch the exposed rectangle, after filling that rectangle with the
// base colour.
void SeatBoardWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().base());
    if (m_tiles.isEmpty())
        return;
    const int w = tileWidth();
    // The exposed rows and columns come from the same grid arithmetic as tileAt. The first row and
    // column are held at zero and the last column at the final one, so a rectangle over the gaps
    // or beyond the grid stays in range.
    const int firstRow = std::max(0, (exposed.top() - kGap) / (kTileHeight + kGap));
    const int lastRow = (exposed.bottom() - kGap) / (kTileHeight + kGap);
    const int firstColumn = std::max(0, (exposed.left() - kGap) / (w + kGap));
    const int lastColumn = std::min(m_columns - 1, (exposed.right() - kGap) / (w + kGap));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * m_columns + column;
            // Tiles fill row by row, so once one index passes the last tile every later one does
            // too, and painting can stop.
            if (index >= m_tiles.size())
                return;
            drawTile(painter, m_tiles[index], tileRect(index));
        }
    }
}

// Colours and the state word come from seatstates::look for the tile's state. The layers go in
// order: fill, optional diagonal hatch, border, selection outline and ticked box, then the four
// texts.
void SeatBoardWidget::drawTile(QPainter& painter, const Drawn& drawn, const QRect& rect) const {
    const SeatLook look = seatstates::look(drawn.tile.state);
    painter.fillRect(rect, look.fill);
    if (look.hatched) {
        painter.save();
        painter.setClipRect(rect);
        painter.setPen(QPen(look.fill.lighter(150), 3));
        // The lines rise at 45 degrees, one tile height across, every 14 pixels. Starting one
        // height left of the tile covers its bottom-left corner, and the clip set above keeps the
        // strokes inside.
        for (int x = rect.left() - rect.height(); x < rect.right(); x += 14)
            painter.drawLine(x, rect.bottom(), x + rect.height(), rect.top());
        painter.restore();
    }
    QPen border(look.dashedBorder ? QColor(0x8a, 0x8a, 0x8a) : look.fill.darker(140), 1,
                look.dashedBorder ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(border);
    // Shrinking by one pixel keeps the one-pixel border inside the rect's right and bottom edges.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    const QRect inner = rect.adjusted(kPad, 4, -kPad, -4);
    int seatLeft = inner.left();
    if (drawn.tile.selected) {
        painter.setPen(QPen(kSelectedOutline, 4));
        // The 4-pixel pen spreads past the tile edges into the surrounding gap and draws over the
        // border.
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        const QRect box(inner.left(), inner.top() + 2, kCheck, kCheck);
        painter.fillRect(box, Qt::white);
        painter.setPen(QPen(kSelectedOutline, 2));
        painter.drawRect(box);
        painter.drawPolyline(QPolygon({box.topLeft() + QPoint(3, 7), box.topLeft() + QPoint(6, 11),
                                       box.topLeft() + QPoint(11, 3)}));
        // The seat number then starts 5 pixels right of the box instead of at the inner left.
        seatLeft = box.right() + 5;
    }
    painter.setPen(look.text);
    // Vertical budget: 22 pixels for the first line, which the seat number and state word share,
    // 26 for the name and 22 for the detail. That is 70 in all, inside the 74 left by the 4-pixel
    // top and bottom insets of the 82-pixel tile.
    const int line = 22;
    painter.setFont(m_seatFont);
    painter.drawText(QRect(seatLeft, inner.top(), inner.right() - seatLeft, line),
                     Qt::AlignLeft | Qt::AlignVCenter, drawn.seat);
    painter.setFont(m_smallFont);
    // The state word sits right-aligned on the same first line as the seat number.
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), line),
                     Qt::AlignRight | Qt::AlignVCenter, look.word);
    painter.setFont(m_nameFont);
    painter.drawText(QRect(inner.left(), inner.top() + line, inner.width(), 26),
                     Qt::AlignLeft | Qt::AlignVCenter, drawn.name);
    painter.setFont(m_smallFont);
    painter.drawText(QRect(inner.left(), inner.top() + line + 26, inner.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, drawn.detail);
}

void SeatBoardWidget::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget; a left click on a gap is consumed without a signal.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const int index = tileAt(event->position().toPoint()); index >= 0)
        emit tileClicked(index);
}

// Handles tooltip requests itself. Over a tile it shows the seat number with the state word, then
// the name and detail when they are not empty; over a gap it hides any tooltip. It returns true
// either way.
bool SeatBoardWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = tileAt(help->pos());
    if (index < 0) {
        QToolTip::hideText();
        return true;
    }
    const SeatTile& tile = m_tiles[index].tile;
    QStringList lines{
        QStringLiteral("座號 %1：%2").arg(tile.seat).arg(seatstates::look(tile.state).word)};
    if (!tile.name.isEmpty())
        lines << tile.name;
    if (!tile.detail.isEmpty())
        lines << tile.detail;
    QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), this);
    return true;
}
