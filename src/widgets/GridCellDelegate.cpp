#include "widgets/GridCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {
// A grid shows a few thousand different texts at most; past that the oldest are not worth
// telling apart from the rest, and all are laid out again.
constexpr qsizetype kMostTexts = 8192;

bool isPlainText(const QStyleOptionViewItem& cell) {
    constexpr auto others = QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    return !cell.text.isEmpty() && !(cell.features & others) &&
           !(cell.state & QStyle::State_Editing);
}
} // namespace

GridCellDelegate::GridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!isPlainText(cell)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The style draws the background, the selection and the focus; the text is drawn here, where
    // the style would draw it and in its colours. Without a tick box or an icon the text has the
    // whole cell, whatever the text: the style is asked without it, so as not to measure it.
    const QString text = cell.text;
    cell.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                           .adjusted(margin, 0, -margin, 0);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QStaticText& shown = laidOut(text, cell.font, area.width(), cell.textElideMode);
    const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    const QRect placed =
        QStyle::alignedRect(cell.direction, alignment, shown.size().toSize(), area);
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(placed.topLeft(), shown);
    painter->restore();
}

const QStaticText& GridCellDelegate::laidOut(const QString& text, const QFont& font, int width,
                                             Qt::TextElideMode elide) const {
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    const QStaticText& whole = kept(text, text);
    if (whole.size().width() <= width || elide == Qt::ElideNone)
        return whole;
    const QString key =
        text + QChar(0) + QString::number(width) + QChar(0) + QString::number(int(elide));
    const auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return *found;
    return kept(key, QFontMetrics(font).elidedText(text, elide, width));
}

const QStaticText& GridCellDelegate::kept(const QString& key, const QString& text) const {
    auto found = m_texts.find(key);
    if (found != m_texts.end())
        return *found;
    if (m_texts.size() >= kMostTexts)
        m_texts.clear();
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), m_font);
    return *m_texts.insert(key, laid);
}
