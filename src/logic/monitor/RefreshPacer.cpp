#include "logic/monitor/RefreshPacer.h"

#include <algorithm>

RefreshPacer::RefreshPacer(int intervalMs, QObject* parent)
    : QObject(parent), m_intervalMs(intervalMs) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early; the interval is a promise to the teacher's CPU.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_lastTrigger.start();
        emit triggered();
    });
}

void RefreshPacer::setInterval(int intervalMs) {
    m_intervalMs = intervalMs;
}

void RefreshPacer::notify() {
    if (m_timer.isActive())
        return;
    const qint64 since = m_lastTrigger.isValid() ? m_lastTrigger.elapsed() : m_intervalMs;
    m_timer.start(static_cast<int>(std::max<qint64>(0, m_intervalMs - since)));
}
