#pragma once

#include <QColor>
#include <QList>
#include <QPlainTextEdit>

// One of the dispatch console's text panes: read-only lines, each in its own colour, in font
// Verdana 8 (or the nearest the system has). Lines that arrive in one pass of the event loop are
// written together, and a long pane costs no more per line than a short one, so a thousand
// confirmations do not hold the console up. The view follows new lines while it is scrolled to
// the end, and stays where the teacher reads otherwise.
// A pane keeps its last kMostLines lines: the clients' own messages could grow it without end.
class LogPane : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMostLines = 10000;

    explicit LogPane(const QString& name, QWidget* parent = nullptr);

    void appendLine(const QString& text, const QColor& colour);
    // Writes the lines still waiting now (they are written at the next pass of the event loop
    // otherwise).
    void flush();
    // Every line written, waiting ones included.
    int lineCount() const;

private:
    struct Pending {
        QString text;
        QColor colour;
    };

    QList<Pending> m_pending;
    bool m_flushScheduled = false;
};
