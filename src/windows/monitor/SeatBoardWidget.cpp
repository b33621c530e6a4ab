#include "windows/monitor/SeatBoardWidget.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {
// The room between a tile's edge and its texts.
constexpr int kPad = 8;
constexpr int kCheck = 14;
// The lines of a tile: the seat and the state's word on top, what the program shows at the
// bottom (one or two lines), the name in the room between.
constexpr int kLine = 22;
constexpr int kDetailLine = 18;
// A character as wide as the Chinese ones.
const QChar kWideChar(0x4e00);
// The name grows with the tile, up to this much.
constexpr qreal kLargestName = 1.5;
const QColor kSelectedOutline(0x0b, 0x1f, 0x66);

QFont sized(QFont font, qreal points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

SeatBoardWidget::SeatBoardWidget(QWidget* parent)
    : QWidget(parent), m_seatFont(sized(font(), 11, true)), m_baseNameFont(sized(font(), 13, true)),
      m_nameFont(m_baseNameFont), m_smallFont(sized(font(), 10, false)) {
    setObjectName(QStringLiteral("brdSeats"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const SeatState state : seatstates::boardStates())
        m_words.insert(state, text(seatstates::look(state).word, m_smallFont));
}

QStaticText SeatBoardWidget::text(const QString& shown, const QFont& font) const {
    QStaticText laidOut(shown);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

void SeatBoardWidget::setColumns(int columns) {
    m_columns = std::max(1, columns);
    m_tileHeight = fittingTileHeight();
    fitTexts(true);
    updateGeometry();
    update();
}

void SeatBoardWidget::showTiles(const QList<SeatTile>& tiles) {
    const bool resized = tiles.size() != m_tiles.size();
    QList<Drawn> drawn;
    drawn.reserve(tiles.size());
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const SeatTile& tile = tiles[i];
        // A seat whose texts did not change keeps them laid out.
        if (i < m_tiles.size() && m_tiles[i].tile.seat == tile.seat &&
            m_tiles[i].tile.name == tile.name && m_tiles[i].tile.detail == tile.detail)
            drawn.append(
                {tile, m_tiles[i].seat, m_tiles[i].name, m_tiles[i].detail, m_tiles[i].detailMore});
        else
            drawn.append({tile, {}, {}, {}, {}});
    }
    m_tiles = std::move(drawn);
    if (resized)
        m_tileHeight = fittingTileHeight();
    fitTexts(false);
    if (resized)
        updateGeometry();
    update();
}

int SeatBoardWidget::rows() const {
    return (static_cast<int>(m_tiles.size()) + m_columns - 1) / m_columns;
}

int SeatBoardWidget::tileWidth() const {
    const int available = (width() - kGap * (m_columns + 1)) / m_columns;
    return std::clamp(available, kNarrowestTile, kWidestTile);
}

int SeatBoardWidget::fittingTileHeight() const {
    const int count = rows();
    if (count == 0)
        return kTileHeight;
    return std::clamp((height() - kGap) / count - kGap, kTileHeight, kTallestTile);
}

QRect SeatBoardWidget::tileRect(int index) const {
    const int w = tileWidth();
    const int column = index % m_columns;
    const int row = index / m_columns;
    return QRect(kGap + column * (w + kGap), kGap + row * (m_tileHeight + kGap), w, m_tileHeight);
}

int SeatBoardWidget::tileAt(const QPoint& point) const {
    const int w = tileWidth();
    const int column = (point.x() - kGap) / (w + kGap);
    const int row = (point.y() - kGap) / (m_tileHeight + kGap);
    if (point.x() < kGap || point.y() < kGap || column >= m_columns)
        return -1;
    const int index = row * m_columns + column;
    return index < m_tiles.size() && tileRect(index).contains(point) ? index : -1;
}

int SeatBoardWidget::heightForWidth(int) const {
    // The least the rows need; the scroll area gives the board more when it has more, and the
    // tiles grow into it.
    return kGap + rows() * (kTileHeight + kGap);
}

QSize SeatBoardWidget::sizeHint() const {
    return minimumSizeHint();
}

QSize SeatBoardWidget::minimumSizeHint() const {
    return QSize(kGap + m_columns * (kNarrowestTile + kGap), heightForWidth(0));
}

void SeatBoardWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_tileHeight = fittingTileHeight();
    fitTexts(tileWidth() != m_fittedWidth || m_tileHeight != m_fittedHeight);
}

void SeatBoardWidget::fitTexts(bool all) {
    const int w = tileWidth();
    all = all || w != m_fittedWidth || m_tileHeight != m_fittedHeight;
    if (m_tileHeight != m_fittedHeight) {
        // The name grows with the tile's height.
        const qreal grown = std::min(kLargestName, qreal(m_tileHeight) / kTileHeight);
        m_nameFont = sized(m_baseNameFont, m_baseNameFont.pointSizeF() * grown, true);
    }
    m_fittedWidth = w;
    m_fittedHeight = m_tileHeight;
    const QFontMetrics name(m_nameFont);
    const int inner = w - 2 * kPad;
    // A tile with room for it shows a long state on two lines rather than cut short.
    const bool twoDetailLines = m_tileHeight - 8 >= kLine + name.height() + 2 * kDetailLine;
    // Every tile keeps the same room for it, so that the names of a row stand in line.
    m_detailHeight = twoDetailLines ? 2 * kDetailLine : kDetailLine;
    for (Drawn& drawn : m_tiles) {
        if (!all && !drawn.seat.text().isEmpty())
            continue;
        drawn.seat =
            text(QStringLiteral("%1").arg(drawn.tile.seat, 2, 10, QLatin1Char('0')), m_seatFont);
        drawn.name = text(name.elidedText(drawn.tile.name, Qt::ElideRight, inner), m_nameFont);
        fitDetail(drawn, inner, twoDetailLines);
    }
}

void SeatBoardWidget::fitDetail(Drawn& drawn, int inner, bool twoLines) const {
    const QFontMetrics small(m_smallFont);
    const QString& detail = drawn.tile.detail;
    drawn.detailMore = QStaticText();
    // Measured only where a second line is possible: a full hall's tiles are not.
    const int advance = twoLines ? small.horizontalAdvance(detail) : 0;
    if (advance > inner) {
        // Broken where the first line reaches half the text, so the lines are about as long;
        // a text too long for two lines has its second cut short.
        qsizetype cut = 1;
        while (cut < detail.size() - 1 && small.horizontalAdvance(detail.left(cut)) * 2 < advance)
            ++cut;
        if (detail.at(cut).isLowSurrogate())
            ++cut;
        drawn.detail = text(small.elidedText(detail.left(cut), Qt::ElideRight, inner), m_smallFont);
        drawn.detailMore =
            text(small.elidedText(detail.mid(cut).trimmed(), Qt::ElideRight, inner), m_smallFont);
        return;
    }
    drawn.detail = text(small.elidedText(detail, Qt::ElideRight, inner), m_smallFont);
}

void SeatBoardWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().base());
    if (m_tiles.isEmpty())
        return;
    const int w = tileWidth();
    const int firstRow = std::max(0, (exposed.top() - kGap) / (m_tileHeight + kGap));
    const int lastRow = (exposed.bottom() - kGap) / (m_tileHeight + kGap);
    const int firstColumn = std::max(0, (exposed.left() - kGap) / (w + kGap));
    const int lastColumn = std::min(m_columns - 1, (exposed.right() - kGap) / (w + kGap));
    QList<int> shown;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * m_columns + column;
            if (index < m_tiles.size())
                shown << index;
        }
    }
    // The tiles first, then their texts a font at a time: changing the font is what costs.
    for (const int index : std::as_const(shown))
        drawTile(painter, m_tiles[index], tileRect(index));
    // Three lines: the seat and the state's word on top, the score or the program's state at the
    // bottom, the name centred between them.
    const auto inner = [this](int index) {
        return tileRect(index).adjusted(kPad, 4, -kPad, -4);
    };
    const auto centredIn = [](int x, int lineTop, int lineHeight, const QStaticText& text) {
        return QPointF(x, lineTop + (lineHeight - text.size().height()) / 2);
    };
    painter.setFont(m_seatFont);
    for (const int index : std::as_const(shown)) {
        const Drawn& drawn = m_tiles[index];
        const QRect area = inner(index);
        const int left = drawn.tile.selected ? area.left() + kCheck + 5 : area.left();
        painter.setPen(seatstates::look(drawn.tile.state).text);
        painter.drawStaticText(centredIn(left, area.top(), kLine, drawn.seat), drawn.seat);
    }
    painter.setFont(m_smallFont);
    const int detailInset = (kDetailLine - QFontMetrics(m_smallFont).height()) / 2;
    for (const int index : std::as_const(shown)) {
        const Drawn& drawn = m_tiles[index];
        const QRect area = inner(index);
        const QStaticText& word = m_words[drawn.tile.state];
        painter.setPen(seatstates::look(drawn.tile.state).text);
        painter.drawStaticText(
            centredIn(area.right() + 1 - word.size().width(), area.top(), kLine, word), word);
        // What the program shows starts at the top of its room, one line or two.
        const QPointF detailAt(area.left(), area.bottom() + 1 - m_detailHeight + detailInset);
        painter.drawStaticText(detailAt, drawn.detail);
        if (!drawn.detailMore.text().isEmpty())
            painter.drawStaticText(detailAt + QPointF(0, kDetailLine), drawn.detailMore);
    }
    painter.setFont(m_nameFont);
    for (const int index : std::as_const(shown)) {
        const Drawn& drawn = m_tiles[index];
        const QRect area = inner(index);
        const int nameTop = area.top() + kLine;
        const int nameHeight = area.bottom() + 1 - m_detailHeight - nameTop;
        painter.setPen(seatstates::look(drawn.tile.state).text);
        painter.drawStaticText(centredIn(area.left(), nameTop, nameHeight, drawn.name), drawn.name);
    }
}

void SeatBoardWidget::drawTile(QPainter& painter, const Drawn& drawn, const QRect& rect) const {
    const SeatLook look = seatstates::look(drawn.tile.state);
    painter.fillRect(rect, look.fill);
    if (look.hatched) {
        painter.save();
        painter.setClipRect(rect);
        painter.setPen(QPen(look.fill.lighter(150), 3));
        for (int x = rect.left() - rect.height(); x < rect.right(); x += 14)
            painter.drawLine(x, rect.bottom(), x + rect.height(), rect.top());
        painter.restore();
    }
    QPen border(look.dashedBorder ? QColor(0x8a, 0x8a, 0x8a) : look.fill.darker(140), 1,
                look.dashedBorder ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(border);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    const QRect inner = rect.adjusted(kPad, 4, -kPad, -4);
    if (drawn.tile.selected) {
        painter.setPen(QPen(kSelectedOutline, 4));
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        const QRect box(inner.left(), inner.top() + 2, kCheck, kCheck);
        painter.fillRect(box, Qt::white);
        painter.setPen(QPen(kSelectedOutline, 2));
        painter.drawRect(box);
        painter.drawPolyline(QPolygon({box.topLeft() + QPoint(3, 7), box.topLeft() + QPoint(6, 11),
                                       box.topLeft() + QPoint(11, 3)}));
    }
}

void SeatBoardWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const int index = tileAt(event->position().toPoint()); index >= 0)
        emit tileClicked(index);
}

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
