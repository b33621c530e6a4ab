/*
 * Opens a window-modal student list over the parent; the window deletes itself when closed.
 */
#include "windows/monitor/StudentListWindows.h"

#include "windows/monitor/ListStuPcWindow.h"

void StudentListWindows::showStudentList(const QStringList& lines, const QString& caption) {
    auto* window = new ListStuPcWindow(lines, caption, m_parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}
