/*
 * Centres a window's MDI sub-window in the visible area of its MDI area, and does nothing outside
 * one.
 */
#include "windows/oa/FrameCentring.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

void centreInFrame(QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!frame || !frame->mdiArea())
        return;
    const QRect area = frame->mdiArea()->viewport()->rect();
    QRect placed = frame->frameGeometry();
    placed.moveCenter(area.center());
    // Clamping at 0 keeps the title bar reachable: a 700-high frame in a 500-high area would
    // otherwise start at about -100.
    frame->move(std::max(placed.left(), 0), std::max(placed.top(), 0));
}
