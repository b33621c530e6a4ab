#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a grid cell as QStyledItemDelegate does, except that a cell's text is laid out once and
// kept. The style lays the text out again each time a cell is drawn (Chinese text shaped anew),
// which was most of the cost of drawing a monitoring grid, drawn every second with a full hall.
// Cells with a tick box or an icon, and cells being edited, are left to the style.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // `text` laid out in `font`, elided to `width` when it is wider.
    const QStaticText& laidOut(const QString& text, const QFont& font, int width,
                               Qt::TextElideMode elide) const;
    const QStaticText& kept(const QString& key, const QString& text) const;

    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_font;
};
