#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Paces the grids of the monitoring window: a change after a quiet spell is shown at the next
// pass of the event loop (so a burst of messages is read once), and while changes keep coming
// the grids are read at most once per interval. No change waits longer than one interval.
class RefreshPacer : public QObject {
    Q_OBJECT
public:
    explicit RefreshPacer(int intervalMs, QObject* parent = nullptr);

    void setInterval(int intervalMs);
    int interval() const { return m_intervalMs; }
    // Something the grids show has changed.
    void notify();
    bool isPending() const { return m_timer.isActive(); }

signals:
    void triggered();

private:
    QTimer m_timer;
    QElapsedTimer m_lastTrigger;
    int m_intervalMs;
};
