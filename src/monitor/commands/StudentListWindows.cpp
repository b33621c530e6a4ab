/*
 * Each call builds a new list window over AppContext::listLines, shown through open(); the window
 * deletes itself when closed.
 */
#include "StudentListWindows.h"

#include "ListStuPcWindow.h"
#include "shell/AppContext.h"

void StudentListWindows::showStudentList(const QString& caption) {
    auto* window = new ListStuPcWindow(m_context.listLines, caption, m_parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}
