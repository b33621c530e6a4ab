/*
 * Lets a QTabWidget skip its own handling of layout requests while the tab bar, page stack and
 * corner widgets already sit where the style would put them.
 */
#include "widgets/SteadyTabWidget.h"

#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

SteadyTabWidget::SteadyTabWidget(QWidget* parent)
    : QTabWidget(parent),
      m_pages(findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {}

bool SteadyTabWidget::event(QEvent* event) {
    // QTabWidget's handling is skipped: updateGeometry passes the new size hints on to the parent,
    // and QWidget::event handles the rest of the event.
    if (event->type() == QEvent::LayoutRequest && isVisible() && placedAsLaidOut()) {
        updateGeometry();
        return QWidget::event(event);
    }
    return QTabWidget::event(event);
}

bool SteadyTabWidget::placedAsLaidOut() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const auto placed = [&](const QWidget* widget, QStyle::SubElement element) {
        // A widget that does not exist, such as an unset corner, counts as placed.
        return !widget || widget->geometry() == style()->subElementRect(element, &option, this);
    };
    return m_pages && placed(tabBar(), QStyle::SE_TabWidgetTabBar) &&
           placed(m_pages, QStyle::SE_TabWidgetTabContents) &&
           placed(cornerWidget(Qt::TopLeftCorner), QStyle::SE_TabWidgetLeftCorner) &&
           placed(cornerWidget(Qt::TopRightCorner), QStyle::SE_TabWidgetRightCorner);
}
