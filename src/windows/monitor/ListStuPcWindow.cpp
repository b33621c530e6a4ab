/*
 * Read-only dialog that shows lines formatted by StudentListText in a single-selection list, with
 * one button that accepts. shownLines reads the list back in order.
 */
#include "windows/monitor/ListStuPcWindow.h"

#include "logic/monitor/StudentListText.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListStuPcWindow::ListStuPcWindow(const QStringList& lines, const QString& caption, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget) {
    setObjectName(QStringLiteral("frm_ListStu_Pc"));
    setWindowTitle(caption);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list holds StudentListText's formatting of the lines and caption together, so it can
    // differ from the lines passed in.
    m_list->addItems(StudentListText::listLines(lines, caption));

    auto* ok = new QPushButton(QStringLiteral("確定"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // Wide enough for the separator and a full status line.
    const int width = m_list->fontMetrics().horizontalAdvance(StudentListText::separator()) + 60;
    // The width is the separator's text width plus 60, and never less than 560. For example, a 700
    // px separator gives 760, while a 400 px one gives 560.
    resize(std::max(width, 560), 420);
    // The list is for reading: the button holds the focus, so no line looks picked.
    ok->setFocus();
}

// Reads the texts from the list widget itself, so they come in row order after formatting.
QStringList ListStuPcWindow::shownLines() const {
    QStringList lines;
    for (int row = 0; row < m_list->count(); ++row)
        lines << m_list->item(row)->text();
    return lines;
}
