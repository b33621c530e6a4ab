/*
 * Batches coloured log lines: appendLine queues each line and schedules at most one zero-delay
 * flush per event-loop pass. flush writes the whole queue in one edit block at the document's end,
 * and keeps the view at the bottom only if it was there before. The queue and the document both
 * stop at kMostLines.
 */
#include "windows/oa/LogPane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

LogPane::LogPane(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setReadOnly(true);
    // A log only grows: an undo history would keep a copy of every line.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMaximumBlockCount(kMostLines);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    font.setBold(false);
    setFont(font);
}

void LogPane::appendLine(const QString& text, const QColor& colour) {
    // The queue has its own cap, so a burst bigger than the pane drops its oldest lines before
    // they are ever written.
    if (m_pending.size() >= kMostLines)
        m_pending.removeFirst();
    m_pending.append({text, colour});
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &LogPane::flush);
}

void LogPane::flush() {
    m_flushScheduled = false;
    if (m_pending.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Read before inserting, because the inserted lines raise the maximum and the test would then
    // fail.
    const bool following = bar->value() == bar->maximum();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QTextCharFormat format;
    for (const Pending& line : std::as_const(m_pending)) {
        if (!document()->isEmpty())
            cursor.insertBlock();
        format.setForeground(line.colour);
        cursor.insertText(line.text, format);
    }
    cursor.endEditBlock();
    m_pending.clear();
    if (following)
        bar->setValue(bar->maximum());
}

int LogPane::lineCount() const {
    const int written = document()->isEmpty() ? 0 : document()->blockCount();
    return std::min(written + static_cast<int>(m_pending.size()), kMostLines);
}
