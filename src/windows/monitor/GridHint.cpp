/*
 * Draws a hint over an empty grid by filtering its viewport's paint events. When the model has no
 * rows and the text is not empty, the viewport paints itself first and the text is then drawn
 * centred on top of it.
 */
#include "windows/monitor/GridHint.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

GridHint::GridHint(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {
    grid->viewport()->installEventFilter(this);
}

void GridHint::setText(const QString& text) {
    // Unchanged text causes no repaint.
    if (text == m_text)
        return;
    m_text = text;
    m_grid->viewport()->update();
}

bool GridHint::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QObject::eventFilter(watched, event);
    if (event->type() != QEvent::Paint || m_text.isEmpty() || !m_grid->model() ||
        m_grid->model()->rowCount() > 0)
        return handled;
    // The grid paints its (empty) area first; the hint goes on top.
    auto* viewport = m_grid->viewport();
    // The filter is removed while the same event is sent again, so the nested send reaches the
    // viewport's own paint and not this filter a second time.
    viewport->removeEventFilter(this);
    QCoreApplication::sendEvent(viewport, event);
    viewport->installEventFilter(this);
    QPainter painter(viewport);
    QFont font = painter.font();
    // The hint is drawn 1.3 times the viewport's font size.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.setPen(m_grid->palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    // The event is consumed so the viewport does not paint again over the hint.
    return true;
}
