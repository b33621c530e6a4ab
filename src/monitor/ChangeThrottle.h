#pragma once

#include <QObject>
#include <QTimer>

// Turns a burst of change notices into one `triggered` at the end of the interval, so a view
// re-queries at most once per interval however many messages changed its table.
class ChangeThrottle : public QObject {
    Q_OBJECT
public:
    explicit ChangeThrottle(int intervalMs, QObject* parent = nullptr);

    void notify();
    bool isPending() const { return m_timer.isActive(); }

signals:
    void triggered();

private:
    QTimer m_timer;
};
